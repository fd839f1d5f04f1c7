// Base services: threads with a stack size, event semaphores, files with
// share modes, the current directory, country information, code pages and
// their double-byte tables, product paths, the hard-error switch.
// Error results are the system's unsigned 16-bit codes (2 file not found,
// 3 path not found, 5 access denied, 32 sharing violation, 112 disk full, ...).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// ---- Threads and event semaphores
using ThreadEntry = void (*)(void* argument);
// Starts a detached thread with at least `stackBytes` of stack; false when it cannot start.
bool StartThread(ThreadEntry entry, void* argument, size_t stackBytes);
// Test hook: when set and returning false, StartThread fails without starting.
using ThreadStartHook = bool (*)();
void SetThreadStartHook(ThreadStartHook hook);

struct EventSem;
EventSem* CreateEventSem();  // reset state
void PostEventSem(EventSem* event);
void WaitEventSem(EventSem* event);  // no time-out
void CloseEventSem(EventSem* event);

// ---- Code pages
uint16_t ActiveCodePage();  // from the requester configuration, 437 by default
void InitDbcsTables();      // lead-byte ranges of the active code page (932, 936, 949, 950)
bool IsDbcsLeadByte(unsigned char byte);
// Length in bytes of the character at `text` (2 for a lead byte followed by a non-zero byte).
size_t CharLength(const char* text);
std::string CodePageToUtf8(std::string_view text);
std::string Utf8ToCodePage(std::string_view text);  // characters without a code point become '?'
// The same with a named code page in place of the active one.
bool IsDbcsLeadByte(unsigned char byte, uint16_t codePage);
std::string CodePageToUtf8(std::string_view text, uint16_t codePage);
std::string Utf8ToCodePage(std::string_view text, uint16_t codePage);

// ---- Country information, queried afresh on each call
struct CountryInfo {
    int32_t dateOrder = 1;  // 0 month-day-year, 1 day-month-year, 2 year-month-day
    char dateSeparator = '.';
    char timeSeparator = ':';
    uint8_t clock = 1;  // 1 = 24-hour clock, else 12-hour
};
uint16_t QueryCountryInfo(CountryInfo& info);

// ---- Paths and files
// A system path ("\NWSPROG\CVTRAIL.INI", "D:\NWSROOT\...", "relative\name",
// "/home/...") as a path of this machine: backslashes become slashes, a drive
// letter resolves through the drive table of the requester configuration (an
// unmapped drive gives the empty text), a path starting with a backslash is
// absolute from the root, a relative one from the current directory.
std::string ResolveSystemPath(std::string_view systemPath);
uint16_t QueryCurrentDirectory(std::string& path);  // system form of this machine's directory
uint16_t SetCurrentDirectory(std::string_view path);

enum FileAccess : uint32_t { FILE_READ = 1, FILE_WRITE = 2, FILE_READWRITE = 3 };
enum FileShare : uint32_t { SHARE_DENY_NONE = 0, SHARE_DENY_WRITE = 1, SHARE_DENY_READWRITE = 2 };
enum FileOpenMode : uint32_t { OPEN_EXISTING = 1, CREATE_OR_REPLACE = 2 };
using FileHandle = intptr_t;
constexpr FileHandle kNoFile = -1;
uint16_t OpenFile(std::string_view systemPath, FileOpenMode mode, FileAccess access, FileShare share,
                  FileHandle& handle);
uint16_t ReadFile(FileHandle file, void* buffer, size_t size, size_t& bytesRead);
uint16_t WriteFile(FileHandle file, const void* buffer, size_t size, size_t& bytesWritten);
uint16_t CloseFile(FileHandle file);
// Writes a whole file through a temporary file in the same directory that
// replaces the target only when every byte was written.
uint16_t ReplaceFileContents(std::string_view systemPath, const void* data, size_t size);

// The system error code of an errno value (2, 3, 5, 19, 32, 112, 206, else 31).
uint16_t ErrorFromErrno(int errnoValue);
// A FIFO, device or directory where a file was expected (access denied).
constexpr uint16_t kNotRegularFile = 5;
// A file beyond what is ever read whole (not enough memory).
constexpr uint16_t kFileTooLarge = 8;
constexpr size_t kMaxWholeFileBytes = size_t(16) << 20;
// Reads a whole regular file of this machine (a native path, not a system
// path) of at most kMaxWholeFileBytes, without blocking on a FIFO or device.
// On failure `problem`, when given, says "<path>: <reason>".
uint16_t ReadWholeFile(const std::string& nativePath, std::string& contents, std::string* problem = nullptr);
// Writes a whole file of this machine like ReplaceFileContents (native path).
// `durable`: the data reach the disk before the rename (fsync); without it,
// a crash may leave the old or an empty file, never a half-written one's name.
// A symbolic link is kept and the file it points to replaced; a path that
// names anything but a regular file gives kNotRegularFile and stays as it is.
uint16_t ReplaceNativeFile(const std::string& nativePath, const void* data, size_t size, bool durable = true);
// The same written piece by piece: the pieces go to a temporary file in the
// target's directory, which replaces the target only when Commit finds every
// piece written; otherwise (an error, or no Commit) the temporary file goes
// and the target stays as it was. The first error is kept and reported by
// every later call.
class FileReplacement {
public:
    FileReplacement() = default;
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    ~FileReplacement();
    uint16_t Begin(const std::string& nativePath);
    uint16_t Write(const void* data, size_t size);
    uint16_t Commit(bool durable = true);

private:
    void Abandon();
    std::string target_, directory_, temporary_;
    int fd_ = -1;
    uint16_t error_ = 0;
};

// ---- Diagnostics
// Writes "<program>: <line>" to standard error, each distinct line once per
// process: the file or path and the reason, for faults a box cannot name.
void ReportProblem(std::string_view line);

// ---- Hard-error pop-ups (nothing to switch on this platform)
void SetHardErrors(bool enabled);
