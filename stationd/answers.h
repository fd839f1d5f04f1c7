// What the station service answers: one method per call of the contract,
// each taking the caller, as its connection identifies it, and the request,
// and filling the reply. The calls themselves travel in service.cpp.
#pragma once

#include <grpcpp/server_context.h>
#include <grpcpp/support/slice.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/netservice/backend.h"
#include "platform/netservice/logfile.h"
#include "platform/netservice/rpc/readreply.h"
#include "platform/netservice/rpc/station.pb.h"

namespace stationd {

namespace wire = corvid::station;

// Who called: a local program on the socket, or the user of a verified certificate.
struct Caller {
    bool local = false;
    std::string user;  // "" when not known
};

Caller Identify(const grpc::ServerContext& context);

// What a call needs of its caller before it touches a station.
enum class Need {
    certificate,           // any user of the domain's authority
    administrator,         // privilege 2 on the station
    localOrAdministrator,  // a program on the local socket, or an administrator
};

// The opening every call shares: who called, which station, whether the caller may.
struct Opened {
    uint16_t result = 0;
    Caller caller;
    std::string dir;
    netservice::StationSettings settings;  // loaded for callers with a certificate
};

class StationService {
public:
    std::atomic<uint64_t> calls{0};

    explicit StationService(const std::vector<std::string>& dirs);

    void GetSettings(const Caller& caller, const wire::StationRequest& request, wire::SettingsReply& reply);
    void ListServers(const Caller& caller, const wire::StationRequest& request, wire::ServerListReply& reply);
    void GetUser(const Caller& caller, const wire::UserRequest& request, wire::UserReply& reply);
    void GetServiceState(const Caller& caller, const wire::ServiceRequest& request, wire::ServiceReply& reply);
    void ClearLog(const Caller& caller, const wire::LogRequest& request, wire::ResultReply& reply);
    void SetMaxLogSize(const Caller& caller, const wire::LogSizeRequest& request, wire::ResultReply& reply);
    // Local programs on the socket, and administrators: the station's limit holds,
    // the oldest entries go first.
    void AppendEntry(const Caller& caller, const wire::AppendRequest& request, wire::ResultReply& reply);

    // Where a read stream stands: the log reader it keeps open, and where the
    // last reply left the pass.
    struct ReadPass {
        std::unique_ptr<netservice::LogReader> reader;
        std::string dir;
        netservice::LogId log = netservice::LogId::audit;
        netservice::LogPosition next;  // handed back by the last reply of the log
        bool continues = false;        // whether `next` holds
        std::string station;           // as the request that was last checked named it
        std::chrono::steady_clock::time_point checked{};
    };

    // One block of a read stream. The caller (that of the connection) and its
    // privilege on the station are checked at the stream's first request and
    // again when the last check is a second old, as a server checks access when
    // a file is opened rather than at every read.
    // The answer is a ReadReply's fields and its entries, read into a buffer
    // of the transport's, so that they go out from where they were read.
    struct ReadAnswer {
        netservice::rpc::ReadReplyFields fields;
        bool withPosition = false;  // the reply carries fields.position
        grpc::Slice entries;        // fields.entryBytes bytes
    };
    void ReadLog(const Caller& caller, const wire::ReadRequest& request, ReadAnswer& answer, ReadPass& pass);

private:
    uint16_t Find(const std::string& station, std::string& dir) const;
    // Finds the station and checks what the call needs of its caller.
    Opened Open(const Caller& caller, const std::string& station, Need need);

    std::map<std::string, std::string> stations_;  // upper-case name -> directory
};

}  // namespace stationd
