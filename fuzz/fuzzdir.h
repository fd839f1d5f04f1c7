// A scratch directory for fuzz targets that need files: made once per
// process below $TMPDIR, removed when the process ends normally.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace fuzzing {

inline const std::string& ScratchDirectory() {
    // Kept on the heap so that it is still there when the exit handler runs.
    static const std::string* const path = [] {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/corvid-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) abort();
        auto* made = new std::string(pattern);
        atexit([] {
            std::error_code error;
            std::filesystem::remove_all(ScratchDirectory(), error);
        });
        return made;
    }();
    return *path;
}

inline void WriteFileBytes(const std::string& path, const void* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) abort();
    if (size && std::fwrite(data, 1, size, file) != size) abort();
    std::fclose(file);
}

}  // namespace fuzzing
