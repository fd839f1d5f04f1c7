// The gRPC station backend: each operation one call to the station service,
// with the deadline of the configuration, over a channel kept per station
// address and dropped when the transport fails.
#include "platform/netservice/grpcstation.h"

#include <grpcpp/grpcpp.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

#include "platform/base/asciitext.h"
#include "platform/base/base.h"
#include "platform/netservice/netservice.h"
#include "platform/netservice/rpc/convert.h"
#include "platform/netservice/rpc/station.grpc.pb.h"
#include "platform/netservice/stationdir.h"

namespace netservice {
namespace {

namespace wire = corvid::station;

constexpr uint16_t kOutOfMemory = 8;

struct Channel {
    std::shared_ptr<grpc::Channel> channel;
    std::unique_ptr<wire::Station::Stub> stub;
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
    auto channel = std::make_shared<Channel>();
    channel->channel = grpc::CreateCustomChannel(access.address, credentials, arguments);
    channel->stub = wire::Station::NewStub(channel->channel);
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

// The next block of a read pass, asked for while the caller decodes the last
// one, so that the round trip does not wait behind the decoding.
struct ReadAhead {
    std::shared_ptr<Channel> channel;
    grpc::ClientContext context;
    wire::ReadRequest request;
    wire::ReadReply reply;
    grpc::Status status;
    std::mutex mutex;
    std::condition_variable doneChanged;
    bool done = false;

    void Wait() {
        std::unique_lock lock(mutex);
        doneChanged.wait(lock, [this] { return done; });
    }
};

bool SamePosition(const wire::LogPosition& a, const LogPosition& b) {
    return a.from_start() == b.fromStart && a.offset() == b.offset && a.generation() == b.generation;
}

class RemoteStation : public StationBackend {
public:
    RemoteStation(std::string name, RemoteAccess access) : name_(std::move(name)), access_(std::move(access)) {}
    ~RemoteStation() override {
        if (ahead_) ahead_->context.TryCancel();  // the call keeps what it uses until it ends
    }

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
        wire::ReadReply reply;
        uint16_t result = 0;
        bool answered = false;
        std::shared_ptr<ReadAhead> ahead = std::move(ahead_);
        if (ahead && ahead->request.log() == rpc::ToWire(log) && ahead->request.max_bytes() == size &&
            SamePosition(ahead->request.position(), position)) {
            ahead->Wait();
            result = Failure(ahead->status, ahead->channel, !position.fromStart);
            // The block fetched ahead is the answer; a connection lost meanwhile is
            // not: the read is asked again, of a station that may be back by now.
            // A station that did not answer in time is not waited for twice.
            answered = result == 0 || result == kRemoteTimeout;
            if (answered) reply = std::move(ahead->reply);
        } else if (ahead) {
            ahead->context.TryCancel();
        }
        if (!answered) {
            wire::ReadRequest request = ReadRequestFor(log, position, size);
            result = Call(&wire::Station::Stub::ReadLog, request, reply, !position.fromStart);
        }
        if (result) return result;
        result = rpc::ResultFromWire(reply.result());
        if (result != 0 && result != kLogDamaged) return result;
        const std::string& entries = reply.entries();
        if (entries.size() > size) return kRemoteGone;  // not what was asked for: no station of ours
        std::copy(entries.begin(), entries.end(), static_cast<char*>(buffer));
        bytesRead = static_cast<uint32_t>(entries.size());
        bytesAvailable = reply.bytes_available();
        position = rpc::FromWire(reply.position());
        if (result == 0 && bytesAvailable > 0 && bytesRead > 0) ReadAheadFrom(log, position, size);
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

    void ReadAheadFrom(LogId log, const LogPosition& position, uint32_t size) {
        auto ahead = std::make_shared<ReadAhead>();
        if (ChannelFor(name_, access_, ahead->channel) != 0) return;
        ahead->request = ReadRequestFor(log, position, size);
        ahead->context.set_deadline(std::chrono::system_clock::now() + std::chrono::milliseconds(access_.timeoutMs));
        ahead->channel->stub->async()->ReadLog(&ahead->context, &ahead->request, &ahead->reply,
                                                [ahead](grpc::Status status) {
                                                    std::lock_guard lock(ahead->mutex);
                                                    ahead->status = std::move(status);
                                                    ahead->done = true;
                                                    ahead->doneChanged.notify_all();
                                                });
        ahead_ = std::move(ahead);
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
    std::shared_ptr<ReadAhead> ahead_;
};

// [stations] over the network, the rest in the domain directory.
class ConfiguredDomain : public DomainBackend {
public:
    explicit ConfiguredDomain(const RequesterConfig& config)
        : directory_(OpenDirectoryDomain(config.domainDir)), config_(config) {}

    uint16_t OpenStation(const std::string& name, std::unique_ptr<StationBackend>& station) override {
        auto remote = config_.remoteStations.find(AsciiUpper(name));
        if (remote == config_.remoteStations.end()) return directory_->OpenStation(name, station);
        RemoteAccess access{remote->second, config_.authorityFile, config_.certificateFile, config_.keyFile,
                            config_.stationTimeoutMs};
        station = OpenRemoteStation(remote->first, access);
        return 0;
    }

    // The remote stations as the configuration names them: none is asked.
    uint16_t ListStations(std::vector<StationListing>& stations) override {
        uint16_t result = directory_->ListStations(stations);
        if (result != 0 && config_.remoteStations.empty()) return result;
        if (result != 0) stations.clear();
        std::erase_if(stations, [this](const StationListing& s) { return config_.remoteStations.count(s.name) > 0; });
        for (const auto& [name, address] : config_.remoteStations) stations.push_back(StationListing{name, {}, true});
        std::sort(stations.begin(), stations.end(),
                  [](const StationListing& a, const StationListing& b) { return a.name < b.name; });
        return 0;
    }

private:
    std::unique_ptr<DomainBackend> directory_;
    RequesterConfig config_;
};

}  // namespace

std::unique_ptr<StationBackend> OpenRemoteStation(const std::string& name, const RemoteAccess& access) {
    return std::make_unique<RemoteStation>(AsciiUpper(name), access);
}

std::unique_ptr<DomainBackend> OpenConfiguredDomain(const RequesterConfig& config) {
    if (config.remoteStations.empty()) return OpenDirectoryDomain(config.domainDir);
    return std::make_unique<ConfiguredDomain>(config);
}

}  // namespace netservice
