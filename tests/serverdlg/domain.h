// A fixture domain for the server dialogs: this station ADMINPC (no server
// service) and servers on which the user ADMIN is administrator, user only,
// or unknown; the window system on the offscreen platform with a main window
// that records what is posted to it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/netservice/stationdir.h"
#include "platform/window/window.h"
#include "resources/resources.h"
#include "server/server.h"
#include "shell/state.h"

namespace serverdlgtest {

namespace fs = std::filesystem;

// Builds a small domain of files below one temporary directory and starts the window system once
// for the whole test program. DomainEnvironment::SetUp points the environment at that directory,
// writes the requester and station files, and only then creates the main window, whose messages
// RecordingClient collects in Posted. The Write functions can be called again between tests to
// return to the starting state. The process id in the directory name keeps test programs running
// at the same time apart.
inline const fs::path& TestHome() {
    static const fs::path home = fs::temp_directory_path() / ("serverdlg-test-" + std::to_string(getpid()));
    return home;
}
inline fs::path DomainDir() { return TestHome() / "domain"; }

inline void WriteText(const fs::path& path, const std::string& text) {
    // The stream is a temporary and is closed at the end of this statement, before the rename. The
    // rename replaces the old file in one step, so a reader finds either the old or the new text,
    // not half of one.
    std::ofstream(path.string() + ".new", std::ios::binary | std::ios::trunc) << text;
    fs::rename(path.string() + ".new", path);
}

inline void WriteRequesterConfig(bool started) {
    // The value of domain is the same as the last part of DomainDir(), which lies beside this
    // file; keep the two alike.
    WriteText(TestHome() / "requester.conf",
              std::string("[requester]\nstarted = ") + (started ? "yes" : "no") +
                  "\ncomputername = ADMINPC\nusername = ADMIN\ndomain = domain\n");
}

// A station of the domain; `adminPrivilege` < 0 leaves ADMIN without an entry.
inline void WriteStation(const std::string& name, bool serverStarted, int adminPrivilege,
                         const std::string& comment = "", uint16_t maxErrorLog = 64,
                         uint16_t maxAuditLog = 100) {
    netservice::StationSettings settings;
    settings.name = name;
    settings.comment = comment;
    settings.maxErrorLogKB = maxErrorLog;
    settings.maxAuditLogKB = maxAuditLog;
    settings.server = serverStarted ? netservice::ServiceState::started : netservice::ServiceState::absent;
    settings.peer = netservice::ServiceState::absent;
    if (adminPrivilege >= 0) settings.users.push_back({"ADMIN", static_cast<uint16_t>(adminPrivilege)});
    settings.users.push_back({"GUEST", 0});
    // WriteText does not create directories, so the station's own has to exist first.
    fs::create_directories(DomainDir() / name);
    WriteText(DomainDir() / name / "station.conf", netservice::StationConfText(settings));
}

inline void WriteFixtureDomain() {
    // Removes the old tree first, so log sizes changed by an earlier test do not survive.
    fs::remove_all(DomainDir());
    WriteStation("ADMINPC", false, 2);
    WriteStation("SRV1", true, 2, "Hauptserver Etage 2", 64, 1024);
    WriteStation("SRV2", true, 1);
    WriteStation("SRV3", true, -1, "Drucker");
    WriteStation("WKS9", false, 2);  // no server service: not listed
}

// Messages posted to the main window.
struct PostedMessage {
    uint32_t msg;
    MsgParam p1;
};
// The static of an inline function is one object for the whole program, however many files include
// this header. Nothing here empties it, so a test that counts messages clears it first.
inline std::vector<PostedMessage>& Posted() {
    static std::vector<PostedMessage> posted;
    return posted;
}
inline MsgResult RecordingClient(WinHandle window, uint32_t msg, MsgParam p1, MsgParam p2) {
    if (msg >= MSG_USER) {
        Posted().push_back({msg, p1});
        return 0;
    }
    return DefaultWindowProc(window, msg, p1, p2);
}

class DomainEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        fs::create_directories(TestHome());
        const std::string home = TestHome().string();
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        std::filesystem::create_directories(home + "/runtime");
        // The XDG rules ask for a runtime directory that only its owner can access.
        std::filesystem::permissions(home + "/runtime", std::filesystem::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", (home + "/runtime").c_str(), 1);
        setenv("CORVID_REQUESTER_CONF", (home + "/requester.conf").c_str(), 1);
        WriteRequesterConfig(true);
        WriteFixtureDomain();

        // Static, so the arguments stay valid after SetUp returns, should the window system keep
        // pointers to them.
        static int argc = 1;
        static char name[] = "test_serverdlg";
        static char* argv[] = {name, nullptr};
        InitWindowSystem(argc, argv);
        FrameSpec desc;
        desc.title = "";
        desc.clientProc = RecordingClient;
        desc.className = "serverdlgtest";
        frameWindow = CreateFrameWindow(desc, &mainWindow);
        taskListEntry = AddTaskListEntry(frameWindow, "");
    }
    void TearDown() override {
        DestroyWindow(frameWindow);
        frameWindow = mainWindow = nullptr;
        // With an error code the removal does not throw, so a leftover file cannot fail the run at
        // its end.
        std::error_code ignored;
        fs::remove_all(TestHome(), ignored);
    }
};

}  // namespace serverdlgtest
