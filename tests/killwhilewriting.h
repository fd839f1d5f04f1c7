// Kills a process with SIGKILL while it rewrites a file over and over, at
// moments spread over the writes, and checks after every kill that the file
// holds one of the versions written, whole: never a part, a mix or nothing.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace testing_support {

inline std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// `write(i)` writes version i % versions.size() of the file at `path`; it
// runs in a child process that is killed in the middle of its work.
inline void KillWhileWriting(const std::string& path, const std::vector<std::string>& versions,
                             const std::function<void(size_t)>& write) {
    ASSERT_FALSE(versions.empty());
    write(0);
    ASSERT_EQ(FileBytes(path), versions[0]);
    for (int round = 0; round < 30; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (size_t i = 1;; ++i) write(i);
        }
        // A different moment each round: from just after the start to some writes later.
        const timespec pause{0, 200'000L + round * 150'000L};
        nanosleep(&pause, nullptr);
        kill(child, SIGKILL);
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        const std::string now = FileBytes(path);
        EXPECT_NE(std::find(versions.begin(), versions.end(), now), versions.end())
            << "round " << round << ": " << now.size() << " bytes that are no version written";
    }
}

}  // namespace testing_support
