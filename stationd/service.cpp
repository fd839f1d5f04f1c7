#include "stationd/service.h"

#include <grpcpp/alarm.h>
#include <grpcpp/grpcpp.h>
#include <grpcpp/resource_quota.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <thread>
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

Caller Identify(const grpc::ServerContext& context) {
    Caller caller;
    if (context.peer().rfind("unix:", 0) == 0) {
        caller.local = true;
        return caller;
    }
    auto auth = context.auth_context();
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

// The answers of the station service, one method per call of the contract.
class StationService {
public:
    std::atomic<uint64_t> calls{0};

    explicit StationService(const std::vector<std::string>& dirs) {
        for (const auto& dir : dirs) stations_[AsciiUpper(BaseName(dir))] = dir;
    }

    void GetSettings(const Caller& caller, const wire::StationRequest& request, wire::SettingsReply& reply) {
        Opened call = Open(caller, request.station(), Need::certificate);
        reply.set_result(call.result);
        if (call.result != kOk) return;
        const StationSettings& settings = call.settings;
        reply.set_name(settings.name);
        reply.set_comment(settings.comment);
        reply.set_max_error_log_kb(settings.maxErrorLogKB);
        reply.set_max_audit_log_kb(settings.maxAuditLogKB);
        reply.set_server(rpc::ToWire(settings.server));
        reply.set_peer(rpc::ToWire(settings.peer));
        if (const StationUser* user = settings.FindUser(call.caller.user)) {
            auto* entry = reply.add_users();
            entry->set_name(user->name);
            entry->set_privilege(user->privilege);
        }
        return;
    }

    void ListServers(const Caller& caller, const wire::StationRequest&, wire::ServerListReply& reply) {
        ++calls;
        if (caller.user.empty()) {
            reply.set_result(kAccessDenied);
            return;
        }
        for (const auto& [name, dir] : stations_) {
            StationSettings settings;
            if (LoadStationSettings(dir, settings) != kOk) continue;
            auto* server = reply.add_servers();
            server->set_name(settings.name);
            server->set_comment(settings.comment);
            server->set_serves_network(settings.ServesNetwork());
        }
        reply.set_result(kOk);
        return;
    }

    void GetUser(const Caller& caller, const wire::UserRequest& request, wire::UserReply& reply) {
        Opened call = Open(caller, request.station(), Need::certificate);
        // Callers learn their own entry; an administrator any.
        if (call.result == kOk && !EqualsNoCase(request.user_name(), call.caller.user) &&
            !IsAdministrator(call.settings, call.caller))
            call.result = kAccessDenied;
        const StationUser* user = call.result == kOk ? call.settings.FindUser(request.user_name()) : nullptr;
        if (call.result == kOk && !user) call.result = kUserNotFound;
        reply.set_result(call.result);
        if (user) {
            reply.mutable_user()->set_name(user->name);
            reply.mutable_user()->set_privilege(user->privilege);
        }
        return;
    }

    void GetServiceState(const Caller& caller, const wire::ServiceRequest& request, wire::ServiceReply& reply) {
        Opened call = Open(caller, request.station(), Need::certificate);
        if (call.result == kOk) {
            if (EqualsNoCase(request.service(), "server"))
                reply.set_state(rpc::ToWire(call.settings.server));
            else if (EqualsNoCase(request.service(), "peer"))
                reply.set_state(rpc::ToWire(call.settings.peer));
            else
                call.result = kServiceNotStarted;
        }
        reply.set_result(call.result);
        return;
    }

    void ClearLog(const Caller& caller, const wire::LogRequest& request, wire::ResultReply& reply) {
        Opened call = Open(caller, request.station(), Need::administrator);
        if (call.result == kOk) call.result = ClearLogFile(call.dir, rpc::FromWire(request.log()));
        reply.set_result(call.result);
        return;
    }

    void SetMaxLogSize(const Caller& caller, const wire::LogSizeRequest& request, wire::ResultReply& reply) {
        Opened call = Open(caller, request.station(), Need::administrator);
        if (call.result == kOk && (request.kilobytes() == 0 || request.kilobytes() > 0xFFFF))
            call.result = kInvalidParameter;
        if (call.result == kOk)
            call.result =
                SaveMaxLogSize(call.dir, rpc::FromWire(request.log()), static_cast<uint16_t>(request.kilobytes()));
        reply.set_result(call.result);
        return;
    }

    // Local programs on the socket, and administrators: the station's limit holds,
    // the oldest entries go first.
    void AppendEntry(const Caller& caller, const wire::AppendRequest& request, wire::ResultReply& reply) {
        Opened call = Open(caller, request.station(), Need::localOrAdministrator);
        if (call.result == kOk) {
            std::vector<uint8_t> entry(request.entry().begin(), request.entry().end());
            call.result = request.log() == wire::LOG_ERROR ? AppendErrorEntry(call.dir, entry)
                                                             : AppendAuditEntry(call.dir, entry);
        }
        reply.set_result(call.result);
        return;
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

    // Finds the station and checks what the call needs of its caller.
    Opened Open(const Caller& caller, const std::string& station, Need need) {
        ++calls;
        Opened call;
        call.caller = caller;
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

public:
    // Where a read stream stands: the log reader it keeps open, and where the
    // last reply left the pass.
    struct ReadPass {
        std::unique_ptr<LogReader> reader;
        std::string dir;
        LogId log = LogId::audit;
        LogPosition next;        // handed back by the last reply of the log
        bool continues = false;  // whether `next` holds
    };

    // One block of a read stream. Every request is checked as a call of its own
    // (station, settings, privilege); the caller is that of the connection.
    void ReadLog(const Caller& caller, const wire::ReadRequest& request, wire::ReadReply& reply, ReadPass& pass) {
        reply.Clear();
        Opened call = Open(caller, request.station(), Need::administrator);
        if (call.result != kOk) {
            reply.set_result(call.result);
            return;
        }
        LogId log = rpc::FromWire(request.log());
        if (call.dir != pass.dir || log != pass.log || !pass.reader) {
            pass.reader = std::make_unique<LogReader>();  // another log: its own reader
            pass.dir = call.dir;
            pass.log = log;
            pass.continues = false;
        }
        LogPosition position = rpc::FromWire(request.position());
        if (request.next_block()) {
            if (!pass.continues) {
                reply.set_result(kInvalidParameter);
                return;
            }
            position = pass.next;
        }
        uint32_t size = std::min(request.max_bytes(), kMaxReadBytes);
        std::string* entries = reply.mutable_entries();
        entries->resize(size);
        uint32_t bytesRead = 0, bytesAvailable = 0;
        uint16_t result = pass.reader->Read(pass.dir, log, position, entries->data(), size, bytesRead, bytesAvailable);
        entries->resize(bytesRead);
        if (result == kOk || result == kLogDamaged) {
            pass.next = position;
            pass.continues = true;
        }
        reply.set_result(result);
        reply.set_bytes_available(bytesAvailable);
        rpc::ToWire(position, *reply.mutable_position());
    }

private:
    std::map<std::string, std::string> stations_;
};

using AsyncStation = wire::Station::AsyncService;

// A call in progress, waiting for one event of the service's queue at a time.
class Pending {
public:
    virtual ~Pending() = default;
    // The event came; `ok` false when its operation failed (the call ended or
    // the service stops).
    virtual void Proceed(bool ok) = 0;
};

// What every call needs to answer and to wait for the next call of its kind.
struct Calls {
    StationService& service;
    AsyncStation& station;
    grpc::ServerCompletionQueue& queue;
};

// One call with one request and one reply.
template <typename Request, typename Reply>
class UnaryCall final : public Pending {
public:
    using Accept = void (AsyncStation::*)(grpc::ServerContext*, Request*, grpc::ServerAsyncResponseWriter<Reply>*,
                                          grpc::CompletionQueue*, grpc::ServerCompletionQueue*, void*);
    using Answer = void (StationService::*)(const Caller&, const Request&, Reply&);

    // Waits for the next call of this kind.
    static void Await(const Calls& calls, Accept accept, Answer answer) {
        auto* call = new UnaryCall(calls, accept, answer);
        (calls.station.*accept)(&call->context_, &call->request_, &call->responder_, &calls.queue, &calls.queue, call);
    }

    void Proceed(bool ok) override {
        if (answered_ || !ok) {
            delete this;
            return;
        }
        Await(calls_, accept_, answer_);
        (calls_.service.*answer_)(Identify(context_), request_, reply_);
        answered_ = true;
        // Every answer travels in the reply's result; the call itself always succeeds.
        responder_.Finish(reply_, grpc::Status::OK, this);
    }

private:
    UnaryCall(const Calls& calls, Accept accept, Answer answer) : calls_(calls), accept_(accept), answer_(answer) {}

    Calls calls_;
    Accept accept_;
    Answer answer_;
    grpc::ServerContext context_;
    Request request_;
    Reply reply_;
    grpc::ServerAsyncResponseWriter<Reply> responder_{&context_};
    bool answered_ = false;
};

// A read stream: each request answered by one reply, in order.
class ReadCall final : public Pending {
public:
    static void Await(const Calls& calls) {
        auto* call = new ReadCall(calls);
        calls.station.RequestReadLog(&call->context_, &call->stream_, &calls.queue, &calls.queue, call);
    }

    void Proceed(bool ok) override {
        switch (step_) {
            case Step::accepting:
                if (!ok) break;
                Await(calls_);
                caller_ = Identify(context_);
                Read();
                return;
            case Step::reading:
                if (!ok) return Finish();  // the caller ended the pass, or went
                calls_.service.ReadLog(caller_, request_, reply_, pass_);
                step_ = Step::writing;
                stream_.Write(reply_, this);
                return;
            case Step::writing:
                if (!ok) return Finish();
                Read();
                return;
            case Step::finishing:
                break;
        }
        delete this;
    }

private:
    enum class Step { accepting, reading, writing, finishing };

    explicit ReadCall(const Calls& calls) : calls_(calls) {}

    void Read() {
        step_ = Step::reading;
        stream_.Read(&request_, this);
    }
    void Finish() {
        step_ = Step::finishing;
        stream_.Finish(grpc::Status::OK, this);
    }

    Calls calls_;
    Step step_ = Step::accepting;
    grpc::ServerContext context_;
    grpc::ServerAsyncReaderWriter<wire::ReadReply, wire::ReadRequest> stream_{&context_};
    Caller caller_;
    wire::ReadRequest request_;
    wire::ReadReply reply_;
    StationService::ReadPass pass_;
};

}  // namespace

struct StationServer::State {
    std::unique_ptr<StationService> service;
    AsyncStation station;
    std::unique_ptr<grpc::ServerCompletionQueue> queue;
    std::unique_ptr<grpc::Server> server;
    std::thread thread;  // takes the events of all calls
    grpc::Alarm stop;    // tells the thread to shut the queue down
    int port = 0;
};

namespace {

// The thread of the service: the events of all calls, one after the other.
// The queue is shut down by this thread itself when the stop alarm comes, so
// that no call starts an operation on a queue that was shut down; what comes
// after it only ends the calls.
void Serve(grpc::ServerCompletionQueue& queue, const void* stopTag) {
    void* tag;
    bool ok;
    bool stopped = false;
    while (queue.Next(&tag, &ok)) {
        if (tag == stopTag) {
            queue.Shutdown();
            stopped = true;
        } else if (stopped) {
            delete static_cast<Pending*>(tag);
        } else {
            static_cast<Pending*>(tag)->Proceed(ok);
        }
    }
}

}  // namespace

StationServer::StationServer() : state_(std::make_unique<State>()) {}

StationServer::~StationServer() { Stop(); }

namespace {

// The events left in a queue that was shut down.
void Drain(grpc::ServerCompletionQueue& queue) {
    void* tag;
    bool ok;
    while (queue.Next(&tag, &ok)) delete static_cast<Pending*>(tag);
}

}  // namespace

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
    // The calls are answered one after the other by one thread of the service,
    // which also does the connections' work: the answers come from files and
    // wait on nothing but a short lock, and one thread spares the hand-overs
    // between threads that each block would otherwise cost.
    grpc::ResourceQuota quota("corvid-stationd");
    quota.Resize(kMaxBufferBytes);
    builder.SetResourceQuota(quota);
    builder.AddChannelArgument(GRPC_ARG_MAX_CONCURRENT_STREAMS, kMaxCallsPerConnection);
    builder.SetMaxReceiveMessageSize(1 << 20);
    builder.RegisterService(&state_->station);
    state_->queue = builder.AddCompletionQueue();
    state_->server = builder.BuildAndStart();
    if (!state_->server || (!options.listenAddress.empty() && state_->port == 0)) {
        problem = "cannot listen on " + (options.listenAddress.empty() ? options.localSocket : options.listenAddress);
        state_->server.reset();
        state_->queue->Shutdown();
        Drain(*state_->queue);
        return false;
    }
    Calls calls{*state_->service, state_->station, *state_->queue};
    UnaryCall<wire::StationRequest, wire::SettingsReply>::Await(calls, &AsyncStation::RequestGetSettings,
                                                                &StationService::GetSettings);
    UnaryCall<wire::StationRequest, wire::ServerListReply>::Await(calls, &AsyncStation::RequestListServers,
                                                                  &StationService::ListServers);
    UnaryCall<wire::UserRequest, wire::UserReply>::Await(calls, &AsyncStation::RequestGetUser,
                                                         &StationService::GetUser);
    UnaryCall<wire::ServiceRequest, wire::ServiceReply>::Await(calls, &AsyncStation::RequestGetServiceState,
                                                               &StationService::GetServiceState);
    UnaryCall<wire::LogRequest, wire::ResultReply>::Await(calls, &AsyncStation::RequestClearLog,
                                                          &StationService::ClearLog);
    UnaryCall<wire::LogSizeRequest, wire::ResultReply>::Await(calls, &AsyncStation::RequestSetMaxLogSize,
                                                              &StationService::SetMaxLogSize);
    UnaryCall<wire::AppendRequest, wire::ResultReply>::Await(calls, &AsyncStation::RequestAppendEntry,
                                                             &StationService::AppendEntry);
    ReadCall::Await(calls);
    state_->thread = std::thread(Serve, std::ref(*state_->queue), &state_->stop);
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
        // The calls end while the thread still takes their events.
        state_->server->Shutdown(std::chrono::system_clock::now() + std::chrono::seconds(1));
        state_->server->Wait();
        state_->stop.Set(state_->queue.get(), std::chrono::system_clock::now(), &state_->stop);
        state_->thread.join();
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
