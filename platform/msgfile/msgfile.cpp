#include "platform/msgfile/msgfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "platform/base/base.h"
#include "platform/base/datadirs.h"
#include "platform/msgfile/msgparse.h"


namespace {

constexpr size_t kMaxNameLength = 255;

// One message file as parsed, with its texts in each code page asked for so far.
struct LoadedFile {
    MessageTable utf8;
    std::vector<std::pair<uint16_t, std::unique_ptr<MessageTable>>> byCodePage;
};

// Files are keyed by their bare name; a file that cannot be found or read is
// not remembered, so that it is tried again on the next lookup. Tables are
// never freed while the process runs: lookups use them outside the lock.
struct Registry {
    std::mutex mutex;
    std::string directory;  // test hook; empty = default search
    std::map<std::string, std::unique_ptr<LoadedFile>, std::less<>> files;
    std::vector<std::unique_ptr<LoadedFile>> retired;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

// Reads a whole message file: 0, 2 when it does not exist, 5 when access is
// denied or it is not a regular file, 30 otherwise (too large, read error).
uint16_t ReadMessageFile(const std::string& path, std::string& content, std::string& problem) {
    switch (const uint16_t result = ReadWholeFile(path, content, &problem)) {
        case 0:
            return 0;
        case 2:
        case 3:
            return MSGFILE_FILE_NOT_FOUND;
        case 5:
            return 5;
        default:
            (void)result;
            return MSGFILE_READ_FAULT;
    }
}

// Finds, reads and parses a file. Called with the registry locked.
uint16_t LoadFile(Registry& registry, std::string_view name, LoadedFile*& loaded) {
    static const std::vector<std::string> defaults = DataDirectories();
    const std::vector<std::string> hook{registry.directory};
    const std::vector<std::string>& directories = registry.directory.empty() ? defaults : hook;
    uint16_t result = MSGFILE_FILE_NOT_FOUND;
    std::string content, problem, path, searched;
    for (const std::string& directory : directories) {
        path = directory + "/" + std::string(name);
        result = ReadMessageFile(path, content, problem);
        if (result != MSGFILE_FILE_NOT_FOUND) break;
        searched += (searched.empty() ? "" : ", ") + directory;
    }
    if (result == MSGFILE_FILE_NOT_FOUND) {
        ReportProblem("message file " + std::string(name) + " not found in " + searched);
    } else if (result) {
        ReportProblem("message file " + problem);
    }
    if (result) return result;
    auto file = std::make_unique<LoadedFile>();
    // A file that is not valid stays remembered as empty: it is not parsed again.
    const uint16_t parsed = ParseMessageFile(content, file->utf8);
    if (parsed) ReportProblem("message file " + path + ": not a valid message file");
    loaded = registry.files.emplace(std::string(name), std::move(file)).first->second.get();
    return parsed;
}

// The table of `name` in the active code page, or an error code.
uint16_t TableFor(std::string_view name, const MessageTable*& table) {
    const uint16_t codePage = ActiveCodePage();
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    LoadedFile* loaded = nullptr;
    const auto it = registry.files.find(name);
    if (it != registry.files.end()) {
        loaded = it->second.get();
    } else if (const uint16_t result = LoadFile(registry, name, loaded)) {
        return result;
    }
    if (loaded->utf8.firstPiece.empty()) return MSGFILE_BAD_FORMAT;
    for (const auto& [page, converted] : loaded->byCodePage) {
        if (page == codePage) {
            table = converted.get();
            return 0;
        }
    }
    auto converted = std::make_unique<MessageTable>(
        ConvertMessageTable(loaded->utf8, [](std::string_view text) { return Utf8ToCodePage(text); }));
    table = converted.get();
    loaded->byCodePage.emplace_back(codePage, std::move(converted));
    return 0;
}

// A bare file name: no directory part, not "." or "..".
bool IsBareName(const char* fileName) {
    if (!fileName || !*fileName) return false;
    const std::string_view name(fileName, strnlen(fileName, kMaxNameLength + 1));
    if (name.size() > kMaxNameLength || name == "." || name == "..") return false;
    return name.find_first_of("/\\") == std::string_view::npos;
}

}  // namespace

uint16_t LookUpMessageText(const char* const* insertions, uint16_t insertionCount, char* buffer,
                           size_t capacity, uint16_t number, const char* fileName, size_t* textLength) {
    if (textLength) *textLength = 0;
    if (insertionCount > 9 || (insertionCount && !insertions) || !buffer || !IsBareName(fileName)) {
        return MSGFILE_BAD_PARAMETER;
    }
    const MessageTable* table = nullptr;
    if (const uint16_t result = TableFor(fileName, table)) return result;
    const ptrdiff_t index = table->Find(number);
    if (index < 0) return MSGFILE_NOT_FOUND;
    return FillMessage(*table, index, insertions, insertionCount, buffer, capacity, textLength);
}

uint16_t ListMessageNumbers(const char* fileName, std::vector<uint16_t>& numbers) {
    numbers.clear();
    if (!IsBareName(fileName)) return MSGFILE_BAD_PARAMETER;
    const MessageTable* table = nullptr;
    if (const uint16_t result = TableFor(fileName, table)) return result;
    numbers = table->numbers;
    return 0;
}

void SetMessageFileDirectory(const std::string& path) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    if (path == registry.directory) return;
    registry.directory = path;
    for (auto& [name, file] : registry.files) registry.retired.push_back(std::move(file));
    registry.files.clear();
}
