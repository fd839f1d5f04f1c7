// The network management operations of the requester, as this platform
// answers them over the domain of the requester configuration. Each takes a
// target (null or "" for this station, else "\\NAME") and returns a 16-bit
// result code. Texts come back in the active code page. services/netapi.cpp
// is the application's entry to these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/netservice/backend.h"

namespace netservice {

enum : uint16_t {
    kOk = 0,
    kAccessDenied = 5,
    kNotSupported = 50,
    kBadNetPath = 53,
    kRemoteGone = 64,      // the connection to a station was lost
    kRemoteRefused = 65,   // the station and we did not accept each other's certificate
    kInvalidParameter = 87,
    kRemoteTimeout = 121,  // a station did not answer within the deadline
    kInvalidLevel = 124,
    kMoreData = 234,
    kNetNotStarted = 2102,
    kNotServer = 2106,
    kBufferTooSmall = 2123,
    kBadConfigFile = 2131,
    kWorkstationNotStarted = 2138,
    kSectionNotFound = 2146,
    kServiceNotStarted = 2184,
    kUserNotFound = 2221,
    kLogFull = 2377,
    kLogChanged = 2378,
    kLogDamaged = 2379,
    kBadServerName = 2460
};

// Bytes of the caller's buffer that the fixed part of each record needs; the
// texts follow it. A buffer below the fixed part gives 2123, one with room for
// the fixed part but not for every text gives 234 (texts that did not fit are empty).
constexpr size_t kWorkstationFixed0 = 64;
constexpr size_t kWorkstationFixed10 = 32;
constexpr size_t kServerFixed0 = 16;
constexpr size_t kServerFixed2 = 96;
constexpr size_t kUserFixed11 = 60;
constexpr size_t kServiceInfoBytes = 88;
constexpr size_t kServerListEntryBytes = 75;

struct WorkstationData {
    std::string productRoot;
    std::string computerName;
    std::string userName;
    uint16_t maxErrorLogKB = 0;
};
uint16_t WorkstationGetInfo(const char* target, uint16_t level, size_t bufferSize, WorkstationData& data);
uint16_t WorkstationSetInfo(const char* target, uint16_t level, uint16_t setting, uint16_t value);

struct ServerData {
    std::string name;
    std::string comment;
    uint16_t maxAuditLogKB = 0;
};
uint16_t ServerGetInfo(const char* target, uint16_t level, size_t bufferSize, ServerData& data);
uint16_t ServerSetInfo(const char* target, uint16_t level, uint16_t setting, uint16_t value);

struct ServerListItem {
    std::string name;
    std::string comment;
};
uint16_t ServerEnum(uint16_t level, size_t bufferSize, uint32_t typeMask, std::vector<ServerListItem>& items,
                    uint16_t& returned, uint16_t& available);

uint16_t ConfigSectionQuery(const char* section, size_t bufferSize);
uint16_t ServiceControl(const char* service, uint16_t request, uint16_t argument, size_t bufferSize,
                        uint16_t& state);
uint16_t UserGetInfo(const char* target, const char* userName, uint16_t level, size_t bufferSize,
                     uint16_t& privilege);

// handle: the caller's four words; {0, 0, ~0, ~0} starts a pass.
uint16_t LogRead(LogId log, const char* target, uint32_t handle[4], uint32_t offset, uint32_t flags,
                 void* buffer, uint32_t size, uint32_t& bytesRead, uint32_t& bytesAvailable);
uint16_t LogClear(LogId log, const char* target, const char* backupFile);

}  // namespace netservice
