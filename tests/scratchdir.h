// A directory of this test process below the system's temporary directory,
// made on first use and removed when the process exits, for fixtures whose
// environment lives as long as the process.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace testing_support {

inline const std::filesystem::path& ProcessScratchDirectory() {
    // Kept on the heap so that it is still there when the exit handler runs.
    static const std::filesystem::path* const path = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvid-tests-XXXXXX").string();
        if (!mkdtemp(pattern.data())) abort();
        auto* made = new std::filesystem::path(pattern);
        atexit([] {
            std::error_code error;
            std::filesystem::remove_all(ProcessScratchDirectory(), error);
        });
        return made;
    }();
    return *path;
}

}  // namespace testing_support
