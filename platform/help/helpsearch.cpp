// The help library search path.
#include "platform/help/helpsearch.h"

#include <filesystem>
#include <system_error>

#include "platform/base/base.h"
#include "platform/base/datadirs.h"
#include "platform/help/help.h"

namespace {

// Finds the file that a library name stands for. A bare name is tried in each search directory in
// turn, while other names are resolved as a system path. The directories are the default ones
// unless an override, shared by the whole process, has been set.
std::vector<std::string> overridePath;
bool overrideSet = false;

bool IsBareName(const std::string& name) {
    return !name.empty() && name.find_first_of("/\\:") == std::string::npos && name != "." && name != "..";
}

// The error_code form does not throw, so a missing or unreadable path just counts as no file.
bool IsRegularFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

}  // namespace

void SetHelpSearchPath(const std::string& colonSeparatedDirectories) {
    overridePath.clear();
    overrideSet = !colonSeparatedDirectories.empty();
    size_t start = 0;
    // Empty parts are dropped: "a::b" gives a and b. A text of colons alone still counts as set
    // and leaves no directory to search.
    while (overrideSet && start <= colonSeparatedDirectories.size()) {
        const size_t end = colonSeparatedDirectories.find(':', start);
        const std::string directory = colonSeparatedDirectories.substr(
            start, end == std::string::npos ? std::string::npos : end - start);
        if (!directory.empty()) overridePath.push_back(directory);
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

std::vector<std::string> HelpSearchDirectories() { return overrideSet ? overridePath : DataDirectories(); }

std::string LocateHelpLibrary(const std::string& library) {
    if (IsBareName(library)) {
        for (const std::string& directory : HelpSearchDirectories()) {
            const std::string candidate = (std::filesystem::path(directory) / library).string();
            // The first directory holding the file wins.
            if (IsRegularFile(candidate)) return candidate;
        }
        return {};
    }
    const std::string path = ResolveSystemPath(library);
    return !path.empty() && IsRegularFile(path) ? path : std::string();
}
