// The network management operations: each finds its target station through
// the domain backend of the requester configuration, checks what a server
// would check (requester started, services running, the user's privilege)
// and asks the station backend. Nothing here touches a file.
#include <atomic>
#include <chrono>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <utility>

#include "platform/base/asciitext.h"
#include "platform/base/base.h"
#include "platform/base/requester.h"
#include "platform/netservice/netservice.h"
#include "platform/netservice/stationdir.h"
#include "platform/netservice/stationmodule.h"

namespace netservice {
namespace {

constexpr size_t kMaxServerName = 17;  // two backslashes and 15 characters
constexpr uint16_t kSettingMaxErrorLog = 27;
constexpr uint16_t kSettingMaxAuditLog = 43;
constexpr uint32_t kServerTypeWorkstation = 1;
constexpr uint32_t kServerTypeServer = 2;
constexpr uint16_t kPrivilegeAdministrator = 2;

enum class CallKind {
    general,        // answered by any station that serves the network (and by this station)
    serverQuery,    // needs a running server or peer service, also on this station
    localErrorLog,  // the error log of this station: answered even while the requester is stopped
};

struct Call {
    RequesterConfig config;
    bool local = true;
    std::unique_ptr<StationBackend> station;
    StationSettings settings;
};

std::unique_ptr<DomainBackend> OpenDomain(const RequesterConfig& config) { return OpenConfiguredDomain(config); }

uint16_t ParseTarget(const char* target, bool& empty, std::string& name) {
    empty = !target || !*target;
    if (empty) return kOk;
    std::string_view text(target);
    if (text.size() < 2 || text[0] != '\\' || text[1] != '\\') return kBadNetPath;
    if (text.size() > kMaxServerName) return kBadServerName;
    if (!IsValidComputerName(text.substr(2))) return kBadServerName;
    name = AsciiUpper(text.substr(2));
    return kOk;
}

uint16_t Begin(const char* target, CallKind kind, Call& call) {
    call.config = CurrentRequesterConfig();
    if (!call.config.valid) return kNetNotStarted;
    bool emptyTarget = !target || !*target;
    if (!call.config.started && !(kind == CallKind::localErrorLog && emptyTarget))
        return kWorkstationNotStarted;
    std::string name;
    if (uint16_t result = ParseTarget(target, emptyTarget, name)) return result;
    std::string localName = AsciiUpper(call.config.computerName);
    if (emptyTarget) name = localName;
    call.local = name == localName;
    std::unique_ptr<DomainBackend> domain = OpenDomain(call.config);
    uint16_t result = domain->OpenStation(name, call.station);
    if (result == kOk) result = call.station->QuerySettings(call.settings);
    if (result != kOk) {
        // This station's own directory is part of the requester's configuration.
        return call.local && result == kBadNetPath ? uint16_t{kNetNotStarted} : result;
    }
    if (!call.settings.ServesNetwork()) {
        if (kind == CallKind::serverQuery) return kNotServer;
        if (!call.local) return kBadNetPath;  // nothing answers on that station
    }
    return kOk;
}

// Reading or clearing a log and changing a log size: administrators only.
uint16_t RequireAdministrator(const Call& call) {
    const StationUser* user = call.settings.FindUser(call.config.userName);
    return user && user->privilege == kPrivilegeAdministrator ? kOk : kAccessDenied;
}

// Places the texts after the fixed part, in order, while they fit (with their
// terminating zeros); a text that does not fit stays empty. 0 or 234.
uint16_t PlaceTexts(size_t bufferSize, size_t fixed,
                    std::initializer_list<std::pair<std::string*, std::string>> texts) {
    size_t used = fixed;
    uint16_t result = kOk;
    for (const auto& [field, text] : texts) {
        if (used + text.size() + 1 <= bufferSize) {
            *field = text;
            used += text.size() + 1;
        } else {
            field->clear();
            result = kMoreData;
        }
    }
    return result;
}

// The read handle: word 0 the offset of the next entry, word 1 the pass,
// words 2 and 3 the log's generation (both all ones: a new pass).
LogPosition PositionFromHandle(const uint32_t handle[4]) {
    LogPosition position;
    position.fromStart = handle[2] == 0xFFFFFFFFu && handle[3] == 0xFFFFFFFFu;
    position.offset = handle[0];
    position.generation = handle[2] | (static_cast<uint64_t>(handle[3]) << 32);
    return position;
}

void HandleFromPosition(const LogPosition& position, uint32_t pass, uint32_t handle[4]) {
    handle[0] = static_cast<uint32_t>(position.offset);
    handle[1] = pass;
    handle[2] = static_cast<uint32_t>(position.generation);
    handle[3] = static_cast<uint32_t>(position.generation >> 32);
}

// A read pass in progress: the station it reads (which keeps the log open)
// and when its target, requester state and privilege were last checked.
// Reads that go on within a second of the check take the checks of the pass
// (as a server checks access when a file is opened, not at every read);
// after that a read checks again.
struct ReadPass {
    std::mutex mutex;  // one read at a time
    LogId log = LogId::audit;
    std::string target;  // "" or the upper-case name
    std::string userName;
    std::unique_ptr<StationBackend> station;
    // Read and written by any caller without the pass's mutex (the passes'
    // housekeeping, the one-second check), hence atomic.
    std::atomic<std::chrono::steady_clock::time_point> checked{}, used{};
};

constexpr auto kPassCheckInterval = std::chrono::seconds(1);
constexpr auto kPassIdleLimit = std::chrono::seconds(60);
constexpr size_t kMaxPasses = 16;

std::mutex g_passesMutex;
std::map<uint32_t, std::shared_ptr<ReadPass>> g_passes;
uint32_t g_nextPass = 0;

std::string PassTarget(const char* target) { return target ? AsciiUpper(target) : std::string(); }

std::shared_ptr<ReadPass> FindPass(uint32_t id) {
    std::lock_guard lock(g_passesMutex);
    auto found = g_passes.find(id);
    return found == g_passes.end() ? nullptr : found->second;
}

// Registers a new pass, dropping passes left idle (and the logs they keep open).
uint32_t AddPass(std::shared_ptr<ReadPass> pass) {
    std::lock_guard lock(g_passesMutex);
    auto now = std::chrono::steady_clock::now();
    for (auto it = g_passes.begin(); it != g_passes.end();) {
        it = now - it->second->used.load() > kPassIdleLimit ? g_passes.erase(it) : std::next(it);
    }
    while (g_passes.size() >= kMaxPasses) {
        auto oldest = g_passes.begin();
        for (auto it = g_passes.begin(); it != g_passes.end(); ++it) {
            if (it->second->used.load() < oldest->second->used.load()) oldest = it;
        }
        g_passes.erase(oldest);
    }
    if (g_nextPass == 0) g_nextPass = static_cast<uint32_t>(std::random_device{}()) | 1u;
    uint32_t id;
    do {
        id = g_nextPass++;
    } while (id == 0 || g_passes.count(id));
    g_passes[id] = std::move(pass);
    return id;
}

}  // namespace

uint16_t WorkstationGetInfo(const char* target, uint16_t level, size_t bufferSize, WorkstationData& data) {
    data = WorkstationData{};
    Call call;
    if (uint16_t result = Begin(target, CallKind::general, call)) return result;
    if (level != 0 && level != 10) return kInvalidLevel;
    size_t fixed = level == 0 ? kWorkstationFixed0 : kWorkstationFixed10;
    if (bufferSize < fixed) return kBufferTooSmall;
    // A remote station tells its name; who works there and where its product lies stay its own.
    std::string computer = call.local ? AsciiUpper(call.config.computerName) : call.settings.name;
    std::string user = call.local ? Utf8ToCodePage(call.config.userName) : std::string();
    std::string root = call.local ? call.config.productRoot : std::string();
    if (level == 10) {
        return PlaceTexts(bufferSize, fixed, {{&data.computerName, computer}, {&data.userName, user}});
    }
    data.maxErrorLogKB = call.settings.maxErrorLogKB;
    return PlaceTexts(bufferSize, fixed,
                      {{&data.productRoot, root}, {&data.computerName, computer}, {&data.userName, user}});
}

uint16_t WorkstationSetInfo(const char* target, uint16_t level, uint16_t setting, uint16_t value) {
    Call call;
    if (uint16_t result = Begin(target, CallKind::general, call)) return result;
    if (level != 0) return kInvalidLevel;
    if (setting != kSettingMaxErrorLog || value == 0) return kInvalidParameter;
    if (uint16_t result = RequireAdministrator(call)) return result;
    return call.station->SetMaxLogSize(LogId::error, value);
}

uint16_t ServerGetInfo(const char* target, uint16_t level, size_t bufferSize, ServerData& data) {
    data = ServerData{};
    Call call;
    if (uint16_t result = Begin(target, CallKind::serverQuery, call)) return result;
    if (level != 0 && level != 2) return kInvalidLevel;
    size_t fixed = level == 0 ? kServerFixed0 : kServerFixed2;
    if (bufferSize < fixed) return kBufferTooSmall;
    data.name = call.settings.name;  // held in the fixed part
    if (level == 0) return kOk;
    data.maxAuditLogKB = call.settings.maxAuditLogKB;
    return PlaceTexts(bufferSize, fixed, {{&data.comment, Utf8ToCodePage(call.settings.comment)}});
}

uint16_t ServerSetInfo(const char* target, uint16_t level, uint16_t setting, uint16_t value) {
    Call call;
    if (uint16_t result = Begin(target, CallKind::serverQuery, call)) return result;
    if (level != 2) return kInvalidLevel;
    if (setting != kSettingMaxAuditLog || value == 0) return kInvalidParameter;
    if (uint16_t result = RequireAdministrator(call)) return result;
    return call.station->SetMaxLogSize(LogId::audit, value);
}

uint16_t ServerEnum(uint16_t level, size_t bufferSize, uint32_t typeMask, std::vector<ServerListItem>& items,
                    uint16_t& returned, uint16_t& available) {
    items.clear();
    returned = 0;
    available = 0;
    RequesterConfig config = CurrentRequesterConfig();
    if (!config.valid) return kNetNotStarted;
    if (!config.started) return kWorkstationNotStarted;
    if (level != 1) return kInvalidLevel;
    std::unique_ptr<DomainBackend> domain = OpenDomain(config);
    std::vector<StationListing> stations;
    if (uint16_t result = domain->ListStations(stations))
        return result == kBadNetPath ? uint16_t{kNetNotStarted} : result;
    // From the domain's list alone: no station is asked.
    std::vector<ServerListItem> all;
    for (const auto& station : stations) {  // sorted by name
        bool wanted = ((typeMask & kServerTypeServer) && station.servesNetwork) ||
                      (typeMask & kServerTypeWorkstation);
        if (wanted) all.push_back(ServerListItem{station.name, Utf8ToCodePage(station.comment)});
        if (all.size() == 0xFFFF) break;
    }
    available = static_cast<uint16_t>(all.size());
    size_t fit = bufferSize / kServerListEntryBytes;
    if (fit > all.size()) fit = all.size();
    all.resize(fit);
    items = std::move(all);
    returned = static_cast<uint16_t>(fit);
    if (returned == available) return kOk;
    return returned == 0 ? kBufferTooSmall : kMoreData;
}

uint16_t ConfigSectionQuery(const char* section, size_t bufferSize) {
    Call call;
    if (uint16_t result = Begin(nullptr, CallKind::general, call)) return result;
    if (!section) return kInvalidParameter;
    ServiceState state;
    if (EqualsNoCase(section, "server"))
        state = call.settings.server;
    else if (EqualsNoCase(section, "peer"))
        state = call.settings.peer;
    else if (EqualsNoCase(section, "requester") || EqualsNoCase(section, "workstation"))
        state = ServiceState::started;
    else
        return kSectionNotFound;
    if (state == ServiceState::absent) return kSectionNotFound;
    constexpr size_t kSectionBytes = 32;  // the section's one line, "state = ..."
    return bufferSize >= kSectionBytes ? kOk : kMoreData;
}

uint16_t ServiceControl(const char* service, uint16_t request, uint16_t argument, size_t bufferSize,
                        uint16_t& state) {
    state = 0;
    Call call;
    if (uint16_t result = Begin(nullptr, CallKind::general, call)) return result;
    if (!service || request != 0 || argument != 0) return kInvalidParameter;  // only interrogation
    if (bufferSize < kServiceInfoBytes) return kBufferTooSmall;
    ServiceState serviceState;
    if (EqualsNoCase(service, "server"))
        serviceState = call.settings.server;
    else if (EqualsNoCase(service, "peer"))
        serviceState = call.settings.peer;
    else if (EqualsNoCase(service, "requester") || EqualsNoCase(service, "workstation"))
        serviceState = ServiceState::started;
    else
        return kServiceNotStarted;
    switch (serviceState) {
        case ServiceState::started:
            state = 3;
            return kOk;
        case ServiceState::starting:
            state = 1;
            return kOk;
        default:
            return kServiceNotStarted;
    }
}

uint16_t UserGetInfo(const char* target, const char* userName, uint16_t level, size_t bufferSize,
                     uint16_t& privilege) {
    privilege = 0;
    Call call;
    if (uint16_t result = Begin(target, CallKind::general, call)) return result;
    if (level != 11) return kInvalidLevel;
    if (!userName || !*userName) return kInvalidParameter;
    if (bufferSize < kUserFixed11) return kBufferTooSmall;
    // The settings just asked for hold the entry already when it is the caller's
    // own (a station service tells each caller its own) or the station keeps
    // them all (a station directory): the station is not asked twice.
    StationUser user;
    if (const StationUser* known = call.settings.FindUser(userName)) {
        user = *known;
    } else if (uint16_t result = call.station->QueryUser(userName, user)) {
        return result;
    }
    privilege = user.privilege;
    std::string name;
    return PlaceTexts(bufferSize, kUserFixed11, {{&name, Utf8ToCodePage(user.name)}});
}

uint16_t LogRead(LogId log, const char* target, uint32_t handle[4], uint32_t offset, uint32_t flags,
                 void* buffer, uint32_t size, uint32_t& bytesRead, uint32_t& bytesAvailable) {
    bytesRead = 0;
    bytesAvailable = 0;
    (void)offset;  // used only by reads with flags that seek; reads go on from the handle
    LogPosition position = handle ? PositionFromHandle(handle) : LogPosition{};
    auto now = std::chrono::steady_clock::now();
    std::shared_ptr<ReadPass> pass;
    if (handle && !position.fromStart && flags == 0 && (buffer || size == 0)) {
        pass = FindPass(handle[1]);
        if (pass && (pass->log != log || pass->target != PassTarget(target))) pass = nullptr;
    }
    uint32_t passId = pass ? handle[1] : 0;
    if (!pass || now - pass->checked.load() >= kPassCheckInterval) {
        Call call;
        CallKind kind = log == LogId::error ? CallKind::localErrorLog : CallKind::general;
        if (uint16_t result = Begin(target, kind, call)) {
            // A station that went away in the middle of a pass: its name is no longer there.
            return pass && result == kBadNetPath ? uint16_t{kRemoteGone} : result;
        }
        if (!handle || flags != 0 || (!buffer && size != 0)) return kInvalidParameter;
        if (uint16_t result = RequireAdministrator(call)) return result;
        if (!pass || pass->userName != call.config.userName) {
            pass = std::make_shared<ReadPass>();
            pass->log = log;
            pass->target = PassTarget(target);
            pass->userName = call.config.userName;
            pass->station = std::move(call.station);
            pass->used = now;
            passId = AddPass(pass);
        }
        pass->checked = now;
    }
    std::lock_guard lock(pass->mutex);
    pass->used = now;
    uint16_t result = pass->station->ReadLog(log, position, buffer, size, bytesRead, bytesAvailable);
    if (result == kOk || result == kLogDamaged) HandleFromPosition(position, passId, handle);
    return result;
}

uint16_t LogClear(LogId log, const char* target, const char* backupFile) {
    Call call;
    CallKind kind = log == LogId::error ? CallKind::localErrorLog : CallKind::general;
    if (uint16_t result = Begin(target, kind, call)) return result;
    if (backupFile && *backupFile) return kNotSupported;  // no backup files on these stations
    if (uint16_t result = RequireAdministrator(call)) return result;
    return call.station->ClearLog(log);
}

}  // namespace netservice
