// This test program runs station services in its own process, so the message
// types of the station's contract are linked in: the viewers' remote stations
// use the gRPC backend linked with them, not the module.
#include "platform/netservice/grpcstation.h"

namespace {
const bool linkedBackend = (netservice::UseLinkedRemoteStations(netservice::OpenRemoteStation), true);
}  // namespace
