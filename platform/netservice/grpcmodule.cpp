// The entry point of the gRPC station backend's module: the one symbol it
// shows to the program that loads it.
#include "platform/netservice/grpcstation.h"
#include "platform/netservice/stationmodule.h"

extern "C" __attribute__((visibility("default"))) netservice::RemoteStationOpener corvid_station_module(
    uint32_t interfaceVersion) {
    if (interfaceVersion != netservice::kStationModuleInterface) return nullptr;
    return netservice::OpenRemoteStation;
}
