// The station service's calls on gRPC's asynchronous API: every call in
// progress waits for one event of the service's queue at a time, and one
// thread takes the events and answers (answers.h) one after the other.
#include "stationd/service.h"

#include <grpcpp/alarm.h>
#include <grpcpp/grpcpp.h>
#include <grpcpp/resource_quota.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

#include "platform/base/base.h"
#include "platform/netservice/netservice.h"
#include "platform/netservice/rpc/library.h"
#include "platform/netservice/rpc/readreply.h"
#include "platform/netservice/rpc/station.grpc.pb.h"
#include "platform/netservice/stationdir.h"
#include "stationd/answers.h"

namespace stationd {
namespace {

// Calls served at once on one connection; with the read limit this bounds the
// memory of a caller's reads.
constexpr int kMaxCallsPerConnection = 32;
// The memory the library may take for the buffers of all connections.
constexpr size_t kMaxBufferBytes = 128u << 20;
// What a stream may hold back of the replies to a batch of read requests
// before they go out (a viewer asks for eight blocks of 32,668 bytes at once).
constexpr int kBatchReplyBytes = 512 << 10;

// Read streams take their requests and send their replies as bytes (ReadCall).
using AsyncStation = wire::Station::WithRawMethod_ReadLog<wire::Station::AsyncService>;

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

// A read stream: each request answered by one reply, in order. The replies
// are put together from their fields and the entries as they were read
// (rpc::FrameReadReply), so their bytes are not copied into a message first.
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
                // The caller ended the pass, or went, or sent what is not a request.
                if (!ok || !grpc::SerializationTraits<wire::ReadRequest>::Deserialize(&received_, &request_).ok())
                    return Finish();
                Answer();
                step_ = Step::writing;
                // The replies to a batch of requests go out together, in the
                // write of the last one.
                if (request_.more_follow()) {
                    stream_.Write(reply_, grpc::WriteOptions().set_buffer_hint(), this);
                } else {
                    stream_.Write(reply_, this);
                }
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
        stream_.Read(&received_, this);
    }

    // The reply to `request_` in `reply_`: its fields around the entries read.
    void Answer() {
        StationService::ReadAnswer answer;
        calls_.service.ReadLog(caller_, request_, answer, pass_);
        netservice::rpc::FrameReadReply(answer.fields, answer.withPosition, head_, tail_);
        grpc::Slice pieces[3] = {grpc::Slice(head_), std::move(answer.entries), grpc::Slice(tail_)};
        reply_ = grpc::ByteBuffer(pieces, 3);
    }

    void Finish() {
        step_ = Step::finishing;
        stream_.Finish(grpc::Status::OK, this);
    }

    Calls calls_;
    Step step_ = Step::accepting;
    grpc::ServerContext context_;
    grpc::ServerAsyncReaderWriter<grpc::ByteBuffer, grpc::ByteBuffer> stream_{&context_};
    Caller caller_;
    grpc::ByteBuffer received_;
    wire::ReadRequest request_;
    grpc::ByteBuffer reply_;
    std::string head_, tail_;  // kept for their room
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
        netservice::StationSettings settings;
        if (netservice::LoadStationSettings(dir, settings, &problem) != netservice::kOk) return false;
    }
    if (options.listenAddress.empty() && options.localSocket.empty()) {
        problem = "neither an address nor a local socket to listen on";
        return false;
    }
    state_->service = std::make_unique<StationService>(options.stationDirs);
    netservice::rpc::PrepareLibrary();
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
    builder.AddChannelArgument(GRPC_ARG_HTTP2_WRITE_BUFFER_SIZE, kBatchReplyBytes);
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
