// The seam between the network management operations and the stations that
// answer them. The operations know nothing of files: a domain backend finds
// stations by name, and a station backend answers for one station. Today a
// station is a directory of the domain on this machine (stationdir.h) or a
// station service on another machine (grpcstation.h, loaded as a module:
// stationmodule.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace netservice {

enum class ServiceState : uint8_t { absent, stopped, starting, started };
enum class LogId : uint8_t { audit, error };

struct StationUser {
    std::string name;        // as the station keeps it
    uint16_t privilege = 0;  // 0 guest, 1 user, 2 administrator
};

struct StationSettings {
    std::string name;     // computer name in capitals
    std::string comment;  // UTF-8; empty = none
    uint16_t maxErrorLogKB = 0;
    uint16_t maxAuditLogKB = 0;
    ServiceState server = ServiceState::absent;
    ServiceState peer = ServiceState::absent;
    std::vector<StationUser> users;

    // A station answers the network (and server queries) while its server or peer service runs.
    bool ServesNetwork() const { return server == ServiceState::started || peer == ServiceState::started; }
    // The user entry of that name, compared without letter case; null when there is none.
    const StationUser* FindUser(std::string_view userName) const;
};

// Where a read pass stands in a log: the offset of the next entry and the
// log's generation (changed by every clear and rewrite).
struct LogPosition {
    bool fromStart = true;  // the first read of a pass: any generation, offset 0
    uint64_t offset = 0;    // below 4 GiB
    uint64_t generation = 0;
};

class StationBackend {
public:
    virtual ~StationBackend() = default;
    // 0, or 2131 when the station's settings are damaged.
    // A remote station lists among `users` only the caller's own entry.
    virtual uint16_t QuerySettings(StationSettings& settings) = 0;
    // The entry of one user: 0, 2221 when there is none, 5 when the station
    // does not tell this caller.
    virtual uint16_t QueryUser(std::string_view userName, StationUser& user);
    virtual uint16_t SetMaxLogSize(LogId log, uint16_t kilobytes) = 0;
    // Whole entries from `position` on, at most `size` bytes; advances `position`.
    // One station object may keep a log open between the reads of a pass.
    // 2378 when the log changed since `position` was handed out, 2379 when an
    // entry is damaged (after the whole entries before it).
    virtual uint16_t ReadLog(LogId log, LogPosition& position, void* buffer, uint32_t size,
                             uint32_t& bytesRead, uint32_t& bytesAvailable) = 0;
    virtual uint16_t ClearLog(LogId log) = 0;
    // Appends one whole entry within the station's maximum log size, the oldest entries going first.
    virtual uint16_t AppendEntry(LogId log, const std::vector<uint8_t>& entry) = 0;
};

// A station as the domain's list knows it, without asking the station.
struct StationListing {
    std::string name;     // upper case
    std::string comment;  // UTF-8; empty = none
    bool servesNetwork = true;
};

class DomainBackend {
public:
    virtual ~DomainBackend() = default;
    // The station of that (upper-case) name; 53 when the domain has none.
    virtual uint16_t OpenStation(const std::string& name, std::unique_ptr<StationBackend>& station) = 0;
    // All stations, sorted by name.
    virtual uint16_t ListStations(std::vector<StationListing>& stations) = 0;
};

}  // namespace netservice
