// A whole program run in this process, as a user drives it: a station of a
// fixture domain with a log written here, the viewer started on it, and a
// script of user steps run from inside its message loop.
#pragma once

#include <gtest/gtest.h>

#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/msgfile/msgfile.h"
#include "platform/netservice/backend.h"
#include "platform/netservice/logfile.h"
#include "platform/window/window.h"
#include "resources/ids.h"
#include "server/server.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "tests/shell/fixture.h"
#include "viewer/viewer.h"

namespace e2e {

using netservice::LogFilePath;
using netservice::LogId;

inline void PutU16(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}
inline void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

inline std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// An entry line of a listing: 78 blanks with each field copied in at its
// column, a later field overwriting an earlier one that runs into it.
inline std::string EntryLine(const std::vector<std::pair<size_t, std::string>>& fields) {
    std::string line(78, ' ');
    for (const auto& [column, text] : fields) {
        if (column + text.size() > line.size()) line.resize(column + text.size(), ' ');
        line.replace(column, text.size(), text);
    }
    return line + "\r\n";
}

// The user's environment in a temporary directory: home and XDG directories,
// a requester configuration of station HOST (German conventions) in a domain
// where HOST runs a started server and the user ADMIN is its administrator.
class ProgramRun : public ::testing::Test {
protected:
    TempDir dir;
    std::string productRoot = dir.path + "/root";
    std::string stationDir = dir.path + "/domain/HOST";
    std::string listingPath = dir.path + "/listing.lst";
    std::vector<MessageBoxRecord> boxes;
    std::vector<std::string> scriptFailures;

    void SetUp() override {
        ASSERT_FALSE(dir.path.empty());
        for (const char* sub : {"/home", "/config", "/data", "/runtime", "/root/NWSPROG", "/domain/HOST"})
            std::filesystem::create_directories(dir.path + sub);
        std::filesystem::permissions(dir.path + "/runtime", std::filesystem::perms::owner_all);
        setenv("HOME", (dir.path + "/home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir.path + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir.path + "/data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (dir.path + "/runtime").c_str(), 1);
        WriteTextFile(dir.path + "/requester.conf",
                      "[requester]\nstarted = yes\ncomputername = HOST\nusername = ADMIN\nproductroot = " +
                          productRoot + "\ndomain = " + dir.path +
                          "/domain\ncodepage = 437\n[country]\ndateorder = 1\n"
                          "dateseparator = .\ntimeseparator = :\nclock = 24\n");
        WriteTextFile(stationDir + "/station.conf",
                      "[station]\ncomment = Testserver\nmaxerrorlog = 64\nmaxauditlog = 64\n"
                      "[services]\nserver = started\npeer = absent\n[users]\nADMIN = 2\n");
        setenv("CORVID_REQUESTER_CONF", (dir.path + "/requester.conf").c_str(), 1);
        SetMessageFileDirectory(CORVID_DATA_DIR);
        EnsureWindowSystem();
        current = this;
        SetMessageBoxAnswerHook([](const MessageBoxRecord& box) -> uint32_t {
            current->boxes.push_back(box);
            return (box.style & MessageBoxStyle::YesNoHelp) ? MessageBoxButton::Yes : MessageBoxButton::Ok;
        });
        SetFileDialogHook([](const FileDialogRequest&, std::string& chosen) {
            chosen = current->listingPath;
            return true;
        });
    }
    void TearDown() override {
        SetMessageBoxAnswerHook(nullptr);
        SetDialogOpenedHook(nullptr);
        SetFileDialogHook(nullptr);
        EnsureWindowSystem();  // the viewer ended the window system
        ::productRoot.clear();
        localComputerName.clear();
        userName.clear();
        selectedServer.clear();
        current = nullptr;
    }

    void WriteLog(LogId log, const std::vector<uint8_t>& bytes) {
        std::ofstream out(LogFilePath(stationDir, log), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // The main window shows a finished pass of `count` records and nothing modal is open.
    static bool PassShown(uint32_t count) {
        RecordStore* store = ViewStore();
        return mainWindow && recordView && !progressDialog && !CurrentModalDialog() && store &&
               IsWindowVisible(recordView) && store->Count() == count;
    }
    std::string BoxTexts() const {
        std::string texts;
        for (const MessageBoxRecord& box : boxes) texts += "[" + box.text + "] ";
        return texts;
    }
    static void Command(uint16_t id) { SendMsg(mainWindow, MSG_COMMAND, id, CommandSource::Menu); }

    // Starts the program with no arguments and runs `steps` in order from its
    // message loop: each step waits until its condition holds, then acts.
    // Steps that do not come within 30 seconds end the program and fail.
    struct Step {
        std::function<bool()> ready;
        std::function<void()> act;
    };
    void Run(const char* programName, std::vector<Step> steps, const char* server = nullptr) {
        steps_ = std::move(steps);
        next_ = 0;
        deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        const int run = ++runNumber_;
        QTimer::singleShot(20, [] { current->Poll(); });
        // A dialog the script does not handle would keep the program waiting.
        QTimer::singleShot(35000, [run] {
            if (!current || run != runNumber_ || current->next_ >= current->steps_.size()) return;
            current->scriptFailures.push_back("stuck at step " + std::to_string(current->next_));
            current->next_ = current->steps_.size() + 1;
            while (WinHandle dialog = CurrentModalDialog()) {
                DismissDialog(dialog, 0);
                ProcessPendingMessages();
            }
            if (mainWindow) Command(CommandId::Exit);
        });
        std::string name = programName, argument = server ? server : "";
        char* argv[] = {name.data(), server ? argument.data() : nullptr, nullptr};
        EXPECT_EQ(StartViewer(server ? 2 : 1, argv), 0);
        EXPECT_EQ(next_, steps_.size()) << "the script stopped at step " << next_;
        for (const std::string& failure : scriptFailures) ADD_FAILURE() << failure;
    }

    inline static ProgramRun* current = nullptr;

private:
    void Poll() {
        if (next_ >= steps_.size()) return;
        if (std::chrono::steady_clock::now() > deadline_) {
            scriptFailures.push_back("timed out waiting for step " + std::to_string(next_));
            next_ = steps_.size() + 1;
            while (WinHandle dialog = CurrentModalDialog()) {
                DismissDialog(dialog, 0);
                ProcessPendingMessages();
            }
            if (mainWindow) Command(CommandId::Exit);
            return;
        }
        if (steps_[next_].ready()) {
            const size_t step = next_++;
            steps_[step].act();
        }
        if (next_ < steps_.size()) QTimer::singleShot(20, [] { current->Poll(); });
    }

    inline static int runNumber_ = 0;
    std::vector<Step> steps_;
    size_t next_ = 0;
    std::chrono::steady_clock::time_point deadline_;
};

}  // namespace e2e
