// When a file that was read before must be read again. Its identity, size
// and modification time tell most changes; but a file changed twice within
// the file system's timestamp granularity keeps its time, so a file modified
// in the last seconds (or "in the future") is read again each time and its
// text compared.
#pragma once

#include <sys/stat.h>
#include <time.h>

struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};

    static FileStamp Of(const struct stat& info) {
        return FileStamp{info.st_dev, info.st_ino, info.st_size, info.st_mtim};
    }

    bool operator==(const FileStamp& other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
    }

    bool Settled() const {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        return modified.tv_sec + 2 < now.tv_sec;
    }
};
