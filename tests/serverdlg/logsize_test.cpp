// The log size dialog of both programs on a fixture domain: the field as the
// standard library converts it, the ranges, the station written to.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "apps/kinds.h"
#include "platform/window/window.h"
#include "resources/ids.h"
#include "resources/resources.h"
#include "server/server.h"
#include "services/netapi.h"
#include "shell/state.h"
#include "tests/serverdlg/domain.h"

using namespace serverdlgtest;

namespace {

// Works the log size dialog of both programs without a user. Enter stores a script and calls
// RunDialog; the hook for opened dialogs runs that script, notes whether the dialog closed itself
// and cancels it if not, so that RunDialog returns. Message boxes are answered and kept in
// sizeBoxes by a second hook. The tests then read the size back through the network calls, which
// shows what was stored and not just what was typed. The last test checks DecimalTextValue alone,
// without a dialog.
enum : uint16_t {
    ID_SIZE = LogSizeControl::Size,
    ID_OK = LogSizeControl::Ok,
    ID_CANCEL = LogSizeControl::Cancel
};

std::vector<MessageBoxRecord> sizeBoxes;
std::function<void(WinHandle)> sizeScript;
bool sizeDialogClosed = false;

uint32_t RecordSizeBox(const MessageBoxRecord& box) {
    sizeBoxes.push_back(box);
    return MessageBoxButton::Ok;
}

void RunSizeScript(WinHandle dialog, uint16_t) {
    if (sizeScript) sizeScript(dialog);
    // A dialog counts as closed unless it is still the current modal one and visible. A value out
    // of range leaves it open, and the cancel below is then what ends RunDialog.
    sizeDialogClosed = !(CurrentModalDialog() == dialog && IsWindowVisible(dialog));
    if (!sizeDialogClosed) SendMsg(dialog, MSG_COMMAND, ID_CANCEL, CommandSource::PushButton);
}

uint16_t AuditLogSize(const char* server) {
    ServerInfo info;
    EXPECT_EQ(NetServerGetInfo(server, 2, 134, info), 0);
    return info.maxAuditLogKB;
}
uint16_t ErrorLogSize(const char* station) {
    WorkstationInfo info;
    EXPECT_EQ(NetWorkstationGetInfo(station, 0, 511, info), 0);
    return info.maxErrorLogKB;
}

class LogSizeDialog : public ::testing::Test {
protected:
    void SetUp() override {
        WriteRequesterConfig(true);
        // The tests write sizes into the station files, so the domain is built anew; otherwise the
        // starting values 64 and 1024 would not hold.
        WriteFixtureDomain();
        SetMessageBoxAnswerHook(RecordSizeBox);
        SetDialogOpenedHook(RunSizeScript);
        sizeBoxes.clear();
        localComputerName = "\\\\ADMINPC";
        userName = "ADMIN";
        selectedServer = "\\\\SRV1";
    }
    void TearDown() override {
        SetMessageBoxAnswerHook(nullptr);
        SetDialogOpenedHook(nullptr);
        // The scripts hold references to variables of functions that have returned by now, so none
        // may be left for a later dialog to run.
        sizeScript = nullptr;
    }
    // Opens the program's dialog, reads the field, types `text` and presses OK.
    // Returns true when the dialog closed itself.
    bool Enter(const std::string& text, std::string* shown = nullptr) {
        // The text is captured by reference, which holds because RunDialog returns before Enter
        // does. The field is read before it is overwritten, so shown receives the value the dialog
        // started with.
        sizeScript = [&text, shown](WinHandle dialog) {
            if (shown) *shown = ControlText(dialog, ID_SIZE);
            SetControlText(dialog, ID_SIZE, text);
            SendMsg(dialog, MSG_COMMAND, ID_OK, CommandSource::PushButton);
        };
        // Starts as true, so a dialog that does not open, and so does not reach the hook, counts
        // as closed.
        sizeDialogClosed = true;
        // The template comes from kindRoutines, so a test sets the kind before it calls Enter.
        RunDialog(mainWindow, *FindDialogTemplate(kindRoutines->logSizeDialogId), LOGSIZEPROC);
        return sizeDialogClosed;
    }
};

struct SizeCase {
    const char* typed;
    int written;  // -1: refused with the range message
};

TEST_F(LogSizeDialog, TrailviewWritesTheAuditLogSizeOfTheServer) {
    kindRoutines = &kTrailviewKind;
    std::string shown;
    EXPECT_TRUE(Enter("2048", &shown));
    EXPECT_EQ(shown, "1024");
    EXPECT_EQ(AuditLogSize("\\\\SRV1"), 2048);
    EXPECT_TRUE(sizeBoxes.empty());

    // The valid range is 1 to 65535, tested at both ends and one step outside. Leading blanks and
    // tabs are skipped and reading stops at the first character that is no digit, so "  12ab"
    // gives 12, while "ab12" and the empty field give 0 and are refused.
    const SizeCase cases[] = {{"0", -1},      {"65536", -1}, {"1", 1},  {"65535", 65535}, {"-1", -1},
                              {"  12ab", 12}, {"", -1},      {"+7", 7}, {"ab12", -1},     {"\t 300", 300}};
    // Holds the last accepted size, so a refusal is also checked to have stored nothing: after
    // "65535" the refused "-1" must leave 65535.
    uint16_t current = 2048;
    for (const SizeCase& sizeCase : cases) {
        sizeBoxes.clear();
        const bool closed = Enter(sizeCase.typed);
        if (sizeCase.written < 0) {
            EXPECT_FALSE(closed) << sizeCase.typed;
            ASSERT_EQ(sizeBoxes.size(), 1u) << sizeCase.typed;
            EXPECT_EQ(sizeBoxes[0].text, LoadString(366));
            EXPECT_EQ(sizeBoxes[0].title, LoadString(247));
            EXPECT_EQ(sizeBoxes[0].helpId, 131);
            EXPECT_TRUE(sizeBoxes[0].style & MessageBoxStyle::IconWarning);
        } else {
            EXPECT_TRUE(closed) << sizeCase.typed;
            EXPECT_TRUE(sizeBoxes.empty()) << sizeCase.typed;
            current = static_cast<uint16_t>(sizeCase.written);
        }
        EXPECT_EQ(AuditLogSize("\\\\SRV1"), current) << sizeCase.typed;
    }
}

TEST_F(LogSizeDialog, FaultviewWritesTheErrorLogSizeOfTheStation) {
    kindRoutines = &kFaultviewKind;
    std::string shown;
    EXPECT_TRUE(Enter("100", &shown));
    EXPECT_EQ(shown, "64");
    EXPECT_EQ(ErrorLogSize("\\\\SRV1"), 100);

    // Here the range is 2 to 32767, so 1 is refused although the audit log takes it. 99999 is the
    // largest number the five-character field can hold.
    const SizeCase cases[] = {{"1", -1},  {"32768", -1}, {"2", 2}, {"32767", 32767},
                              {"-5", -1}, {" 40x", 40},  {"", -1}, {"99999", -1}};
    uint16_t current = 100;
    for (const SizeCase& sizeCase : cases) {
        sizeBoxes.clear();
        const bool closed = Enter(sizeCase.typed);
        if (sizeCase.written < 0) {
            EXPECT_FALSE(closed) << sizeCase.typed;
            ASSERT_EQ(sizeBoxes.size(), 1u) << sizeCase.typed;
            EXPECT_EQ(sizeBoxes[0].text, LoadString(290));
            EXPECT_EQ(sizeBoxes[0].title, LoadString(247));
            EXPECT_EQ(sizeBoxes[0].helpId, 127);
        } else {
            EXPECT_TRUE(closed) << sizeCase.typed;
            current = static_cast<uint16_t>(sizeCase.written);
        }
        EXPECT_EQ(ErrorLogSize("\\\\SRV1"), current) << sizeCase.typed;
    }
}

// This station runs no server service: as the selected server it is
// addressed as the local station, not as a server of its name.
TEST_F(LogSizeDialog, TheLocalStationIsWrittenAsTheLocalStation) {
    kindRoutines = &kFaultviewKind;
    selectedServer = localComputerName;
    std::string shown;
    EXPECT_TRUE(Enter("128", &shown));
    EXPECT_EQ(shown, "64");
    EXPECT_TRUE(sizeBoxes.empty());
    // The empty name addresses this station. The second check makes sure that the new size did not
    // go to SRV1, which keeps its 64.
    EXPECT_EQ(ErrorLogSize(""), 128);
    EXPECT_EQ(ErrorLogSize("\\\\SRV1"), 64);
}

TEST_F(LogSizeDialog, ASettingThatCannotBeReadKeepsTheDialogClosed) {
    kindRoutines = &kTrailviewKind;
    selectedServer = "\\\\WKS9";  // runs no server service
    bool drove = false;
    sizeScript = [&drove](WinHandle) { drove = true; };
    // The script does not close the dialog, so the hook would set this to false if the dialog
    // opened. It is still true at the end because the failed read is reported by a box and no
    // dialog appears.
    sizeDialogClosed = true;
    RunDialog(mainWindow, *FindDialogTemplate(DialogId::AuditLogSize), LOGSIZEPROC);
    ASSERT_EQ(sizeBoxes.size(), 1u);
    EXPECT_EQ(sizeBoxes[0].text.rfind("Unerwarteter Fehler ", 0), 0u);
    EXPECT_TRUE(sizeDialogClosed);
}

TEST_F(LogSizeDialog, ARefusedChangeIsShownAndTheDialogCloses) {
    kindRoutines = &kTrailviewKind;
    selectedServer = "\\\\SRV2";  // ADMIN is a user there, no administrator
    const uint16_t before = AuditLogSize("\\\\SRV2");
    // A change refused by the server closes the dialog, unlike a number out of range, which leaves
    // it open for another try.
    EXPECT_TRUE(Enter("500"));
    ASSERT_EQ(sizeBoxes.size(), 1u);
    EXPECT_EQ(sizeBoxes[0].text.rfind("Unerwarteter Fehler 5.  ", 0), 0u);
    EXPECT_EQ(AuditLogSize("\\\\SRV2"), before);
}

TEST_F(LogSizeDialog, TheFieldTakesFiveCharacters) {
    kindRoutines = &kFaultviewKind;
    std::string kept;
    // Types without pressing OK; RunSizeScript then cancels the dialog, so no size is written.
    sizeScript = [&kept](WinHandle dialog) {
        SetControlText(dialog, ID_SIZE, "123456");
        kept = ControlText(dialog, ID_SIZE);
    };
    RunDialog(mainWindow, *FindDialogTemplate(DialogId::ErrorLogSize), LOGSIZEPROC);
    EXPECT_EQ(kept, "12345");
}

// Numbers beyond int32_t stop at its limits instead of wrapping round, so a long entry cannot turn
// into a small valid size. A sign must stand directly before the digits: "- 42" and "+-1" give 0.
// Text without a number gives 0 as well, which lies below the lower limit of both dialogs.
TEST(DecimalTextValue, ConvertsLikeTheStandardLibrary) {
    const std::pair<const char*, int32_t> cases[] = {
        {"", 0},
        {"   ", 0},
        {"42", 42},
        {"  42", 42},
        {"\t\n42", 42},
        {"+42", 42},
        {"-42", -42},
        {"42abc", 42},
        {"4 2", 4},
        {"abc", 0},
        {"- 42", 0},
        {"+-1", 0},
        {"007", 7},
        {"99999999999", INT32_MAX},
        {"-99999999999", INT32_MIN},
    };
    for (auto [text, value] : cases) EXPECT_EQ(DecimalTextValue(text), value) << text;
}

}  // namespace
