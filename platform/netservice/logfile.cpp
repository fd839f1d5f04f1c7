#include "platform/netservice/logfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/base/asciitext.h"
#include "platform/base/base.h"
#include "platform/netservice/stationdir.h"

namespace netservice {
namespace {

constexpr uint16_t kLogFull = 2377;
constexpr uint16_t kLogChanged = 2378;
constexpr uint16_t kLogDamaged = 2379;

const char* BaseName(LogId log) { return log == LogId::audit ? "audit" : "error"; }

std::string GenerationPath(const std::string& stationDir, LogId log) {
    return stationDir + "/" + BaseName(log) + ".gen";
}

uint16_t EntryLength(const unsigned char* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

// An open log file with its lock; closing releases the lock.
class LockedLog {
public:
    LockedLog() = default;
    ~LockedLog() {
        if (fd_ >= 0) close(fd_);
    }
    LockedLog(const LockedLog&) = delete;
    LockedLog& operator=(const LockedLog&) = delete;

    // Opens the file and locks it (LOCK_SH or LOCK_EX) as the file that the path
    // names once the lock is held. Returns 0, or a system error code; a missing
    // file without O_CREAT gives 0 with missing() true.
    uint16_t Open(const std::string& path, int flags, int lockOperation) {
        for (int attempt = 0; attempt < 1000; ++attempt) {
            // Without blocking: a FIFO in place of a log must not stall the open.
            fd_ = open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
            if (fd_ < 0) {
                if (errno == ENOENT && !(flags & O_CREAT)) {
                    missing_ = true;
                    return 0;
                }
                return errno == ENXIO ? kNotRegularFile : ErrorFromErrno(errno);
            }
            struct stat opened;
            if (fstat(fd_, &opened) != 0) return ErrorFromErrno(errno);
            if (!S_ISREG(opened.st_mode)) return kNotRegularFile;
            int locked;
            do {
                locked = flock(fd_, lockOperation);
            } while (locked != 0 && errno == EINTR);
            if (locked != 0) return ErrorFromErrno(errno);
            struct stat held, named;
            if (fstat(fd_, &held) != 0) return ErrorFromErrno(errno);
            if (stat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
                named.st_ino == held.st_ino) {
                size_ = static_cast<uint64_t>(held.st_size);
                return 0;
            }
            close(fd_);  // replaced while we waited: take the new file
            fd_ = -1;
        }
        return 32;
    }

    int fd() const { return fd_; }
    void Release() { fd_ = -1; }  // the descriptor stays open for the caller
    bool missing() const { return missing_; }
    uint64_t size() const { return size_; }

private:
    int fd_ = -1;
    bool missing_ = false;
    uint64_t size_ = 0;
};

uint64_t ReadGeneration(const std::string& stationDir, LogId log) {
    std::string text;
    if (ReadWholeFile(GenerationPath(stationDir, log), text) != 0) return 0;
    uint64_t value = 0;
    size_t digits = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        if (++digits > 18) return 0;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return value;
}

// Called with the exclusive lock held, before the log itself changes.
uint16_t RaiseGeneration(const std::string& stationDir, LogId log, bool durable = true) {
    std::string text = std::to_string(ReadGeneration(stationDir, log) + 1) + "\n";
    return ReplaceNativeFile(GenerationPath(stationDir, log), text.data(), text.size(), durable);
}

uint16_t ReadAt(int fd, void* buffer, size_t size, uint64_t offset, size_t& got) {
    got = 0;
    char* bytes = static_cast<char*>(buffer);
    while (got < size) {
        ssize_t n = pread(fd, bytes + got, size - got, static_cast<off_t>(offset + got));
        if (n < 0) {
            if (errno == EINTR) continue;
            return ErrorFromErrno(errno);
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return 0;
}

}  // namespace

std::string LogFilePath(const std::string& stationDir, LogId log) {
    return stationDir + "/" + BaseName(log) + ".log";
}

namespace {

enum class Walk { whole, damaged, unsure };

// Walks the entries read into `bytes` (`got` bytes from `offset` of a file of
// `fileSize` bytes) and returns how many bytes of whole entries lie there.
// An entry shorter than its header, or running past the end of the file, is
// damaged; unless the caller holds the lock, it may also be an entry being
// appended right now, which the caller finds out under the lock.
size_t WalkEntries(const unsigned char* bytes, size_t got, size_t wanted, uint64_t offset, uint64_t fileSize,
                   uint32_t minimum, Walk& walk) {
    walk = Walk::whole;
    size_t used = 0;
    while (used < got) {
        if (got - used < 2) {
            if (got == fileSize - offset) walk = Walk::unsure;  // a stray byte at the end of the file
            break;
        }
        uint32_t length = EntryLength(bytes + used);
        if (length < minimum) {
            walk = Walk::damaged;
            break;
        }
        if (offset + used + length > fileSize) {
            walk = Walk::unsure;
            break;
        }
        if (used + length > got) {
            if (got < wanted) walk = Walk::unsure;  // the file ended early
            break;
        }
        used += length;
    }
    return used;
}

}  // namespace

LogReader::~LogReader() { Close(); }

void LogReader::Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

uint16_t LogReader::Deliver(LogId log, LogPosition& position, uint64_t fileSize, bool locked, void* buffer,
                            uint32_t size, uint32_t& bytesRead, uint32_t& bytesAvailable, bool& unsure) {
    unsure = false;
    if (fileSize > UINT32_MAX) fileSize = UINT32_MAX;  // positions are 32-bit; logs stay far below
    uint64_t offset = position.fromStart ? 0 : position.offset;
    uint64_t remaining = fileSize - offset;
    size_t wanted = remaining < size ? static_cast<size_t>(remaining) : size;
    size_t got = 0;
    if (wanted > 0 && fd_ >= 0) {
        if (uint16_t result = ReadAt(fd_, buffer, wanted, offset, got)) return result;
    }
    Walk walk;
    auto* bytes = static_cast<unsigned char*>(buffer);
    size_t used = WalkEntries(bytes, got, wanted, offset, fileSize, MinimumEntryLength(log), walk);
    if (walk == Walk::unsure && !locked) {
        unsure = true;
        return 0;
    }
    if (got > used) std::memset(bytes + used, 0, got - used);
    bytesRead = static_cast<uint32_t>(used);
    bytesAvailable = static_cast<uint32_t>(fileSize - offset - used);
    position.fromStart = false;
    position.offset = offset + used;
    position.generation = generation_;
    return walk == Walk::whole ? 0 : kLogDamaged;
}

uint16_t LogReader::Read(const std::string& stationDir, LogId log, LogPosition& position, void* buffer,
                         uint32_t size, uint32_t& bytesRead, uint32_t& bytesAvailable) {
    bytesRead = 0;
    bytesAvailable = 0;
    bool unsure = false;
    // On with an open log: a log is never changed in place except by appends
    // (a clear or rewrite puts a new file in its place and raises the
    // generation), so the file as open is read without a lock while it still
    // has its name.
    if (fd_ >= 0 && !position.fromStart && position.generation == generation_) {
        struct stat info;
        if (fstat(fd_, &info) != 0) return ErrorFromErrno(errno);
        if (info.st_nlink > 0 && position.offset <= static_cast<uint64_t>(info.st_size)) {
            uint16_t result = Deliver(log, position, static_cast<uint64_t>(info.st_size), false, buffer, size,
                                      bytesRead, bytesAvailable, unsure);
            if (!unsure) return result;
        }
    }
    // The first read of a pass, and whenever the log may have changed: under the lock.
    Close();
    LockedLog file;
    if (uint16_t result = file.Open(LogFilePath(stationDir, log), O_RDONLY, LOCK_SH)) return result;
    generation_ = ReadGeneration(stationDir, log);
    uint64_t fileSize = file.missing() ? 0 : file.size();
    if (!position.fromStart && (position.generation != generation_ || position.offset > fileSize)) {
        return kLogChanged;
    }
    fd_ = file.fd();
    uint16_t result = Deliver(log, position, fileSize, true, buffer, size, bytesRead, bytesAvailable, unsure);
    if (fd_ >= 0) {
        flock(fd_, LOCK_UN);
        file.Release();
    }
    return result;
}

uint16_t ReadLogFile(const std::string& stationDir, LogId log, LogPosition& position, void* buffer,
                     uint32_t size, uint32_t& bytesRead, uint32_t& bytesAvailable) {
    LogReader reader;
    return reader.Read(stationDir, log, position, buffer, size, bytesRead, bytesAvailable);
}

uint16_t ClearLogFile(const std::string& stationDir, LogId log) {
    return ReplaceLogFile(stationDir, log, std::string());
}

uint16_t ReplaceLogFile(const std::string& stationDir, LogId log, const std::string& contents, bool durable) {
    LockedLog file;
    std::string path = LogFilePath(stationDir, log);
    if (uint16_t result = file.Open(path, O_WRONLY | O_CREAT, LOCK_EX)) return result;
    if (uint16_t result = RaiseGeneration(stationDir, log, durable)) return result;
    return ReplaceNativeFile(path, contents.data(), contents.size(), durable);
}

uint16_t AppendLogFileEntry(const std::string& stationDir, LogId log, const void* entry, size_t length,
                            uint64_t maxBytes) {
    const auto* bytes = static_cast<const unsigned char*>(entry);
    if (length < MinimumEntryLength(log) || length > 65535 || EntryLength(bytes) != length) return 87;
    if (maxBytes != 0 && length > maxBytes) return kLogFull;
    LockedLog file;
    std::string path = LogFilePath(stationDir, log);
    if (uint16_t result = file.Open(path, O_WRONLY | O_APPEND | O_CREAT, LOCK_EX)) return result;
    uint64_t size = file.size();
    if (maxBytes == 0 || size + length <= maxBytes) {
        ssize_t n;
        do {
            n = write(file.fd(), entry, length);
        } while (n < 0 && errno == EINTR);
        if (n == static_cast<ssize_t>(length)) return 0;
        uint16_t result = n < 0 ? ErrorFromErrno(errno) : 112;
        if (ftruncate(file.fd(), static_cast<off_t>(size)) != 0) return ErrorFromErrno(errno);
        return result;
    }
    // Full: drop the oldest entries, a little more than needed, so that the
    // next appends do not each rewrite the log.
    std::string old(size, '\0');
    int reader = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (reader < 0) return ErrorFromErrno(errno);
    size_t got = 0;
    uint16_t result = ReadAt(reader, old.data(), old.size(), 0, got);
    close(reader);
    if (result) return result;
    old.resize(got);
    uint64_t keep = maxBytes - maxBytes / 8;
    if (keep < length) keep = length;
    size_t cut = 0;
    const uint32_t minimum = MinimumEntryLength(log);
    while (cut < old.size() && old.size() - cut + length > keep) {
        if (old.size() - cut < 2) {
            cut = old.size();
            break;
        }
        uint32_t entryLength = EntryLength(reinterpret_cast<const unsigned char*>(old.data()) + cut);
        if (entryLength < minimum || cut + entryLength > old.size()) {
            cut = old.size();  // damaged from here on: nothing after it can be kept
            break;
        }
        cut += entryLength;
    }
    std::string contents = old.substr(cut);
    contents.append(reinterpret_cast<const char*>(entry), length);
    if ((result = RaiseGeneration(stationDir, log))) return result;
    return ReplaceNativeFile(path, contents.data(), contents.size());
}

}  // namespace netservice

namespace {

uint16_t AppendWithinLimit(const std::string& stationDir, netservice::LogId log,
                           const std::vector<uint8_t>& entry) {
    netservice::StationSettings settings;
    if (uint16_t result = netservice::LoadStationSettings(stationDir, settings)) return result;
    uint16_t kilobytes = log == netservice::LogId::audit ? settings.maxAuditLogKB : settings.maxErrorLogKB;
    return netservice::AppendLogFileEntry(stationDir, log, entry.data(), entry.size(),
                                          static_cast<uint64_t>(kilobytes) * 1024);
}

}  // namespace

uint16_t AppendAuditEntry(const std::string& stationDir, const std::vector<uint8_t>& entry) {
    return AppendWithinLimit(stationDir, netservice::LogId::audit, entry);
}

uint16_t AppendErrorEntry(const std::string& stationDir, const std::vector<uint8_t>& entry) {
    return AppendWithinLimit(stationDir, netservice::LogId::error, entry);
}
