// Test helpers of the viewer shell and the server preparation: temporary
// directories, a requester configuration with a domain of stations, the
// window system, and hooks that record message boxes and dialogs.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/window/window.h"
#include "resources/ids.h"

// A fresh directory below the system's temporary directory, removed at the end.
struct TempDir {
    std::string path;
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvid-shell-XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        path = made ? made : "";
    }
    ~TempDir() {
        std::error_code error;
        if (!path.empty()) std::filesystem::remove_all(path, error);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

inline void WriteTextFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// One station of a fixture domain: its services and user entries.
struct FixtureStation {
    std::string name;               // computer name in capitals
    std::string server = "absent";  // absent, stopped, starting, started
    std::string peer = "absent";
    std::map<std::string, int> users;  // user name -> privilege 0, 1, 2
    std::string comment;
};

// A requester configuration with a domain of stations in a temporary
// directory, made current through CORVID_REQUESTER_CONF.
struct FixtureDomain {
    TempDir dir;
    std::string confPath = dir.path + "/requester.conf";
    std::string domainDir = dir.path + "/domain";
    std::string productRoot = dir.path + "/root";

    void AddStation(const FixtureStation& station) {
        std::string text = "[station]\ncomment = " + station.comment +
                           "\nmaxerrorlog = 64\nmaxauditlog = 64\n[services]\nserver = " + station.server +
                           "\npeer = " + station.peer + "\n[users]\n";
        for (const auto& [user, privilege] : station.users)
            text += user + " = " + std::to_string(privilege) + "\n";
        WriteTextFile(domainDir + "/" + station.name + "/station.conf", text);
    }

    // Writes the configuration of this station and makes it current.
    void WriteRequester(const std::string& computerName, const std::string& user, bool started = true,
                        const std::map<char, std::string>& drives = {}) {
        std::filesystem::create_directories(productRoot + "/NWSPROG");
        std::filesystem::create_directories(domainDir);
        std::string text = "[requester]\nstarted = " + std::string(started ? "yes" : "no") +
                           "\ncomputername = " + computerName + "\nusername = " + user +
                           "\nproductroot = " + productRoot + "\ndomain = " + domainDir +
                           "\ncodepage = 437\n";
        if (!drives.empty()) {
            text += "[drives]\n";
            for (const auto& [letter, directory] : drives)
                text += std::string(1, letter) + " = " + directory + "\n";
        }
        WriteTextFile(confPath, text);
        setenv("CORVID_REQUESTER_CONF", confPath.c_str(), 1);
    }
};

// The window system on the offscreen platform. The application object is the
// test program's own, so that a viewer started in the test (which ends the
// window system when it is done) leaves it for the next test.
inline void EnsureWindowSystem() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        new QApplication(argc, argv);
    }
    ASSERT_TRUE(InitWindowSystem(argc, argv));
}

// Message boxes are recorded and answered with `boxAnswer` (OK boxes with OK).
inline std::vector<MessageBoxRecord> shownBoxes;
inline uint32_t boxAnswer = MessageBoxButton::Yes;
inline uint32_t AnswerBox(const MessageBoxRecord& box) {
    shownBoxes.push_back(box);
    if (box.style & MessageBoxStyle::YesNoHelp) return boxAnswer;
    return MessageBoxButton::Ok;
}

// Modal dialogs are recorded; every dialog but the progress dialog (10140),
// which the read protocol closes itself, is dismissed at once with result 0.
inline std::vector<uint16_t> openedDialogs;
inline std::atomic<int> progressDialogsSeen{0};  // read by test reader threads
inline void RecordDialog(WinHandle dialog, uint16_t templateId) {
    openedDialogs.push_back(templateId);
    if (templateId == DialogId::Progress) ++progressDialogsSeen;
    if (templateId != DialogId::Progress) DismissDialog(dialog, 0);
}

inline void InstallRecordingHooks() {
    shownBoxes.clear();
    openedDialogs.clear();
    progressDialogsSeen = 0;
    boxAnswer = MessageBoxButton::Yes;
    SetMessageBoxAnswerHook(AnswerBox);
    SetDialogOpenedHook(RecordDialog);
}

inline void RemoveRecordingHooks() {
    SetMessageBoxAnswerHook(nullptr);
    SetDialogOpenedHook(nullptr);
}
