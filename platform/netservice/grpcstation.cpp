// The gRPC station backend: each operation one call to the station service (a
// read pass one stream), with the deadline of the configuration, over a channel
// kept per station address and dropped when the transport fails.
#include "platform/netservice/grpcstation.h"

#include <grpcpp/generic/generic_stub.h>
#include <grpcpp/grpcpp.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <span>
#include <vector>

#include "platform/base/asciitext.h"
#include "platform/base/base.h"
#include "platform/netservice/netservice.h"
#include "platform/netservice/rpc/convert.h"
#include "platform/netservice/rpc/library.h"
#include "platform/netservice/rpc/readreply.h"
#include "platform/netservice/rpc/station.grpc.pb.h"

namespace netservice {
namespace {

namespace wire = corvid::station;

constexpr uint16_t kOutOfMemory = 8;

struct Channel {
    std::shared_ptr<grpc::Channel> channel;
    std::unique_ptr<wire::Station::Stub> stub;
    // For the read stream, whose replies are taken apart in the transport's
    // buffers rather than parsed into messages.
    std::unique_ptr<grpc::GenericStub> generic;
};

std::mutex g_channelsMutex;
// Kept to the end of the process: channels are not destroyed by static destructors,
// after the gRPC library may have shut down.
auto& g_channels = *new std::map<std::string, std::shared_ptr<Channel>>;

std::string ChannelKey(const std::string& name, const RemoteAccess& access) {
    return name + "|" + access.address + "|" + access.authorityFile + "|" + access.certificateFile + "|" +
           access.keyFile;
}

// The channel to a station, made on first use. The station's certificate must
// be the domain authority's and name the station (as a DNS name in lower case).
uint16_t ChannelFor(const std::string& name, const RemoteAccess& access, std::shared_ptr<Channel>& out) {
    std::string key = ChannelKey(name, access);
    {
        std::lock_guard lock(g_channelsMutex);
        auto found = g_channels.find(key);
        if (found != g_channels.end()) {
            out = found->second;
            return 0;
        }
    }
    std::shared_ptr<grpc::ChannelCredentials> credentials;
    if (access.address.rfind("unix:", 0) == 0) {
        credentials = grpc::InsecureChannelCredentials();  // the service's local socket, on this machine
    } else {
        grpc::SslCredentialsOptions tls;
        if (uint16_t result = ReadWholeFile(access.authorityFile, tls.pem_root_certs)) return result;
        if (uint16_t result = ReadWholeFile(access.certificateFile, tls.pem_cert_chain)) return result;
        if (uint16_t result = ReadWholeFile(access.keyFile, tls.pem_private_key)) return result;
        credentials = grpc::SslCredentials(tls);
    }
    grpc::ChannelArguments arguments;
    if (!name.empty() && access.address.rfind("unix:", 0) != 0) arguments.SetSslTargetNameOverride(AsciiLower(name));
    // A station that comes back is reached again within moments, not minutes.
    arguments.SetInt(GRPC_ARG_INITIAL_RECONNECT_BACKOFF_MS, 200);
    arguments.SetInt(GRPC_ARG_MAX_RECONNECT_BACKOFF_MS, 1000);
    arguments.SetInt(GRPC_ARG_KEEPALIVE_TIME_MS, 20000);
    arguments.SetInt(GRPC_ARG_KEEPALIVE_TIMEOUT_MS, 5000);
    // Blocks are small and asked for one at a time: a fixed window that holds
    // several of them, without the pings that size the window on every read.
    // A window that takes many blocks from the start, so that the first blocks
    // of a pass do not wait for the window to grow.
    arguments.SetInt(GRPC_ARG_HTTP2_STREAM_LOOKAHEAD_BYTES, 4 << 20);
    rpc::PrepareLibrary();
    auto channel = std::make_shared<Channel>();
    channel->channel = grpc::CreateCustomChannel(access.address, credentials, arguments);
    channel->stub = wire::Station::NewStub(channel->channel);
    channel->generic = std::make_unique<grpc::GenericStub>(channel->channel);
    std::lock_guard lock(g_channelsMutex);
    auto [slot, added] = g_channels.emplace(key, channel);
    out = slot->second;
    return 0;
}

void DropChannel(const std::string& name, const RemoteAccess& access, const std::shared_ptr<Channel>& channel) {
    std::lock_guard lock(g_channelsMutex);
    auto found = g_channels.find(ChannelKey(name, access));
    if (found != g_channels.end() && found->second == channel) g_channels.erase(found);
}

// Whether a failed connection attempt was a refusal of certificates: our side
// refused the station's ("certificate verify failed" in the handshake), or the
// station hung up on us while the connection was set up, which is how TLS 1.3
// brings a refusal of our certificate.
bool IsRefusal(const std::string& text) {
    std::string lower = AsciiLower(text);
    for (const char* word : {"handshake", "ssl", "certificate"}) {
        if (lower.find(word) != std::string::npos) return true;
    }
    return lower.find("failed to connect") != std::string::npos && lower.find("socket closed") != std::string::npos;
}

using SystemClock = std::chrono::system_clock;

// How long one read stream serves a pass before the next block opens a new
// one: the stream's own deadline, so that the service holds nothing of a pass
// for ever.
constexpr auto kStreamLifetime = std::chrono::minutes(2);
// How long the reason of a broken read stream is waited for.
constexpr auto kStatusGrace = std::chrono::seconds(1);
// The blocks of a pass asked for before the caller comes for them. They are
// asked for in batches, once half of them have been taken, each batch one
// write: the service then wakes once for a batch and answers it back to back,
// and the reader finds the replies waiting and takes several with one receive.
constexpr size_t kBlocksAhead = 16;

// One read pass as one stream of the station service: a request per block,
// each answered by one reply, in order. The events of the stream come from a
// queue of its own, taken by the reading thread itself, which waits at most
// the deadline for each reply. Blocks are asked for ahead of the caller, so
// that their round trips do not wait behind the caller's decoding.
class ReadStream {
public:
    ReadStream(std::shared_ptr<Channel> channel, uint32_t timeoutMs)
        : channel_(std::move(channel)), timeout_(std::chrono::milliseconds(timeoutMs)) {
        ends_ = SystemClock::now() + std::max<SystemClock::duration>(kStreamLifetime, 4 * timeout_);
        context_.set_deadline(ends_);
        // The call's headers go out with the first request.
        context_.set_initial_metadata_corked(true);
        static const std::string method = "/" + std::string(wire::Station::service_full_name()) + "/ReadLog";
        stream_ = channel_->generic->PrepareCall(&context_, method, &queue_);
        stream_->StartCall(nullptr);
    }

    ~ReadStream() {
        context_.TryCancel();
        if (!finishing_) stream_->Finish(&status_, Tagged(kFinish));
        // The cancelled operations come back at once; the queue goes when they have.
        void* tag;
        bool ok;
        while (outstanding_ != 0 && queue_.Next(&tag, &ok)) outstanding_ &= ~Bit(tag);
        queue_.Shutdown();
        while (queue_.Next(&tag, &ok)) {
        }
    }

    ReadStream(const ReadStream&) = delete;
    ReadStream& operator=(const ReadStream&) = delete;

    const std::shared_ptr<Channel>& channel() const { return channel_; }
    // The requests whose replies have not been taken, oldest first.
    const std::deque<wire::ReadRequest>& asked() const { return asked_; }
    // Whether a new request would still be answered within the stream's life.
    bool Usable() const { return !broken_ && SystemClock::now() + 2 * timeout_ < ends_; }

    // Sends requests (`count` of the same one); their replies come with Receive,
    // after those asked before. Several go out as one write: all but the last
    // with the buffer hint, which the library completes as soon as it has taken
    // the message into the stream's buffer, and the last flushes them together.
    void Ask(const wire::ReadRequest& request, size_t count = 1) {
        for (size_t i = 0; i < count && !broken_; ++i) {
            asked_.push_back(request);
            asked_.back().set_more_follow(i + 1 < count);
            // One write at a time: the last one must have been taken.
            if (!Await(kWrite, SystemClock::now() + timeout_)) stalled_ = broken_ = true;
            if (broken_) return;
            grpc::WriteOptions options;
            if (i + 1 < count) options.set_buffer_hint();
            grpc::Slice bytes(asked_.back().SerializeAsString());
            request_ = grpc::ByteBuffer(&bytes, 1);
            stream_->Write(request_, options, Tagged(kWrite));
        }
        if (!(outstanding_ & kRead) && !replyIn_) stream_->Read(&reply_, Tagged(kRead));
    }

    enum class Outcome { reply, timeout, ended };
    // The reply to the oldest request, waited for at most the deadline;
    // `status` tells why the stream ended.
    Outcome Receive(grpc::ByteBuffer& reply, grpc::Status& status) {
        asked_.pop_front();
        auto deadline = SystemClock::now() + timeout_;
        if (stalled_) return Outcome::timeout;
        if (!replyIn_ && !broken_ && !Await(kRead, deadline)) return Outcome::timeout;
        if (replyIn_) {
            reply.Swap(&reply_);
            reply_.Clear();
            replyIn_ = false;
            if (!asked_.empty() && !broken_) stream_->Read(&reply_, Tagged(kRead));  // the next one may come meanwhile
            return Outcome::reply;
        }
        finishing_ = true;
        stream_->Finish(&status_, Tagged(kFinish));
        // A stream reset without a status (as by a service that shut down) never
        // brings one: after a moment it is cancelled, and lost all the same.
        if (!Await(kFinish, std::min(deadline, SystemClock::now() + kStatusGrace))) {
            context_.TryCancel();
            if (!Await(kFinish, deadline)) return Outcome::timeout;
        }
        bool reason = !status_.ok() && status_.error_code() != grpc::StatusCode::CANCELLED;
        status = reason ? status_ : grpc::Status(grpc::StatusCode::ABORTED, "read stream ended");
        return Outcome::ended;
    }

private:
    enum Tag : uintptr_t { kWrite = 1, kRead = 2, kFinish = 4 };
    void* Tagged(Tag tag) {
        outstanding_ |= tag;
        return reinterpret_cast<void*>(tag);
    }
    static unsigned Bit(void* tag) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(tag)); }

    // Takes the stream's events until `tag` is in; false when the deadline came first.
    bool Await(Tag tag, SystemClock::time_point deadline) {
        while (outstanding_ & tag) {
            void* got;
            bool ok;
            if (queue_.AsyncNext(&got, &ok, deadline) != grpc::CompletionQueue::GOT_EVENT) return false;
            outstanding_ &= ~Bit(got);
            if (!ok && Bit(got) != kFinish) broken_ = true;
            if (ok && Bit(got) == kRead) replyIn_ = true;
        }
        return true;
    }

    std::shared_ptr<Channel> channel_;
    SystemClock::duration timeout_;
    SystemClock::time_point ends_;
    grpc::CompletionQueue queue_;
    grpc::ClientContext context_;
    std::unique_ptr<grpc::GenericClientAsyncReaderWriter> stream_;
    std::deque<wire::ReadRequest> asked_;
    grpc::ByteBuffer request_;  // the one being written
    grpc::ByteBuffer reply_;
    grpc::Status status_;
    unsigned outstanding_ = 0;  // the Tags of operations not yet come back
    bool broken_ = false;
    bool finishing_ = false;
    bool stalled_ = false;  // a request did not go out within the deadline
    bool replyIn_ = false;  // `reply_` holds the reply to the oldest request
};

bool SamePosition(const wire::LogPosition& a, const LogPosition& b) {
    return a.from_start() == b.fromStart && a.offset() == b.offset && a.generation() == b.generation;
}

class RemoteStation : public StationBackend {
public:
    RemoteStation(std::string name, RemoteAccess access) : name_(std::move(name)), access_(std::move(access)) {}

    uint16_t QuerySettings(StationSettings& settings) override {
        wire::StationRequest request;
        request.set_station(name_);
        wire::SettingsReply reply;
        if (uint16_t result = Call(&wire::Station::Stub::GetSettings, request, reply, false)) return result;
        if (uint16_t result = rpc::ResultFromWire(reply.result())) return result;
        settings = StationSettings{};
        settings.name = AsciiUpper(reply.name());
        settings.comment = reply.comment();
        settings.maxErrorLogKB = static_cast<uint16_t>(std::min<uint32_t>(reply.max_error_log_kb(), 0xFFFF));
        settings.maxAuditLogKB = static_cast<uint16_t>(std::min<uint32_t>(reply.max_audit_log_kb(), 0xFFFF));
        settings.server = rpc::FromWire(reply.server());
        settings.peer = rpc::FromWire(reply.peer());
        for (const auto& user : reply.users()) {
            settings.users.push_back(StationUser{user.name(), static_cast<uint16_t>(std::min(user.privilege(), 2u))});
        }
        return 0;
    }

    uint16_t QueryUser(std::string_view userName, StationUser& user) override {
        wire::UserRequest request;
        request.set_station(name_);
        request.set_user_name(std::string(userName));
        wire::UserReply reply;
        if (uint16_t result = Call(&wire::Station::Stub::GetUser, request, reply, false)) return result;
        if (uint16_t result = rpc::ResultFromWire(reply.result())) return result;
        user = StationUser{reply.user().name(), static_cast<uint16_t>(std::min(reply.user().privilege(), 2u))};
        return 0;
    }

    uint16_t SetMaxLogSize(LogId log, uint16_t kilobytes) override {
        wire::LogSizeRequest request;
        request.set_station(name_);
        request.set_log(rpc::ToWire(log));
        request.set_kilobytes(kilobytes);
        wire::ResultReply reply;
        if (uint16_t result = Call(&wire::Station::Stub::SetMaxLogSize, request, reply, false)) return result;
        return rpc::ResultFromWire(reply.result());
    }

    uint16_t ReadLog(LogId log, LogPosition& position, void* buffer, uint32_t size, uint32_t& bytesRead,
                     uint32_t& bytesAvailable) override {
        bytesRead = 0;
        bytesAvailable = 0;
        bool midPass = !position.fromStart;
        grpc::ByteBuffer reply;
        uint16_t result = 0;
        bool answered = false;
        if (stream_ && !stream_->asked().empty()) {
            if (stream_->Usable() && Continues(stream_->asked().front(), log, position, size)) {
                result = Receive(reply, midPass);
                // A block asked for ahead is the answer; a connection lost meanwhile
                // is not: the read is asked again, of a station that may be back by now.
                // A station that did not answer in time is not waited for twice.
                answered = result == 0 || result == kRemoteTimeout;
            } else {
                stream_.reset();  // the pass went elsewhere, or the stream's life is over
            }
        }
        if (!answered) {
            result = Ask(ReadRequestFor(log, position, size));
            if (result == 0) result = Receive(reply, midPass);
        }
        if (result) return result;
        rpc::ReadReplyFields fields;
        // Entries beyond the size asked for, or no reply at all: no station of ours.
        if (!TakeApart(reply, buffer, size, fields)) {
            result = kRemoteGone;
        } else {
            result = rpc::ResultFromWire(fields.result);
        }
        if (result != 0 && result != kLogDamaged) {
            stream_.reset();
            return result;
        }
        bytesRead = fields.entryBytes;
        bytesAvailable = fields.bytesAvailable;
        position = fields.position;
        handedBack_ = position;
        // The next blocks asked for now; a failure shows when the caller comes for
        // them. At the end of the log the stream ends, so that the station does not
        // keep the log open for a pass that may not go on.
        // A stream near the end of its life is asked for no more blocks; the reads
        // after those go on a new one.
        if (result == 0 && bytesAvailable > 0 && bytesRead > 0 && stream_) {
            wire::ReadRequest next = ReadRequestFor(log, position, size);
            next.clear_position();
            next.set_next_block(true);
            if (stream_->asked().size() <= kBlocksAhead / 2 && stream_->Usable()) {
                stream_->Ask(next, kBlocksAhead - stream_->asked().size());
            }
        } else {
            stream_.reset();
        }
        return result;
    }

    uint16_t ClearLog(LogId log) override {
        wire::LogRequest request;
        request.set_station(name_);
        request.set_log(rpc::ToWire(log));
        wire::ResultReply reply;
        if (uint16_t result = Call(&wire::Station::Stub::ClearLog, request, reply, false)) return result;
        return rpc::ResultFromWire(reply.result());
    }

    uint16_t AppendEntry(LogId log, const std::vector<uint8_t>& entry) override {
        wire::AppendRequest request;
        request.set_station(name_);
        request.set_log(rpc::ToWire(log));
        request.set_entry(entry.data(), entry.size());
        wire::ResultReply reply;
        if (uint16_t result = Call(&wire::Station::Stub::AppendEntry, request, reply, false)) return result;
        return rpc::ResultFromWire(reply.result());
    }

private:
    wire::ReadRequest ReadRequestFor(LogId log, const LogPosition& position, uint32_t size) const {
        wire::ReadRequest request;
        request.set_station(name_);
        request.set_log(rpc::ToWire(log));
        rpc::ToWire(position, *request.mutable_position());
        request.set_max_bytes(size);
        return request;
    }

    // Whether `asked` is the read of `position` on: the same log and size, from
    // that position or from where the last reply handed to the caller ended.
    bool Continues(const wire::ReadRequest& asked, LogId log, const LogPosition& position, uint32_t size) const {
        if (asked.log() != rpc::ToWire(log) || asked.max_bytes() != size) return false;
        if (!asked.next_block()) return SamePosition(asked.position(), position);
        return handedBack_.fromStart == position.fromStart && handedBack_.offset == position.offset &&
               handedBack_.generation == position.generation;
    }

    // The reply's fields, its entries copied into `buffer`; false for one that
    // is not a read reply of at most `size` bytes of entries.
    bool TakeApart(const grpc::ByteBuffer& reply, void* buffer, uint32_t size, rpc::ReadReplyFields& fields) {
        bool parsed = false;
        if (reply.Dump(&slices_).ok()) {
            pieces_.clear();
            for (const auto& slice : slices_) pieces_.emplace_back(slice.begin(), slice.size());
            parsed = rpc::ParseReadReply(pieces_, buffer, size, fields) == rpc::ReplyParse::ok;
        }
        slices_.clear();
        return parsed;
    }

    // Sends a read request on the pass's stream, opening one when there is none
    // that will still answer it.
    uint16_t Ask(const wire::ReadRequest& request) {
        if (!stream_ || !stream_->Usable()) {
            stream_.reset();
            std::shared_ptr<Channel> channel;
            if (uint16_t result = ChannelFor(name_, access_, channel)) return result;
            stream_ = std::make_unique<ReadStream>(std::move(channel), access_.timeoutMs);
        }
        stream_->Ask(request);
        return 0;
    }

    // The reply to the request asked last; a stream that failed is dropped.
    uint16_t Receive(grpc::ByteBuffer& reply, bool midPass) {
        grpc::Status status;
        switch (stream_->Receive(reply, status)) {
            case ReadStream::Outcome::reply:
                return 0;
            case ReadStream::Outcome::timeout:
                status = grpc::Status(grpc::StatusCode::DEADLINE_EXCEEDED, "no reply in time");
                break;
            case ReadStream::Outcome::ended:
                break;
        }
        std::shared_ptr<Channel> channel = stream_->channel();
        stream_.reset();
        return Failure(status, channel, midPass);
    }

    // One call with the deadline; the transport's failures as result codes.
    template <typename Request, typename Reply>
    uint16_t Call(grpc::Status (wire::Station::Stub::*method)(grpc::ClientContext*, const Request&, Reply*),
                  const Request& request, Reply& reply, bool midPass) {
        std::shared_ptr<Channel> channel;
        if (uint16_t result = ChannelFor(name_, access_, channel)) return result;
        grpc::ClientContext context;
        context.set_deadline(std::chrono::system_clock::now() + std::chrono::milliseconds(access_.timeoutMs));
        grpc::Status status = ((*channel->stub).*method)(&context, request, &reply);
        return Failure(status, channel, midPass);
    }

    // 0 for a call that went through, else the transport's failure as a result code.
    uint16_t Failure(const grpc::Status& status, const std::shared_ptr<Channel>& channel, bool midPass) {
        if (status.ok()) return 0;
        uint16_t result;
        switch (status.error_code()) {
            case grpc::StatusCode::DEADLINE_EXCEEDED:
                result = kRemoteTimeout;
                break;
            case grpc::StatusCode::UNAUTHENTICATED:
            case grpc::StatusCode::PERMISSION_DENIED:
                result = kRemoteRefused;
                break;
            case grpc::StatusCode::RESOURCE_EXHAUSTED:
                result = kOutOfMemory;
                break;
            case grpc::StatusCode::UNAVAILABLE:
                if (IsRefusal(status.error_message()))
                    result = kRemoteRefused;
                else
                    result = midPass ? kRemoteGone : kBadNetPath;
                break;
            default:
                result = kRemoteGone;
                break;
        }
        // Whatever went wrong with the connection, the next call starts a fresh one.
        DropChannel(name_, access_, channel);
        return result;
    }

    std::string name_;
    RemoteAccess access_;
    std::unique_ptr<ReadStream> stream_;  // of the read pass in progress
    LogPosition handedBack_;              // by the last reply the caller took from it
    std::vector<grpc::Slice> slices_;     // of the reply being taken apart, kept for their room
    std::vector<std::span<const uint8_t>> pieces_;
};

}  // namespace

std::unique_ptr<StationBackend> OpenRemoteStation(const std::string& name, const RemoteAccess& access) {
    return std::make_unique<RemoteStation>(AsciiUpper(name), access);
}

}  // namespace netservice
