// The log files of a station directory: `audit.log` and `error.log` hold the
// entries end to end (each begins with its 16-bit little-endian length), a
// missing file is an empty log. `audit.gen` and `error.gen` hold the log's
// generation, a number that every clear and every rewrite raises, so that a
// read pass notices a log that changed under it.
//
// Locks: readers hold a shared lock on the log file, appenders, clears and
// rewrites an exclusive one, so that no reader sees half an entry. A rewrite
// renames a new file into place; whoever waited for the lock on the old file
// finds the path changed and opens it again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/netservice/backend.h"

namespace netservice {

// The smallest whole entry: the audit entry header, the error entry header with its trailer.
constexpr uint32_t kAuditEntryMinimum = 12;
constexpr uint32_t kErrorEntryMinimum = 32;
constexpr uint32_t MinimumEntryLength(LogId log) {
    return log == LogId::audit ? kAuditEntryMinimum : kErrorEntryMinimum;
}

std::string LogFilePath(const std::string& stationDir, LogId log);

uint16_t ReadLogFile(const std::string& stationDir, LogId log, LogPosition& position, void* buffer, uint32_t size,
                     uint32_t& bytesRead, uint32_t& bytesAvailable);
uint16_t ClearLogFile(const std::string& stationDir, LogId log);
// Appends one whole entry. When the log would grow beyond `maxBytes` (0: no
// limit), the oldest entries are dropped first (a rewrite, so the generation
// changes); an entry larger than `maxBytes` alone gives 2377 (log full).
uint16_t AppendLogFileEntry(const std::string& stationDir, LogId log, const void* entry, size_t length,
                            uint64_t maxBytes);
// Replaces the whole log by `contents` (entries end to end); `durable` as for ReplaceNativeFile.
uint16_t ReplaceLogFile(const std::string& stationDir, LogId log, const std::string& contents, bool durable = true);

}  // namespace netservice

// Appending to the logs of a station directory within the station's maximum
// log size (station.conf), as the station itself does. For tools and tests.
uint16_t AppendAuditEntry(const std::string& stationDir, const std::vector<uint8_t>& entry);
uint16_t AppendErrorEntry(const std::string& stationDir, const std::vector<uint8_t>& entry);
