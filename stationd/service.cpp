#include "stationd/service.h"

#include <grpcpp/grpcpp.h>
#include <grpcpp/resource_quota.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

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
// Calls served at once on one connection; with the read limit this bounds the
// memory of a caller's reads.
constexpr int kMaxCallsPerConnection = 32;
// The memory the library may take for the buffers of all connections.
constexpr size_t kMaxBufferBytes = 128u << 20;

// Who called: a local program on the socket, or the user of a verified certificate.
struct Caller {
    bool local = false;
    std::string user;  // "" when not known
};

Caller Identify(grpc::CallbackServerContext* context) {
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

bool IsAdministrator(const StationSettings& settings, const Caller& caller) {
    const StationUser* user = caller.user.empty() ? nullptr : settings.FindUser(caller.user);
    return user && user->privilege == kPrivilegeAdministrator;
}

// What a call needs of its caller before it touches a station.
enum class Need {
    certificate,             // any user of the domain's authority
    administrator,           // privilege 2 on the station
    localOrAdministrator,    // a program on the local socket, or an administrator
};

// The opening every call shares: who called, which station, whether the caller may.
struct Opened {
    uint16_t result = kOk;
    Caller caller;
    std::string dir;
    StationSettings settings;  // loaded for callers with a certificate
};

// Log readers kept open between the calls of read passes, so that a block
// that goes on where the last stopped costs one status query and the read.
// Any idle reader of the log serves any pass: one of the same generation has
// the same file open. Readers idle for a while are closed, so that a log
// replaced meanwhile is not held open for long.
class ReaderPool {
public:
    struct Lease {
        std::string key;
        std::unique_ptr<LogReader> reader;
    };

    Lease Take(const std::string& dir, LogId log) {
        Lease lease{dir + (log == LogId::audit ? "|audit" : "|error"), nullptr};
        std::lock_guard lock(mutex_);
        CloseIdle();
        for (auto it = idle_.begin(); it != idle_.end(); ++it) {
            if (it->key == lease.key) {
                lease.reader = std::move(it->reader);
                idle_.erase(it);
                break;
            }
        }
        if (!lease.reader) lease.reader = std::make_unique<LogReader>();
        return lease;
    }

    void Give(Lease lease) {
        std::lock_guard lock(mutex_);
        if (idle_.size() >= kMaxIdle) idle_.erase(idle_.begin());  // the one idle longest
        idle_.push_back(Idle{std::move(lease.key), std::move(lease.reader), std::chrono::steady_clock::now()});
    }

private:
    static constexpr size_t kMaxIdle = 16;
    static constexpr auto kKeepIdle = std::chrono::seconds(5);
    struct Idle {
        std::string key;
        std::unique_ptr<LogReader> reader;
        std::chrono::steady_clock::time_point since;
    };

    void CloseIdle() {
        auto now = std::chrono::steady_clock::now();
        std::erase_if(idle_, [&](const Idle& idle) { return now - idle.since > kKeepIdle; });
    }

    std::mutex mutex_;
    std::vector<Idle> idle_;  // oldest first
};

class StationService final : public wire::Station::CallbackService {
public:
    std::atomic<uint64_t> calls{0};

    explicit StationService(const std::vector<std::string>& dirs) {
        for (const auto& dir : dirs) stations_[AsciiUpper(BaseName(dir))] = dir;
    }

    grpc::ServerUnaryReactor* GetSettings(grpc::CallbackServerContext* context, const wire::StationRequest* request,
                             wire::SettingsReply* reply) override {
        Opened call = Open(context, request->station(), Need::certificate);
        reply->set_result(call.result);
        if (call.result != kOk) return Answered(context);
        const StationSettings& settings = call.settings;
        reply->set_name(settings.name);
        reply->set_comment(settings.comment);
        reply->set_max_error_log_kb(settings.maxErrorLogKB);
        reply->set_max_audit_log_kb(settings.maxAuditLogKB);
        reply->set_server(rpc::ToWire(settings.server));
        reply->set_peer(rpc::ToWire(settings.peer));
        if (const StationUser* user = settings.FindUser(call.caller.user)) {
            auto* entry = reply->add_users();
            entry->set_name(user->name);
            entry->set_privilege(user->privilege);
        }
        return Answered(context);
    }

    grpc::ServerUnaryReactor* ListServers(grpc::CallbackServerContext* context, const wire::StationRequest*,
                             wire::ServerListReply* reply) override {
        ++calls;
        if (Identify(context).user.empty()) {
            reply->set_result(kAccessDenied);
            return Answered(context);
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
        return Answered(context);
    }

    grpc::ServerUnaryReactor* GetUser(grpc::CallbackServerContext* context, const wire::UserRequest* request,
                         wire::UserReply* reply) override {
        Opened call = Open(context, request->station(), Need::certificate);
        // Callers learn their own entry; an administrator any.
        if (call.result == kOk && !EqualsNoCase(request->user_name(), call.caller.user) &&
            !IsAdministrator(call.settings, call.caller))
            call.result = kAccessDenied;
        const StationUser* user = call.result == kOk ? call.settings.FindUser(request->user_name()) : nullptr;
        if (call.result == kOk && !user) call.result = kUserNotFound;
        reply->set_result(call.result);
        if (user) {
            reply->mutable_user()->set_name(user->name);
            reply->mutable_user()->set_privilege(user->privilege);
        }
        return Answered(context);
    }

    grpc::ServerUnaryReactor* GetServiceState(grpc::CallbackServerContext* context, const wire::ServiceRequest* request,
                                 wire::ServiceReply* reply) override {
        Opened call = Open(context, request->station(), Need::certificate);
        if (call.result == kOk) {
            if (EqualsNoCase(request->service(), "server"))
                reply->set_state(rpc::ToWire(call.settings.server));
            else if (EqualsNoCase(request->service(), "peer"))
                reply->set_state(rpc::ToWire(call.settings.peer));
            else
                call.result = kServiceNotStarted;
        }
        reply->set_result(call.result);
        return Answered(context);
    }

    grpc::ServerUnaryReactor* ReadLog(grpc::CallbackServerContext* context, const wire::ReadRequest* request,
                         wire::ReadReply* reply) override {
        Opened call = Open(context, request->station(), Need::administrator);
        if (call.result != kOk) {
            reply->set_result(call.result);
            return Answered(context);
        }
        LogId log = rpc::FromWire(request->log());
        LogPosition position = rpc::FromWire(request->position());
        uint32_t size = std::min(request->max_bytes(), kMaxReadBytes);
        std::string* entries = reply->mutable_entries();
        entries->resize(size);
        uint32_t bytesRead = 0, bytesAvailable = 0;
        ReaderPool::Lease lease = readers_.Take(call.dir, log);
        uint16_t result =
            lease.reader->Read(call.dir, log, position, entries->data(), size, bytesRead, bytesAvailable);
        readers_.Give(std::move(lease));
        entries->resize(bytesRead);
        reply->set_result(result);
        reply->set_bytes_available(bytesAvailable);
        rpc::ToWire(position, *reply->mutable_position());
        return Answered(context);
    }

    grpc::ServerUnaryReactor* ClearLog(grpc::CallbackServerContext* context, const wire::LogRequest* request,
                          wire::ResultReply* reply) override {
        Opened call = Open(context, request->station(), Need::administrator);
        if (call.result == kOk) call.result = ClearLogFile(call.dir, rpc::FromWire(request->log()));
        reply->set_result(call.result);
        return Answered(context);
    }

    grpc::ServerUnaryReactor* SetMaxLogSize(grpc::CallbackServerContext* context, const wire::LogSizeRequest* request,
                               wire::ResultReply* reply) override {
        Opened call = Open(context, request->station(), Need::administrator);
        if (call.result == kOk && (request->kilobytes() == 0 || request->kilobytes() > 0xFFFF))
            call.result = kInvalidParameter;
        if (call.result == kOk)
            call.result =
                SaveMaxLogSize(call.dir, rpc::FromWire(request->log()), static_cast<uint16_t>(request->kilobytes()));
        reply->set_result(call.result);
        return Answered(context);
    }

    // Local programs on the socket, and administrators: the station's limit holds,
    // the oldest entries go first.
    grpc::ServerUnaryReactor* AppendEntry(grpc::CallbackServerContext* context, const wire::AppendRequest* request,
                             wire::ResultReply* reply) override {
        Opened call = Open(context, request->station(), Need::localOrAdministrator);
        if (call.result == kOk) {
            std::vector<uint8_t> entry(request->entry().begin(), request->entry().end());
            call.result = request->log() == wire::LOG_ERROR ? AppendErrorEntry(call.dir, entry)
                                                             : AppendAuditEntry(call.dir, entry);
        }
        reply->set_result(call.result);
        return Answered(context);
    }

private:
    // Every answer travels in the reply's result; the call itself always succeeds.
    static grpc::ServerUnaryReactor* Answered(grpc::CallbackServerContext* context) {
        grpc::ServerUnaryReactor* reactor = context->DefaultReactor();
        reactor->Finish(grpc::Status::OK);
        return reactor;
    }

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

    // Identifies the caller, finds the station and checks what the call needs.
    Opened Open(grpc::CallbackServerContext* context, const std::string& station, Need need) {
        ++calls;
        Opened call;
        call.caller = Identify(context);
        if (call.caller.local && need == Need::localOrAdministrator) {
            call.result = Find(station, call.dir);
            return call;
        }
        if (call.caller.user.empty()) {
            call.result = kAccessDenied;
            return call;
        }
        if ((call.result = Find(station, call.dir))) return call;
        if ((call.result = LoadStationSettings(call.dir, call.settings))) return call;
        if (need != Need::certificate && !IsAdministrator(call.settings, call.caller)) call.result = kAccessDenied;
        return call;
    }

    std::map<std::string, std::string> stations_;
    ReaderPool readers_;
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
    // The calls are answered on the library's own threads as they come in (the
    // answers come from files and do not wait on anything but a short lock).
    grpc::ResourceQuota quota("corvid-stationd");
    quota.Resize(kMaxBufferBytes);
    builder.SetResourceQuota(quota);
    builder.AddChannelArgument(GRPC_ARG_MAX_CONCURRENT_STREAMS, kMaxCallsPerConnection);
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
