// The answers of the station service: the caller's privilege on the station
// decided here, from the certificate its connection was verified with.
#include "stationd/answers.h"

#include <grpc/grpc_security_constants.h>
#include <grpc/slice.h>

#include <algorithm>

#include "platform/base/asciitext.h"
#include "platform/base/base.h"
#include "platform/netservice/netservice.h"
#include "platform/netservice/rpc/convert.h"
#include "platform/netservice/stationdir.h"

namespace stationd {

using namespace netservice;

namespace {

constexpr uint16_t kPrivilegeAdministrator = 2;
// The most one read returns; callers ask for about 32 KB.
constexpr uint32_t kMaxReadBytes = 1u << 20;
// How long a read stream goes on with the last check of its caller's privilege.
constexpr auto kReadCheckInterval = std::chrono::seconds(1);

// The last path component, which names the station: "/srv/ALPHA/" loses its trailing slash and
// gives "ALPHA", a path without a slash comes back whole, and "/" gives the empty text.
std::string BaseName(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    size_t slash = dir.find_last_of('/');
    return slash == std::string::npos ? dir : dir.substr(slash + 1);
}

// An empty name is not looked up, and a user missing from the station's settings counts as no
// administrator.
bool IsAdministrator(const StationSettings& settings, const Caller& caller) {
    const StationUser* user = caller.user.empty() ? nullptr : settings.FindUser(caller.user);
    return user && user->privilege == kPrivilegeAdministrator;
}

}  // namespace

// A peer on a Unix socket is marked local and gets no user name; any other gets the common name of
// its verified certificate. Without one, `user` stays empty, which Open and ListServers refuse.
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

StationService::StationService(const std::vector<std::string>& dirs) {
    // Keys are upper-cased here and in Find, so names match in any ASCII case; of two directories
    // with the same key the later one wins.
    for (const auto& dir : dirs) stations_[AsciiUpper(BaseName(dir))] = dir;
}

void StationService::GetSettings(const Caller& caller, const wire::StationRequest& request, wire::SettingsReply& reply) {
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
    // Only the caller's own entry goes out, not the station's whole user list.
    if (const StationUser* user = settings.FindUser(call.caller.user)) {
        auto* entry = reply.add_users();
        entry->set_name(user->name);
        entry->set_privilege(user->privilege);
    }
    return;
}

// Covers every station, so it does not use Open and must count the call and refuse an empty user
// itself; local callers are refused too. No privilege on the listed stations is asked for.
void StationService::ListServers(const Caller& caller, const wire::StationRequest&, wire::ServerListReply& reply) {
    ++calls;
    if (caller.user.empty()) {
        reply.set_result(kAccessDenied);
        return;
    }
    for (const auto& [name, dir] : stations_) {
        StationSettings settings;
        // A station whose settings do not load is left out, and the reply still ends with kOk.
        if (LoadStationSettings(dir, settings) != kOk) continue;
        auto* server = reply.add_servers();
        server->set_name(settings.name);
        server->set_comment(settings.comment);
        server->set_serves_network(settings.ServesNetwork());
    }
    reply.set_result(kOk);
    return;
}

void StationService::GetUser(const Caller& caller, const wire::UserRequest& request, wire::UserReply& reply) {
    Opened call = Open(caller, request.station(), Need::certificate);
    // Callers learn their own entry; an administrator any.
    if (call.result == kOk && !EqualsNoCase(request.user_name(), call.caller.user) &&
        !IsAdministrator(call.settings, call.caller))
        call.result = kAccessDenied;
    // The lookup follows the privilege check, so an ordinary user asking for another name gets
    // kAccessDenied whether or not that name exists.
    const StationUser* user = call.result == kOk ? call.settings.FindUser(request.user_name()) : nullptr;
    if (call.result == kOk && !user) call.result = kUserNotFound;
    reply.set_result(call.result);
    if (user) {
        reply.mutable_user()->set_name(user->name);
        reply.mutable_user()->set_privilege(user->privilege);
    }
    return;
}

void StationService::GetServiceState(const Caller& caller, const wire::ServiceRequest& request, wire::ServiceReply& reply) {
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

void StationService::ClearLog(const Caller& caller, const wire::LogRequest& request, wire::ResultReply& reply) {
    Opened call = Open(caller, request.station(), Need::administrator);
    if (call.result == kOk) call.result = ClearLogFile(call.dir, rpc::FromWire(request.log()));
    reply.set_result(call.result);
    return;
}

void StationService::SetMaxLogSize(const Caller& caller, const wire::LogSizeRequest& request, wire::ResultReply& reply) {
    Opened call = Open(caller, request.station(), Need::administrator);
    // The range is checked before the cast: 65536 would become 0 as uint16_t.
    if (call.result == kOk && (request.kilobytes() == 0 || request.kilobytes() > 0xFFFF))
        call.result = kInvalidParameter;
    if (call.result == kOk)
        call.result =
            SaveMaxLogSize(call.dir, rpc::FromWire(request.log()), static_cast<uint16_t>(request.kilobytes()));
    reply.set_result(call.result);
    return;
}

void StationService::AppendEntry(const Caller& caller, const wire::AppendRequest& request, wire::ResultReply& reply) {
    Opened call = Open(caller, request.station(), Need::localOrAdministrator);
    if (call.result == kOk) {
        std::vector<uint8_t> entry(request.entry().begin(), request.entry().end());
        // Any log value other than LOG_ERROR goes to the audit log.
        call.result = request.log() == wire::LOG_ERROR ? AppendErrorEntry(call.dir, entry)
                                                         : AppendAuditEntry(call.dir, entry);
    }
    reply.set_result(call.result);
    return;
}

// An empty name means the station only when exactly one is served; with several it is looked up
// like any other name.
uint16_t StationService::Find(const std::string& station, std::string& dir) const {
    if (station.empty() && stations_.size() == 1) {
        dir = stations_.begin()->second;
        return kOk;
    }
    auto found = stations_.find(AsciiUpper(station));
    if (found == stations_.end()) return kBadNetPath;
    dir = found->second;
    return kOk;
}

// Past the local case the checks run in a fixed order: user name, station, settings, privilege.
// The first failure becomes the result, and what later steps would fill stays unset.
Opened StationService::Open(const Caller& caller, const std::string& station, Need need) {
    ++calls;
    Opened call;
    call.caller = caller;
    // A local caller may append without a certificate. Its settings are not loaded, so a method
    // that asks for localOrAdministrator may rely on call.dir alone.
    if (call.caller.local && need == Need::localOrAdministrator) {
        call.result = Find(station, call.dir);
        return call;
    }
    if (call.caller.user.empty()) {
        call.result = kAccessDenied;
        return call;
    }
    // The assignments are the conditions: any nonzero result ends the call, which relies on kOk
    // being 0.
    if ((call.result = Find(station, call.dir))) return call;
    if ((call.result = LoadStationSettings(call.dir, call.settings))) return call;
    if (need != Need::certificate && !IsAdministrator(call.settings, call.caller)) call.result = kAccessDenied;
    return call;
}

// Answers one read, with `pass` carrying the state from read to read: the reader with its
// directory and log, the time of the last privilege check, and the position after the last block.
// Open runs on the first read, on a change of station and once kReadCheckInterval has gone by; the
// reads between go on with the last check, so a withdrawn privilege can take up to a second to
// count.
void StationService::ReadLog(const Caller& caller, const wire::ReadRequest& request, ReadAnswer& answer,
                             ReadPass& pass) {
    answer = ReadAnswer{};
    auto now = std::chrono::steady_clock::now();
    std::string dir = pass.dir;
    if (!pass.reader || request.station() != pass.station || now - pass.checked >= kReadCheckInterval) {
        Opened call = Open(caller, request.station(), Need::administrator);
        if (call.result != kOk) {
            // Without a reader the next read must pass Open again, and it then starts a new reader
            // that has no next block yet.
            pass.reader.reset();
            answer.fields.result = call.result;
            return;
        }
        dir = call.dir;
        pass.station = request.station();
        pass.checked = now;
    } else {
        ++calls;
    }
    LogId log = rpc::FromWire(request.log());
    // A repeated check that finds the same directory and log keeps the reader and its position, so
    // a long pass goes on undisturbed.
    if (dir != pass.dir || log != pass.log || !pass.reader) {
        pass.reader = std::make_unique<LogReader>();  // another log: its own reader
        pass.dir = dir;
        pass.log = log;
        pass.continues = false;
    }
    LogPosition position = rpc::FromWire(request.position());
    if (request.next_block()) {
        // There is a next block only after this reader has returned kOk or kLogDamaged once.
        if (!pass.continues) {
            answer.fields.result = kInvalidParameter;
            return;
        }
        position = pass.next;
    }
    // The entries are read into the buffer they are sent from.
    uint32_t size = std::min(request.max_bytes(), kMaxReadBytes);
    grpc_slice room = grpc_slice_malloc(size);
    uint32_t bytesRead = 0, bytesAvailable = 0;
    uint16_t result = pass.reader->Read(pass.dir, log, position, GRPC_SLICE_START_PTR(room), size, bytesRead,
                                        bytesAvailable);
    bytesRead = std::min(bytesRead, size);
    // The slice is cut to what was read: 500 bytes from a request for 32 KB send 500. The part
    // keeps its own reference, so it stays valid when the temporary that took over `room` goes.
    answer.entries = grpc::Slice(room, grpc::Slice::STEAL_REF).sub(0, bytesRead);
    // After any other result pass.next stays as it was, so another request for the next block
    // starts from the same position.
    if (result == kOk || result == kLogDamaged) {
        pass.next = position;
        pass.continues = true;
    }
    answer.fields.result = result;
    answer.fields.bytesAvailable = bytesAvailable;
    answer.fields.position = position;
    answer.fields.entryBytes = bytesRead;
    answer.withPosition = true;
}

}  // namespace stationd
