// System paths of this machine and the current directory.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "platform/base/base.h"
#include "platform/base/requester.h"

namespace {

// Leading slashes of `rest` are dropped because the join adds its own: "/srv/c" with "/data" gives
// "/srv/c/data", and with nothing "/srv/c".
std::string JoinPath(const std::string& directory, std::string_view rest) {
    while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
    if (rest.empty()) return directory.empty() ? "/" : directory;
    std::string result = directory;
    if (result.empty() || result.back() != '/') result += '/';
    result += rest;
    return result;
}

bool CurrentDirectory(std::string& path, int& error) {
    std::string buffer(PATH_MAX, '\0');
    while (!getcwd(buffer.data(), buffer.size())) {
        // ERANGE means the buffer was too small, and it is doubled until a size above 1 MiB has
        // failed too; other errors end the loop at once. `path` is not touched on failure.
        if (errno != ERANGE || buffer.size() > (1u << 20)) {
            error = errno;
            return false;
        }
        buffer.resize(buffer.size() * 2);
    }
    path.assign(buffer.c_str());
    return true;
}

}  // namespace

std::string ResolveSystemPath(std::string_view systemPath) {
    std::string path(systemPath);
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    if (path.empty()) return "";
    unsigned char first = static_cast<unsigned char>(path[0]);
    if (path.size() >= 2 && path[1] == ':' &&
        ((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z'))) {
        // Clearing bit 0x20 turns 'c' (0x63) into 'C' (0x43), the form of the keys in
        // config.drives. A drive that is not listed there gives an empty result.
        char letter = static_cast<char>(first & ~0x20);
        RequesterConfig config = CurrentRequesterConfig();
        auto drive = config.drives.find(letter);
        if (drive == config.drives.end() || drive->second.empty()) return "";
        return JoinPath(drive->second, std::string_view(path).substr(2));
    }
    // Checked against the original text, since the loop above has made both kinds of slash alike:
    // "//tmp/x" remains a local path.
    if (path.size() >= 2 && path[0] == '/' && path[1] == '/' && systemPath.substr(0, 2) == "\\\\") {
        return "";  // a path on another station (\\SERVER\share) is not reachable as a file here
    }
    if (path[0] == '/') return path;
    std::string current;
    int error = 0;
    if (!CurrentDirectory(current, error)) return "";
    return JoinPath(current, path);
}

uint16_t QueryCurrentDirectory(std::string& path) {
    int error = 0;
    if (!CurrentDirectory(path, error)) {
        path.clear();
        return ErrorFromErrno(error);
    }
    return 0;
}

uint16_t SetCurrentDirectory(std::string_view path) {
    std::string target = ResolveSystemPath(path);
    // An empty target (unknown drive, other station, empty path) and a directory that does not
    // exist both answer 3.
    if (target.empty()) return 3;
    if (chdir(target.c_str()) != 0) {
        return errno == ENOENT ? 3 : ErrorFromErrno(errno);
    }
    return 0;
}
