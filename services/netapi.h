// Network management operations as the application calls them. Each takes a
// target (null or "" for this station, else "\\NAME"), returns an unsigned
// 16-bit result code (0 = success) and fills a fixed record. Texts are byte
// strings in the active code page. The calls go to platform/netservice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using NetResult = uint16_t;

// Result codes the application tests (each has a text in the message files).
namespace ResultCode {
enum : NetResult {
    Ok = 0,
    AccessDenied = 5,
    NotEnoughMemory = 8,
    NotSupported = 50,
    BadNetworkPath = 53,        // also: nothing answers at a remote station's address
    NetworkNameGone = 64,       // the connection to a remote station was lost during a read
    NetworkAccessDenied = 65,   // a remote station and we refused each other's certificate
    InvalidParameter = 87,
    StationTimeout = 121,       // a remote station did not answer within the deadline
    InvalidLevel = 124,
    MoreData = 234,
    MessageNotFound = 317,
    NetworkNotStarted = 2102,
    NotAServer = 2106,
    BufferTooSmall = 2123,
    BadConfiguration = 2131,
    RequesterNotStarted = 2138,
    SectionNotFound = 2146,
    ServiceNotStarted = 2184,
    UserNotFound = 2221,
    LogFull = 2377,
    LogChanged = 2378,
    LogDamaged = 2379,
    BadServerName = 2460,
    NotAdminLocal = 8259
};
}  // namespace ResultCode

// Creates the demo domain when no requester configuration exists: the
// start-up's first step. False when it cannot.
bool EnsureDefaultDomain();

// Workstation information, level 0 and level 10 (level 10 fills the names only).
struct WorkstationInfo {
    std::string productRoot;    // level 0
    std::string computerName;   // bare name, at most 15 characters
    std::string userName;       // at most 20 characters
    uint16_t maxErrorLogKB = 0; // level 0
};
NetResult NetWorkstationGetInfo(const char* target, uint16_t level, size_t bufferSize,
                                WorkstationInfo& info);
enum : uint16_t { WKSTA_SETTING_MAXERRORLOG = 27 };
NetResult NetWorkstationSetInfo(const char* target, uint16_t level, uint16_t setting,
                                uint16_t value);

// Server information, level 0 (result alone) and level 2.
struct ServerInfo {
    std::string name;
    std::string comment;
    uint16_t maxAuditLogKB = 0;  // level 2
};
NetResult NetServerGetInfo(const char* target, uint16_t level, size_t bufferSize, ServerInfo& info);
enum : uint16_t { SERVER_SETTING_MAXAUDITLOG = 43 };
NetResult NetServerSetInfo(const char* target, uint16_t level, uint16_t setting, uint16_t value);

// List servers of this station's domain, level 1. Each entry needs 75 bytes of
// the caller's buffer size; when bufferSize is too small for all entries the
// result is 234 (some returned) or 2123 (none returned), with `available` set.
struct ServerListEntry {
    std::string name;     // bare name, at most 15 characters
    std::string comment;  // empty = none
    bool hasComment = false;
};
constexpr size_t kServerListEntryBytes = 75;
NetResult NetServerEnum(uint16_t level, size_t bufferSize, uint32_t typeMask,
                        std::vector<ServerListEntry>& entries, uint16_t& returned,
                        uint16_t& available);
enum : uint32_t { SERVER_TYPE_SERVER = 2 };

// Configuration section of this station ("server" or "peer"): 0 or 234 when it exists.
NetResult NetConfigSectionQuery(const char* section, size_t bufferSize);

// Interrogate a service of this station ("server" or "peer").
enum : uint16_t { SERVICE_INTERROGATE = 0 };
enum : uint16_t {
    SERVICE_STATE_UNINSTALLED = 0,
    SERVICE_STATE_INSTALL_PENDING = 1,
    SERVICE_STATE_UNINSTALL_PENDING = 2,
    SERVICE_STATE_INSTALLED = 3
};
NetResult NetServiceControl(const char* service, uint16_t request, uint16_t argument,
                            size_t bufferSize, uint16_t& state);

// User entry, level 11: privilege 0 guest, 1 user, 2 administrator.
NetResult NetUserGetInfo(const char* target, const char* userName, uint16_t level,
                         size_t bufferSize, uint16_t& privilege);

// Read handle: four 32-bit words that the service keeps between the reads of a pass.
struct LogReadHandle {
    uint32_t words[4];
};
constexpr LogReadHandle kLogReadStart{{0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu}};

enum class LogKindId { audit, error };
// Reads whole entries, oldest first, up to `size` bytes into `buffer`.
NetResult NetAuditRead(const char* target, LogReadHandle& handle, uint32_t offset,
                       uint32_t flags, void* buffer, uint32_t size, uint32_t& bytesRead,
                       uint32_t& bytesAvailable);
NetResult NetErrorLogRead(const char* target, LogReadHandle& handle, uint32_t offset,
                          uint32_t flags, void* buffer, uint32_t size, uint32_t& bytesRead,
                          uint32_t& bytesAvailable);
NetResult NetAuditClear(const char* target, const char* backupFile);
NetResult NetErrorLogClear(const char* target, const char* backupFile);
