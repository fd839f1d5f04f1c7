// The log files of a station directory: `audit.log` and `error.log` hold the
// entries end to end (each begins with its 16-bit little-endian length), a
// missing file is an empty log. `audit.gen` and `error.gen` hold the log's
// generation, a number that every clear and every rewrite raises, so that a
// read pass notices a log that changed under it.
//
// Locks: appenders, clears and rewrites hold an exclusive lock on the log
// file, first reads of a pass a shared one, so that no reader sees half an
// entry. A log file changes in place only by appends; a clear or rewrite
// raises the generation and then renames a new file into place, so whoever
// waited for the lock on the old file finds the path changed and opens it
// again, and a reader that keeps the old file open finds it without a name.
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

// Reads the log of a read pass. It keeps the log open between the reads of a
// pass; a read that goes on where the last stopped, in an unchanged log,
// costs one status query and the read itself.
class LogReader {
public:
    LogReader() = default;
    ~LogReader();
    LogReader(const LogReader&) = delete;
    LogReader& operator=(const LogReader&) = delete;

    uint16_t Read(const std::string& stationDir, LogId log, LogPosition& position, void* buffer,
                  uint32_t size, uint32_t& bytesRead, uint32_t& bytesAvailable);

private:
    void Close();
    uint16_t Deliver(LogId log, LogPosition& position, uint64_t fileSize, bool locked, void* buffer,
                     uint32_t size, uint32_t& bytesRead, uint32_t& bytesAvailable, bool& unsure);

    int fd_ = -1;
    uint64_t generation_ = 0;
};

// One read with a reader of its own.
uint16_t ReadLogFile(const std::string& stationDir, LogId log, LogPosition& position, void* buffer,
                     uint32_t size, uint32_t& bytesRead, uint32_t& bytesAvailable);
uint16_t ClearLogFile(const std::string& stationDir, LogId log);
// Appends one whole entry. When the log would grow beyond `maxBytes` (0: no
// limit), the oldest entries are dropped first (a rewrite, so the generation
// changes); an entry larger than `maxBytes` alone gives 2377 (log full).
uint16_t AppendLogFileEntry(const std::string& stationDir, LogId log, const void* entry, size_t length,
                            uint64_t maxBytes);
// Replaces the whole log by `contents` (entries end to end); `durable` as for ReplaceNativeFile.
uint16_t ReplaceLogFile(const std::string& stationDir, LogId log, const std::string& contents,
                        bool durable = true);

}  // namespace netservice

// Appending to the logs of a station directory within the station's maximum
// log size (station.conf), as the station itself does. For tools and tests.
uint16_t AppendAuditEntry(const std::string& stationDir, const std::vector<uint8_t>& entry);
uint16_t AppendErrorEntry(const std::string& stationDir, const std::vector<uint8_t>& entry);
