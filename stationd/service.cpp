#include "stationd/service.h"

#include <grpcpp/grpcpp.h>
#include <grpcpp/resource_quota.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>

#include "platform/base/asciitext.h"
#include "platform/base/base.h"
#include "platform/netservice/logfile.h"
#include "platform/netservice/netservice.h"
#include "platform/netservice/rpc/convert.h"
#include "platform/netservice/rpc/station.grpc.pb.h"
#include "platform/netservice/stationdir.h"

namespace stationd {
namespace {

namespace wire = corvid::station;
using namespace netservice;

constexpr uint16_t kPrivilegeAdministrator = 2;
// The most one read returns; callers ask for about 32 KB.
constexpr uint32_t kMaxReadBytes = 1u << 20;
// Calls served at once; with the read limit this bounds the memory of reads.
constexpr int kMaxCallThreads = 32;

// Who called: a local program on the socket, or the user of a verified certificate.
struct Caller {
    bool local = false;
    std::string user;  // "" when not known
};

Caller Identify(grpc::ServerContext* context, std::atomic<uint64_t>& calls) {
    ++calls;
    Caller caller;
    if (context->peer().rfind("unix:", 0) == 0) {
        caller.local = true;
        return caller;
    }
    auto auth = context->auth_context();
    if (auth && auth->IsPeerAuthenticated()) {
        auto names = auth->FindPropertyValues(GRPC_X509_CN_PROPERTY_NAME);
        if (!names.empty()) caller.user.assign(names.front().data(), names.front().size());
    }
    return caller;
}

std::string BaseName(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    size_t slash = dir.find_last_of('/');
    return slash == std::string::npos ? dir : dir.substr(slash + 1);
}

class StationService final : public wire::Station::Service {
public:
    std::atomic<uint64_t> calls{0};

    explicit StationService(const std::vector<std::string>& dirs) {
        for (const auto& dir : dirs) stations_[AsciiUpper(BaseName(dir))] = dir;
    }

    grpc::Status GetSettings(grpc::ServerContext* context, const wire::StationRequest* request,
                             wire::SettingsReply* reply) override {
        Caller caller = Identify(context, calls);
        StationSettings settings;
        std::string dir;
        uint16_t result = Open(caller, request->station(), dir, settings);
        reply->set_result(result);
        if (result != kOk) return grpc::Status::OK;
        reply->set_name(settings.name);
        reply->set_comment(settings.comment);
        reply->set_max_error_log_kb(settings.maxErrorLogKB);
        reply->set_max_audit_log_kb(settings.maxAuditLogKB);
        reply->set_server(rpc::ToWire(settings.server));
        reply->set_peer(rpc::ToWire(settings.peer));
        if (const StationUser* user = settings.FindUser(caller.user)) {
            auto* entry = reply->add_users();
            entry->set_name(user->name);
            entry->set_privilege(user->privilege);
        }
        return grpc::Status::OK;
    }

    grpc::Status ListServers(grpc::ServerContext* context, const wire::StationRequest*,
                             wire::ServerListReply* reply) override {
        Caller caller = Identify(context, calls);
        if (caller.user.empty()) {
            reply->set_result(kAccessDenied);
            return grpc::Status::OK;
        }
        for (const auto& [name, dir] : stations_) {
            StationSettings settings;
            if (LoadStationSettings(dir, settings) != kOk) continue;
            auto* server = reply->add_servers();
            server->set_name(settings.name);
            server->set_comment(settings.comment);
            server->set_serves_network(settings.ServesNetwork());
        }
        reply->set_result(kOk);
        return grpc::Status::OK;
    }

    grpc::Status GetUser(grpc::ServerContext* context, const wire::UserRequest* request,
                         wire::UserReply* reply) override {
        Caller caller = Identify(context, calls);
        StationSettings settings;
        std::string dir;
        uint16_t result = Open(caller, request->station(), dir, settings);
        // Callers learn their own entry; an administrator any.
        if (result == kOk && !EqualsNoCase(request->user_name(), caller.user) && !IsAdministrator(settings, caller))
            result = kAccessDenied;
        const StationUser* user = result == kOk ? settings.FindUser(request->user_name()) : nullptr;
        if (result == kOk && !user) result = kUserNotFound;
        reply->set_result(result);
        if (user) {
            reply->mutable_user()->set_name(user->name);
            reply->mutable_user()->set_privilege(user->privilege);
        }
        return grpc::Status::OK;
    }

    grpc::Status GetServiceState(grpc::ServerContext* context, const wire::ServiceRequest* request,
                                 wire::ServiceReply* reply) override {
        Caller caller = Identify(context, calls);
        StationSettings settings;
        std::string dir;
        uint16_t result = Open(caller, request->station(), dir, settings);
        if (result == kOk) {
            if (EqualsNoCase(request->service(), "server"))
                reply->set_state(rpc::ToWire(settings.server));
            else if (EqualsNoCase(request->service(), "peer"))
                reply->set_state(rpc::ToWire(settings.peer));
            else
                result = kServiceNotStarted;
        }
        reply->set_result(result);
        return grpc::Status::OK;
    }

    grpc::Status ReadLog(grpc::ServerContext* context, const wire::ReadRequest* request,
                         wire::ReadReply* reply) override {
        std::string dir;
        uint16_t result = OpenAsAdministrator(Identify(context, calls), request->station(), dir);
        if (result != kOk) {
            reply->set_result(result);
            return grpc::Status::OK;
        }
        LogPosition position = rpc::FromWire(request->position());
        uint32_t size = std::min(request->max_bytes(), kMaxReadBytes);
        std::string* entries = reply->mutable_entries();
        entries->resize(size);
        uint32_t bytesRead = 0, bytesAvailable = 0;
        result = ReadLogFile(dir, rpc::FromWire(request->log()), position, entries->data(), size, bytesRead,
                             bytesAvailable);
        entries->resize(bytesRead);
        reply->set_result(result);
        reply->set_bytes_available(bytesAvailable);
        rpc::ToWire(position, *reply->mutable_position());
        return grpc::Status::OK;
    }

    grpc::Status ClearLog(grpc::ServerContext* context, const wire::LogRequest* request,
                          wire::ResultReply* reply) override {
        std::string dir;
        uint16_t result = OpenAsAdministrator(Identify(context, calls), request->station(), dir);
        if (result == kOk) result = ClearLogFile(dir, rpc::FromWire(request->log()));
        reply->set_result(result);
        return grpc::Status::OK;
    }

    grpc::Status SetMaxLogSize(grpc::ServerContext* context, const wire::LogSizeRequest* request,
                               wire::ResultReply* reply) override {
        std::string dir;
        uint16_t result = OpenAsAdministrator(Identify(context, calls), request->station(), dir);
        if (result == kOk && (request->kilobytes() == 0 || request->kilobytes() > 0xFFFF)) result = kInvalidParameter;
        if (result == kOk)
            result = SaveMaxLogSize(dir, rpc::FromWire(request->log()), static_cast<uint16_t>(request->kilobytes()));
        reply->set_result(result);
        return grpc::Status::OK;
    }

    // Local programs on the socket, and administrators: the station's limit holds,
    // the oldest entries go first.
    grpc::Status AppendEntry(grpc::ServerContext* context, const wire::AppendRequest* request,
                             wire::ResultReply* reply) override {
        Caller caller = Identify(context, calls);
        std::string dir;
        StationSettings settings;
        uint16_t result = caller.local ? Find(request->station(), dir) : OpenAsAdministrator(caller, request->station(), dir);
        if (result == kOk) {
            std::vector<uint8_t> entry(request->entry().begin(), request->entry().end());
            result = request->log() == wire::LOG_ERROR ? AppendErrorEntry(dir, entry) : AppendAuditEntry(dir, entry);
        }
        reply->set_result(result);
        return grpc::Status::OK;
    }

private:
    uint16_t Find(const std::string& station, std::string& dir) const {
        if (station.empty() && stations_.size() == 1) {
            dir = stations_.begin()->second;
            return kOk;
        }
        auto found = stations_.find(AsciiUpper(station));
        if (found == stations_.end()) return kBadNetPath;
        dir = found->second;
        return kOk;
    }

    // The station's settings for a caller with a certificate.
    uint16_t Open(const Caller& caller, const std::string& station, std::string& dir, StationSettings& settings) const {
        if (caller.user.empty()) return kAccessDenied;
        if (uint16_t result = Find(station, dir)) return result;
        return LoadStationSettings(dir, settings);
    }

    static bool IsAdministrator(const StationSettings& settings, const Caller& caller) {
        const StationUser* user = caller.user.empty() ? nullptr : settings.FindUser(caller.user);
        return user && user->privilege == kPrivilegeAdministrator;
    }

    uint16_t OpenAsAdministrator(const Caller& caller, const std::string& station, std::string& dir) const {
        StationSettings settings;
        if (uint16_t result = Open(caller, station, dir, settings)) return result;
        return IsAdministrator(settings, caller) ? kOk : kAccessDenied;
    }

    std::map<std::string, std::string> stations_;
};

}  // namespace

struct StationServer::State {
    std::unique_ptr<StationService> service;
    std::unique_ptr<grpc::Server> server;
    int port = 0;
};

StationServer::StationServer() : state_(std::make_unique<State>()) {}

StationServer::~StationServer() { Stop(); }

bool StationServer::Start(const ServiceOptions& options, std::string& problem) {
    if (options.stationDirs.empty()) {
        problem = "no station directory to serve";
        return false;
    }
    for (const auto& dir : options.stationDirs) {
        StationSettings settings;
        if (LoadStationSettings(dir, settings, &problem) != kOk) return false;
    }
    if (options.listenAddress.empty() && options.localSocket.empty()) {
        problem = "neither an address nor a local socket to listen on";
        return false;
    }
    state_->service = std::make_unique<StationService>(options.stationDirs);
    grpc::ServerBuilder builder;
    if (!options.listenAddress.empty()) {
        if (options.authorityPem.empty() || options.certificatePem.empty() || options.keyPem.empty()) {
            problem = "the authority, the certificate and the key are needed for the network";
            return false;
        }
        // Without a certificate of the domain's authority no call gets an answer.
        grpc::SslServerCredentialsOptions tls(GRPC_SSL_REQUEST_AND_REQUIRE_CLIENT_CERTIFICATE_AND_VERIFY);
        tls.pem_root_certs = options.authorityPem;
        tls.pem_key_cert_pairs.push_back({options.keyPem, options.certificatePem});
        builder.AddListeningPort(options.listenAddress, grpc::SslServerCredentials(tls), &state_->port);
    }
    if (!options.localSocket.empty()) {
        unlink(options.localSocket.c_str());  // left behind by a service that ended
        builder.AddListeningPort("unix:" + options.localSocket, grpc::InsecureServerCredentials());
    }
    grpc::ResourceQuota quota("corvid-stationd");
    quota.SetMaxThreads(kMaxCallThreads);
    builder.SetResourceQuota(quota);
    builder.SetMaxReceiveMessageSize(1 << 20);
    builder.RegisterService(state_->service.get());
    state_->server = builder.BuildAndStart();
    if (!state_->server || (!options.listenAddress.empty() && state_->port == 0)) {
        problem = "cannot listen on " + (options.listenAddress.empty() ? options.localSocket : options.listenAddress);
        state_->server.reset();
        return false;
    }
    if (!options.localSocket.empty() && chmod(options.localSocket.c_str(), options.localSocketMode) != 0) {
        problem = "cannot set the mode of " + options.localSocket;
        Stop();
        return false;
    }
    return true;
}

int StationServer::port() const { return state_->port; }

uint64_t StationServer::calls() const { return state_->service ? state_->service->calls.load() : 0; }

void StationServer::Stop() {
    if (state_->server) {
        state_->server->Shutdown(std::chrono::system_clock::now() + std::chrono::seconds(1));
        state_->server->Wait();
        state_->server.reset();
    }
}

bool ReadPemFile(const std::string& path, std::string& contents, std::string& problem) {
    if (ReadWholeFile(path, contents) != 0) {
        problem = path + ": cannot be read";
        return false;
    }
    return true;
}

}  // namespace stationd
