// The shared data directories, searched in order.
#include "platform/base/datadirs.h"

#include <filesystem>
#include <system_error>

#ifndef CORVID_INSTALL_DATA_DIR
#define CORVID_INSTALL_DATA_DIR "/usr/local/share/corvid"
#endif

std::vector<std::string> DataDirectories() {
    std::vector<std::string> directories;
    // With an error code, a failed read skips this entry instead of throwing.
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    // A program at /opt/x/bin/tool yields /opt/x/bin/../share/corvid, whatever the current
    // directory; the ".." stays unresolved.
    if (!error) directories.push_back((program.parent_path() / ".." / "share" / "corvid").string());
    directories.emplace_back(CORVID_INSTALL_DATA_DIR);
    return directories;
}
