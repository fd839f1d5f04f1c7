// Files with share modes. Share modes are kept with open-file-description
// locks on bytes far beyond any data, so they hold between processes and
// between two opens in one process:
//   each opener holds shared locks on the bytes of its access (read, write)
//   and of what it denies others (read, write); a new opener conflicts when
//   someone denies an access it asks for, or holds an access it denies.
// A guard, an exclusive flock held while one opener checks and takes its
// locks, keeps two openers from passing the checks together.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "platform/base/base.h"

namespace {

constexpr off_t kShareLockBase = off_t(1) << 62;
enum ShareByte : int { kAccessRead = 1, kAccessWrite = 2, kDenyRead = 3, kDenyWrite = 4 };

int LockByte(int fd, int command, short type, int which) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = kShareLockBase + which;
    lock.l_len = 1;
    int result;
    do {
        result = fcntl(fd, command, &lock);
    } while (result != 0 && errno == EINTR);
    return result;
}

bool HeldByOthers(int fd, int which) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kShareLockBase + which;
    lock.l_len = 1;
    if (fcntl(fd, F_OFD_GETLK, &lock) != 0) return false;
    return lock.l_type != F_UNLCK;
}

// Takes the share locks of a new opener on `fd`, a descriptor of the file
// open for reading (shared locks need read access; testing for a lock does
// not). The guard is a whole-file lock of the other kind (flock), which any
// descriptor may take. 32 on a conflict.
uint16_t TakeShareLocks(int fd, FileAccess access, FileShare share) {
    int guarded;
    do {
        guarded = flock(fd, LOCK_EX);
    } while (guarded != 0 && errno == EINTR);
    if (guarded != 0) return 0;  // a file system without locks: share modes cannot be kept there
    bool wantsRead = access & FILE_READ, wantsWrite = access & FILE_WRITE;
    bool deniesRead = share == SHARE_DENY_READWRITE, deniesWrite = share != SHARE_DENY_NONE;
    bool conflict =
        (wantsRead && HeldByOthers(fd, kDenyRead)) || (wantsWrite && HeldByOthers(fd, kDenyWrite)) ||
        (deniesRead && HeldByOthers(fd, kAccessRead)) || (deniesWrite && HeldByOthers(fd, kAccessWrite));
    uint16_t result = conflict ? 32 : 0;
    if (!conflict) {
        for (auto [wanted, which] : {std::pair{wantsRead, kAccessRead}, std::pair{wantsWrite, kAccessWrite},
                                     std::pair{deniesRead, kDenyRead}, std::pair{deniesWrite, kDenyWrite}}) {
            if (wanted && LockByte(fd, F_OFD_SETLK, F_RDLCK, which) != 0 && errno != EINVAL &&
                errno != ENOLCK) {
                result = ErrorFromErrno(errno);
            }
        }
    }
    flock(fd, LOCK_UN);
    return result;
}

// Descriptors opened beside write-only handles to hold their share locks.
std::mutex g_lockDescriptorsMutex;
std::map<int, int> g_lockDescriptors;

std::string ParentDirectory(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool DirectoryExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

uint16_t WriteAll(int fd, const void* data, size_t size, size_t& written) {
    written = 0;
    const char* bytes = static_cast<const char*>(data);
    while (written < size) {
        ssize_t n = write(fd, bytes + written, size - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return ErrorFromErrno(errno);
        }
        if (n == 0) return 112;
        written += static_cast<size_t>(n);
    }
    return 0;
}

}  // namespace

uint16_t ErrorFromErrno(int errnoValue) {
    switch (errnoValue) {
        case 0:
            return 0;
        case ENOENT:
            return 2;
        case ENOTDIR:
            return 3;
        case EACCES:
        case EPERM:
        case EISDIR:
            return 5;
        case EROFS:
            return 19;
        case EBUSY:
        case EWOULDBLOCK:
            return 32;
        case ENOSPC:
        case EFBIG:
        case EDQUOT:
            return 112;
        case ENAMETOOLONG:
            return 206;
        default:
            return 31;
    }
}

uint16_t ReadWholeFile(const std::string& nativePath, std::string& contents, std::string* problem) {
    contents.clear();
    auto fail = [&](uint16_t code, const std::string& reason) {
        contents.clear();
        if (problem) *problem = nativePath + ": " + reason;
        return code;
    };
    // Without blocking: a FIFO or device in place of a file must not stall the caller.
    int fd = open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        int error = errno;
        return fail(ErrorFromErrno(error), std::strerror(error));
    }
    struct stat info;
    if (fstat(fd, &info) != 0) {
        int error = errno;
        close(fd);
        return fail(ErrorFromErrno(error), std::strerror(error));
    }
    if (!S_ISREG(info.st_mode)) {
        close(fd);
        return fail(kNotRegularFile, "not a regular file");
    }
    const std::string tooLarge = "larger than " + std::to_string(kMaxWholeFileBytes) + " bytes";
    if (static_cast<uint64_t>(info.st_size) > kMaxWholeFileBytes) {
        close(fd);
        return fail(kFileTooLarge, tooLarge);
    }
    contents.reserve(static_cast<size_t>(info.st_size));
    char buffer[16384];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            int error = errno;
            close(fd);
            return fail(ErrorFromErrno(error), std::strerror(error));
        }
        if (n == 0) break;
        if (contents.size() + static_cast<size_t>(n) > kMaxWholeFileBytes) {  // grew while read
            close(fd);
            return fail(kFileTooLarge, tooLarge);
        }
        contents.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return 0;
}

FileReplacement::~FileReplacement() { Abandon(); }

void FileReplacement::Abandon() {
    if (fd_ >= 0) {
        close(fd_);
        unlink(temporary_.c_str());
    }
    fd_ = -1;
}

namespace {

// The file a path names after its symbolic links, so that a link stays a
// link and the file it points to is replaced.
uint16_t FollowLinks(const std::string& path, std::string& target) {
    target = path;
    for (int hops = 0;; ++hops) {
        struct stat link;
        if (lstat(target.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return 0;
        if (hops == 40) return ErrorFromErrno(ELOOP);
        std::string pointsTo(static_cast<size_t>(link.st_size > 0 ? link.st_size : 4096) + 1, '\0');
        const ssize_t length = readlink(target.c_str(), pointsTo.data(), pointsTo.size());
        if (length < 0) return ErrorFromErrno(errno);
        if (static_cast<size_t>(length) >= pointsTo.size()) return 206;  // changed while read
        pointsTo.resize(static_cast<size_t>(length));
        if (pointsTo.empty()) return 3;
        target = pointsTo[0] == '/' ? pointsTo : ParentDirectory(target) + "/" + pointsTo;
    }
}

}  // namespace

uint16_t FileReplacement::Begin(const std::string& nativePath) {
    Abandon();
    error_ = 0;
    if (nativePath.empty() || nativePath.back() == '/') return error_ = 3;
    if (uint16_t result = FollowLinks(nativePath, target_)) return error_ = result;
    // Anything but a regular file (a FIFO, a device) is left alone.
    struct stat existing;
    if (stat(target_.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) return error_ = kNotRegularFile;
    directory_ = ParentDirectory(target_);
    temporary_ = directory_ + "/." + target_.substr(target_.find_last_of('/') + 1) + ".XXXXXX";
    fd_ = mkostemp(temporary_.data(), O_CLOEXEC);
    if (fd_ < 0) return error_ = errno == ENOENT ? 3 : ErrorFromErrno(errno);
    return 0;
}

uint16_t FileReplacement::Write(const void* data, size_t size) {
    if (error_ != 0) return error_;
    if (fd_ < 0) return error_ = 6;  // no file begun
    size_t written = 0;
    error_ = WriteAll(fd_, data, size, written);
    return error_;
}

uint16_t FileReplacement::Commit(bool durable) {
    if (fd_ < 0 && error_ == 0) error_ = 6;
    if (error_ != 0) {
        Abandon();
        return error_;
    }
    // The new file takes the permissions of the old one, or the usual ones.
    struct stat old;
    mode_t mode;
    if (stat(target_.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    uint16_t result = 0;
    if (fchmod(fd_, mode) != 0) result = ErrorFromErrno(errno);
    if (result == 0 && durable && fsync(fd_) != 0) result = ErrorFromErrno(errno);
    if (close(fd_) != 0 && result == 0) result = ErrorFromErrno(errno);
    fd_ = -1;
    if (result == 0 && rename(temporary_.c_str(), target_.c_str()) != 0) result = ErrorFromErrno(errno);
    if (result != 0) {
        unlink(temporary_.c_str());
        return error_ = result;
    }
    int dirFd = durable ? open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return 0;
}

uint16_t ReplaceNativeFile(const std::string& nativePath, const void* data, size_t size, bool durable) {
    FileReplacement file;
    if (uint16_t result = file.Begin(nativePath)) return result;
    file.Write(data, size);
    return file.Commit(durable);
}

uint16_t OpenFile(std::string_view systemPath, FileOpenMode mode, FileAccess access, FileShare share,
                  FileHandle& handle) {
    handle = kNoFile;
    std::string path = ResolveSystemPath(systemPath);
    if (path.empty()) return 3;
    if ((access & FILE_READWRITE) == 0 || (mode != OPEN_EXISTING && mode != CREATE_OR_REPLACE)) return 87;
    int flags = O_CLOEXEC | O_NOCTTY;
    flags |= access == FILE_READWRITE ? O_RDWR : (access == FILE_WRITE ? O_WRONLY : O_RDONLY);
    if (mode == CREATE_OR_REPLACE) {
        flags |= O_CREAT;
        if (access == FILE_READ) flags = (flags & ~O_RDONLY) | O_RDWR;  // a replaced file is emptied
    }
    // Without blocking, so that a FIFO in place of a file cannot stall the open.
    int fd = open(path.c_str(), flags | O_NONBLOCK, 0666);
    if (fd < 0) {
        int error = errno;
        if (error == ENOENT && (mode == CREATE_OR_REPLACE || !DirectoryExists(ParentDirectory(path))))
            return 3;
        return ErrorFromErrno(error);
    }
    struct stat info;
    if (fstat(fd, &info) != 0) {
        int error = errno;
        close(fd);
        return ErrorFromErrno(error);
    }
    if (S_ISDIR(info.st_mode)) {
        close(fd);
        return 5;
    }
    if (!S_ISREG(info.st_mode)) {
        // A device may take a listing; nothing but a regular file is read.
        if (access == FILE_READ) {
            close(fd);
            return kNotRegularFile;
        }
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    if (S_ISREG(info.st_mode)) {
        int lockFd = (flags & O_ACCMODE) == O_WRONLY ? open(path.c_str(), O_RDONLY | O_CLOEXEC) : fd;
        // A file this user may write but not read keeps no share modes.
        uint16_t result = lockFd >= 0 ? TakeShareLocks(lockFd, access, share) : 0;
        if (result) {
            if (lockFd != fd) close(lockFd);
            close(fd);
            return result;
        }
        if (lockFd >= 0 && lockFd != fd) {
            std::lock_guard lock(g_lockDescriptorsMutex);
            g_lockDescriptors[fd] = lockFd;
        }
        // Only now, with the share modes granted, may the old contents go.
        if (mode == CREATE_OR_REPLACE && ftruncate(fd, 0) != 0) {
            int error = errno;
            close(fd);
            return ErrorFromErrno(error);
        }
    }
    handle = fd;
    return 0;
}

uint16_t ReadFile(FileHandle file, void* buffer, size_t size, size_t& bytesRead) {
    bytesRead = 0;
    if (file < 0) return 6;
    char* bytes = static_cast<char*>(buffer);
    while (bytesRead < size) {
        ssize_t n = read(static_cast<int>(file), bytes + bytesRead, size - bytesRead);
        if (n < 0) {
            if (errno == EINTR) continue;
            return ErrorFromErrno(errno);
        }
        if (n == 0) break;
        bytesRead += static_cast<size_t>(n);
    }
    return 0;
}

uint16_t WriteFile(FileHandle file, const void* buffer, size_t size, size_t& bytesWritten) {
    bytesWritten = 0;
    if (file < 0) return 6;
    return WriteAll(static_cast<int>(file), buffer, size, bytesWritten);
}

uint16_t CloseFile(FileHandle file) {
    if (file < 0) return 6;
    {
        std::lock_guard lock(g_lockDescriptorsMutex);
        if (auto found = g_lockDescriptors.find(static_cast<int>(file)); found != g_lockDescriptors.end()) {
            close(found->second);
            g_lockDescriptors.erase(found);
        }
    }
    if (close(static_cast<int>(file)) != 0 && errno != EINTR) return ErrorFromErrno(errno);
    return 0;
}

uint16_t ReplaceFileContents(std::string_view systemPath, const void* data, size_t size) {
    std::string path = ResolveSystemPath(systemPath);
    if (path.empty()) return 3;
    return ReplaceNativeFile(path, data, size);
}

void SetHardErrors(bool) {}
