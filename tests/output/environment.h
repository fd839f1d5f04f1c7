// A private environment for the output tests: a temporary home with a
// requester configuration (German date and time conventions), the window
// system on the offscreen platform, and helpers for files.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/window/window.h"

namespace outputtest {

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The temporary home of this test program (removed at the end).
inline const std::filesystem::path& TestHome() {
    static const std::filesystem::path home = [] {
        auto path = std::filesystem::temp_directory_path() / ("output-test-" + std::to_string(getpid()));
        std::filesystem::create_directories(path / "domain");
        return path;
    }();
    return home;
}

// German conventions: day.month.year with full stops, 24-hour clock with colons.
inline void WriteRequesterConfig(int codePage) {
    // Written beside and renamed, so that a reader sees a new file at once.
    WriteBytes(TestHome() / "requester.conf.new",
               "[requester]\nstarted = yes\ncomputername = ADMINPC\nusername = ADMIN\n"
               "domain = domain\ncodepage = " +
                   std::to_string(codePage) +
                   "\n"
                   "[country]\ndateorder = 1\ndateseparator = .\ntimeseparator = :\nclock = 24\n");
    std::filesystem::rename(TestHome() / "requester.conf.new", TestHome() / "requester.conf");
}

class OutputEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        const std::string home = TestHome().string();
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        std::filesystem::create_directories(home + "/runtime");
        std::filesystem::permissions(home + "/runtime", std::filesystem::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", (home + "/runtime").c_str(), 1);
        setenv("CORVID_REQUESTER_CONF", (home + "/requester.conf").c_str(), 1);
        WriteRequesterConfig(437);
        static int argc = 1;
        static char name[] = "test_output";
        static char* argv[] = {name, nullptr};
        InitWindowSystem(argc, argv);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(TestHome(), ignored);
    }
};

// Restores the current directory when it goes out of scope.
class CurrentDirectoryGuard {
public:
    CurrentDirectoryGuard() : saved_(std::filesystem::current_path()) {}
    ~CurrentDirectoryGuard() { std::filesystem::current_path(saved_); }

private:
    std::filesystem::path saved_;
};

}  // namespace outputtest
