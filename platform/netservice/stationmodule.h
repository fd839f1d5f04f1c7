// Stations of [stations] answer through the gRPC station backend, which lives
// in a module of its own (lib/corvid/libcorvid-grpcstation.so beside the
// programs' bin/): a program maps gRPC, Protocol Buffers and OpenSSL only once
// it opens a remote station. The module is found from the running program's
// own place (/proc/self/exe), never through the environment, a search path or
// the current directory: a library path an outsider can set is code an
// outsider can run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/requester.h"
#include "platform/netservice/backend.h"

namespace netservice {

// How to reach one station service.
struct RemoteAccess {
    std::string address;  // host:port, or unix:PATH for the service's local socket (no TLS)
    std::string authorityFile, certificateFile, keyFile;
    uint32_t timeoutMs = 10000;
};

// Opens a station through its service; `name` as the station's certificate
// names it ("" on the local socket of a service of one station).
using RemoteStationOpener = std::unique_ptr<StationBackend> (*)(const std::string& name, const RemoteAccess& access);

// The module's one entry point, named kStationModuleEntry: the opener when
// `interfaceVersion` is the one the module was built for, else null.
using StationModuleEntry = RemoteStationOpener (*)(uint32_t interfaceVersion);
constexpr uint32_t kStationModuleInterface = 1;
constexpr const char* kStationModuleEntry = "corvid_station_module";

// The module's file for the program at `executable`: lib/corvid/ in the
// folder above the program's own.
std::string StationModulePath(const std::string& executable);

// A station through its service, the module loaded on first need: 0, or 53
// (the station cannot be reached) when the module cannot be loaded; the
// reason is reported once on standard error.
uint16_t OpenRemoteStationModule(const std::string& name, const RemoteAccess& access,
                                 std::unique_ptr<StationBackend>& station);

// For programs that link the gRPC backend themselves, such as tests and
// benchmarks that run a station service in their own process (whose message
// types must exist once in a process): remote stations are opened with
// `opener` from then on, and no module is loaded.
void UseLinkedRemoteStations(RemoteStationOpener opener);

// The domain of a requester configuration: the stations of [stations] through
// their services, every other station in the domain directory.
std::unique_ptr<DomainBackend> OpenConfiguredDomain(const RequesterConfig& config);

}  // namespace netservice
