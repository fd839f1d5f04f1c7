// Targets of a listing: a regular file, replaced only by a complete listing;
// a device, written directly; a printer port of the print spooler.
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "output/listing.h"
#include "platform/base/base.h"

namespace {

constexpr uint16_t kNoError = 0;
constexpr uint16_t kFileNotFound = 2;
constexpr uint16_t kPathNotFound = 3;
constexpr uint16_t kDiskFull = 112;

// A regular file (or a name that does not exist yet). The listing goes to a
// temporary file beside it as it is made, which replaces the file only when
// every byte was written, so a failed write leaves the old file as it was.
class FileSink : public ListingSink {
public:
    explicit FileSink(std::string fileName) : fileName_(std::move(fileName)) {}
    ~FileSink() override { ReleaseGuard(); }

    // Nobody else may hold the file open: it is opened exclusively (and kept
    // open while the listing is written) exactly as if it were written directly.
    uint16_t Open() {
        const uint16_t result =
            OpenFile(fileName_, OPEN_EXISTING, FILE_READWRITE, SHARE_DENY_READWRITE, guard_);
        if (result == kFileNotFound) {
            guard_ = kNoFile;
        } else if (result != kNoError) {
            return result;
        }
        const std::string path = ResolveSystemPath(fileName_);
        return path.empty() ? kPathNotFound : replacement_.Begin(path);
    }
    void Write(std::string_view bytes) override { replacement_.Write(bytes.data(), bytes.size()); }
    uint16_t Finish() override {
        ReleaseGuard();
        return replacement_.Commit();
    }

private:
    void ReleaseGuard() {
        if (guard_ != kNoFile) CloseFile(guard_);
        guard_ = kNoFile;
    }
    std::string fileName_;
    FileHandle guard_ = kNoFile;
    FileReplacement replacement_;
};

// A device (a printer port, a terminal, ...): opened for writing with no
// sharing and written as the listing goes; every write is checked.
class DeviceSink : public ListingSink {
public:
    explicit DeviceSink(std::string fileName) : fileName_(std::move(fileName)) {}
    ~DeviceSink() override {
        if (file_ != kNoFile) CloseFile(file_);
    }
    uint16_t Open() {
        const uint16_t result =
            OpenFile(fileName_, CREATE_OR_REPLACE, FILE_READWRITE, SHARE_DENY_READWRITE, file_);
        if (result != kNoError) file_ = kNoFile;
        return result;
    }
    void Write(std::string_view bytes) override {
        while (error_ == kNoError && !bytes.empty()) {
            size_t written = 0;
            const uint16_t result = WriteFile(file_, bytes.data(), bytes.size(), written);
            if (result != kNoError) {
                error_ = result;
            } else if (written == 0) {
                error_ = kDiskFull;  // the device takes no more
            }
            bytes.remove_prefix(std::min(written, bytes.size()));
        }
    }
    uint16_t Finish() override {
        const uint16_t closeResult = CloseFile(file_);
        file_ = kNoFile;
        return error_ != kNoError ? error_ : closeResult;
    }

private:
    std::string fileName_;
    FileHandle file_ = kNoFile;
    uint16_t error_ = kNoError;
};

// True when the name exists on this machine and is not a regular file.
bool IsDevice(const std::string& fileName) {
    const std::string path = ResolveSystemPath(fileName);
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

}  // namespace

uint16_t OpenListingSink(const std::string& fileName, std::unique_ptr<ListingSink>& sink) {
    sink.reset();
    std::string queue;
    if (IsSpoolerPort(fileName, queue)) return OpenSpoolerSink(queue, sink);
    if (IsDevice(fileName)) {
        auto device = std::make_unique<DeviceSink>(fileName);
        if (uint16_t result = device->Open(); result != kNoError) return result;
        sink = std::move(device);
        return kNoError;
    }
    auto file = std::make_unique<FileSink>(fileName);
    if (uint16_t result = file->Open(); result != kNoError) return result;
    sink = std::move(file);
    return kNoError;
}
