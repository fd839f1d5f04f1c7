// The log directory of a listing: a current directory inside the product's
// "nwsprog" directory moves to the "logs" directory beside it, so that a
// relative port or file name lands there.
#include <string>
#include <string_view>

#include "output/listing.h"
#include "platform/base/base.h"

namespace {
constexpr std::string_view kProductDirectory = "nwsprog";
constexpr std::string_view kLogDirectory = "logs";
constexpr size_t kCurrentDirectoryCapacity = 279;  // a 280-byte buffer with its terminating zero
}  // namespace

size_t FindProductDirectory(std::string_view path) {
    size_t position = 0;
    while (position < path.size()) {
        if (path.compare(position, kProductDirectory.size(), kProductDirectory) == 0) return position;
        // A double-byte character is one unit: its second byte never starts a match.
        const size_t length = IsDbcsLeadByte(static_cast<unsigned char>(path[position])) &&
                                      position + 1 < path.size() && path[position + 1] != '\0'
                                  ? 2
                                  : 1;
        position += length;
    }
    return std::string_view::npos;
}

uint16_t ApplyLogDirectoryRule() {
    std::string directory;
    if (uint16_t result = QueryCurrentDirectory(directory); result != 0) return result;
    if (directory.size() > kCurrentDirectoryCapacity) directory.resize(kCurrentDirectoryCapacity);
    const size_t match = FindProductDirectory(directory);
    if (match == std::string_view::npos) return 0;
    directory.resize(match);
    directory.append(kLogDirectory);
    SetCurrentDirectory(directory);  // a missing log directory leaves the current one
    return 0;
}
