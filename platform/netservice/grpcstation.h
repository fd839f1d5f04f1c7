// Stations reached through their station service (corvid-stationd): gRPC
// over TLS, the user known to the station by the certificate of the
// requester configuration. Every call has the configuration's deadline.
// The viewers load this backend as a module (stationmodule.h); the station's
// own tools link it.
//
// A failed call gives a result code as the operations give any other:
//   121  the station did not answer within the deadline;
//    65  the TLS handshake failed: our certificate was refused, or the
//        station's was not one of the domain's authority for its name;
//    64  the connection was lost in the middle of a read pass;
//    53  nothing answers at the station's address (first contact).
// The next call connects afresh, so a station that is back answers again.
//
// A read pass is one stream of the station service, a request per block.
// While the caller works on a block, the next few blocks of the same size are
// already asked for; the caller's next read takes the oldest when it asks for
// the position where the last one ended, or asks again when the connection was
// lost meanwhile. Each reply is waited for at most the deadline.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/netservice/backend.h"
#include "platform/netservice/stationmodule.h"

namespace netservice {

// `name` as the station's certificate names it; "" on the local socket of a service of one station.
std::unique_ptr<StationBackend> OpenRemoteStation(const std::string& name, const RemoteAccess& access);

}  // namespace netservice
