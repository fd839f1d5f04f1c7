// Both programs started as processes on a fixture domain under the offscreen
// platform, ended by the window layer's auto-close as a user would end them:
// the settings file they leave behind.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/shell/fixture.h"

namespace {

std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<uint8_t> SettingsBytes(uint8_t mode, uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
    std::vector<uint8_t> bytes(20, 0);
    bytes[0] = mode;
    const uint32_t values[4] = {x, y, width, height};
    for (int field = 0; field < 4; ++field)
        for (int i = 0; i < 4; ++i) bytes[4 + 4 * field + i] = static_cast<uint8_t>(values[field] >> (8 * i));
    return bytes;
}

class ProgramTest : public ::testing::Test {
protected:
    FixtureDomain domain;
    std::string home = domain.dir.path + "/home";

    void SetUp() override {
        std::filesystem::create_directories(home);
        // Also the programs' runtime directory, which Qt takes only when no one else may enter.
        std::filesystem::permissions(home, std::filesystem::perms::owner_all);
    }

    // Runs a program until the auto-close ends it (or, with `environment`
    // "CORVID_TRACE=quit", until it ends itself); returns its exit status.
    int Run(const std::string& program, const std::string& arguments = "",
            const std::string& environment = "CORVID_AUTOCLOSE_MS=700", const std::string& errors = "/dev/null") {
        const std::string command = "cd '" + domain.dir.path + "' && env " + environment + " HOME='" + home +
                                    "' XDG_CONFIG_HOME='" + home + "/.config' XDG_DATA_HOME='" + home +
                                    "/.local/share' " + "XDG_RUNTIME_DIR='" + home +
                                    "' CORVID_REQUESTER_CONF='" + domain.confPath +
                                    "' QT_QPA_PLATFORM=offscreen timeout 60 '" + CORVID_BIN_DIR + "/" + program +
                                    "' " + arguments + " >/dev/null 2>'" + errors + "'";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string SettingsFile(const char* name) { return domain.productRoot + "/NWSPROG/" + name; }
};

TEST_F(ProgramTest, TrailviewLeavesItsSettingsFile) {
    domain.AddStation({"WS1", "started", "absent", {{"ADMIN", 2}}, "Hier"});
    domain.WriteRequester("WS1", "ADMIN");
    ASSERT_EQ(Run("trailview"), 0);
    const std::vector<uint8_t> bytes = FileBytes(SettingsFile("CVTRAIL.INI"));
    ASSERT_EQ(bytes.size(), 20u);
    EXPECT_EQ(bytes[0], 13);  // the default order
    EXPECT_EQ(bytes[1] | bytes[2] | bytes[3], 0);
}

TEST_F(ProgramTest, TrailviewKeepsGeometryAndAnUnknownSortCode) {
    domain.AddStation({"WS1", "started", "absent", {{"ADMIN", 2}}, "Hier"});
    domain.WriteRequester("WS1", "ADMIN");
    const std::vector<uint8_t> saved = SettingsBytes(5, 50, 60, 500, 300);
    WriteTextFile(SettingsFile("CVTRAIL.INI"), std::string(saved.begin(), saved.end()));
    ASSERT_EQ(Run("trailview"), 0);
    EXPECT_EQ(FileBytes(SettingsFile("CVTRAIL.INI")), saved);
}

// The phase trace: every phase once, in the order of a run, times that do
// not go back; "quit" ends the program once its view is painted.
TEST_F(ProgramTest, TheTraceNamesThePhasesOfARunInOrder) {
    domain.AddStation({"WS1", "started", "absent", {{"ADMIN", 2}}, "Hier"});
    domain.WriteRequester("WS1", "ADMIN");
    const std::string trace = domain.dir.path + "/trace";
    ASSERT_EQ(Run("trailview", "", "CORVID_TRACE=quit", trace), 0);
    std::ifstream in(trace);
    std::vector<std::string> phases;
    std::string word, phase;
    double seconds = 0, last = 0;
    while (in >> word) {
        if (word != "trace") continue;
        in >> phase >> seconds;
        phases.push_back(phase);
        EXPECT_GE(seconds, last) << phase;
        last = seconds;
    }
    EXPECT_EQ(phases, (std::vector<std::string>{"start", "first-block", "last-block", "sorted", "painted"}));
}

TEST_F(ProgramTest, FaultviewLeavesItsSettingsFile) {
    domain.AddStation({"WS1", "absent", "absent", {{"ADMIN", 1}}, "Hier"});
    domain.WriteRequester("WS1", "ADMIN");
    ASSERT_EQ(Run("faultview"), 0);
    const std::vector<uint8_t> bytes = FileBytes(SettingsFile("CVFAULT.INI"));
    ASSERT_EQ(bytes.size(), 20u);
    EXPECT_EQ(bytes[0], 4);
    EXPECT_FALSE(std::filesystem::exists(SettingsFile("CVTRAIL.INI")));
}

TEST_F(ProgramTest, TrailviewForANonAdministratorEndsWithoutWritingSettings) {
    domain.AddStation({"WS1", "started", "absent", {{"ADMIN", 1}}, "Hier"});
    domain.WriteRequester("WS1", "ADMIN");
    ASSERT_EQ(Run("trailview"), 0);  // the 8259 box, then the end
    EXPECT_FALSE(std::filesystem::exists(SettingsFile("CVTRAIL.INI")));
}

}  // namespace
