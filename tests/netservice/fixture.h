// Test fixtures: a temporary directory that goes away, an environment that
// points the requester (and HOME and the XDG directories) into it, and a
// domain written by the domain writer.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "platform/base/base.h"
#include "platform/base/requester.h"
#include "platform/netservice/domainwriter.h"

namespace testing_support {

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvid-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Writes a text file and moves its modification time on, so that readers
// that keep a file until it changes see every write, however fast.
inline void WriteText(const std::string& path, const std::string& text) {
    { std::ofstream(path, std::ios::binary | std::ios::trunc) << text; }
    static std::atomic<long> tick{1};
    struct timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec += 10 + tick++;
    times[1] = times[0];
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

inline std::string ReadText(const std::string& path) {
    std::string text;
    ReadWholeFile(path, text);
    return text;
}

// Sets environment variables for the life of the object and restores them after.
class ScopedEnvironment {
public:
    void Set(const char* name, const std::optional<std::string>& value) {
        if (!saved_.count(name)) {
            const char* old = getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment() {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

// HOME and the XDG directories inside a temporary directory, and the
// requester configuration at `configPath` (none when empty).
class RequesterEnvironment {
public:
    explicit RequesterEnvironment(const TempDir& dir, const std::string& configPath = {}) {
        environment_.Set("HOME", dir / "home");
        environment_.Set("XDG_CONFIG_HOME", dir / "config");
        environment_.Set("XDG_DATA_HOME", dir / "data");
        environment_.Set("CORVID_REQUESTER_CONF",
                         configPath.empty() ? std::nullopt : std::optional<std::string>(configPath));
        for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) environment_.Set(name, std::nullopt);
    }
    ScopedEnvironment& environment() { return environment_; }

private:
    ScopedEnvironment environment_;
};

// A small domain (the demo layout) in its own temporary directory, used through its requester.conf.
class DomainTest : public ::testing::Test {
protected:
    static DomainOptions SmallDomain() {
        DomainOptions options;
        options.seed = 7;
        options.auditEntries = 400;
        options.errorEntries = 60;
        options.bigAuditEntries = 3000;
        options.endTime = 1700000000;
        return options;
    }
    void SetUp() override {
        std::string problem;
        ASSERT_EQ(WriteDomain(dir_.path(), SmallDomain(), problem), 0) << problem;
        environment_.emplace(dir_, dir_ / "requester.conf");
    }
    std::string Station(const std::string& name) const { return dir_ / name; }
    // Replaces a key of requester.conf's [requester] section.
    void SetRequesterKey(const std::string& key, const std::string& value) {
        std::string path = dir_ / "requester.conf";
        std::string text = ReadText(path);
        size_t at = text.find("\n" + key + " = ");
        ASSERT_NE(at, std::string::npos);
        size_t end = text.find('\n', at + 1);
        text.replace(at + 1, end - at - 1, key + " = " + value);
        WriteText(path, text);
    }

    TempDir dir_;
    std::optional<RequesterEnvironment> environment_;
};

}  // namespace testing_support
