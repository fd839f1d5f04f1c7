// The station service: the stations of this machine (station directories)
// answered over gRPC. Callers over TLS are known by the common name of their
// verified client certificate, looked up in the station's [users]; callers on
// the local socket may only append entries.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace stationd {

struct ServiceOptions {
    std::vector<std::string> stationDirs;  // each served under its directory's name in capitals
    std::string listenAddress;             // host:port for TLS callers; port 0 picks one; "" none
    std::string authorityPem;              // the domain's authority: client certificates must be its
    std::string certificatePem, keyPem;    // the service's own
    std::string localSocket;               // path of the local socket for appends; "" none
    unsigned localSocketMode = 0660;
};

class StationServer {
public:
    StationServer();
    ~StationServer();  // stops
    StationServer(const StationServer&) = delete;
    StationServer& operator=(const StationServer&) = delete;

    // Starts listening; false with `problem` when it cannot.
    bool Start(const ServiceOptions& options, std::string& problem);
    // The TLS port in use (the one picked for port 0).
    int port() const;
    // Calls answered since the start.
    uint64_t calls() const;
    // Ends the calls in progress (within a second) and stops listening.
    void Stop();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Reads a whole PEM file; false with `problem` when it cannot.
bool ReadPemFile(const std::string& path, std::string& contents, std::string& problem);

}  // namespace stationd
