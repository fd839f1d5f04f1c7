// The command dispatcher of the main window: each command's effect, menu and
// accelerator alike.
#include <gtest/gtest.h>

#include "resources/ids.h"
#include "resources/resources.h"
#include "server/server.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "tests/shell/fixture.h"
#include "tests/shell/testkind.h"
#include "viewer/viewer.h"

namespace {

std::vector<FileDialogRequest> fileDialogs;
// Returning false means the user cancelled, so the path parameter is left unset and unnamed.
bool CancelFileDialog(const FileDialogRequest& request, std::string&) {
    fileDialogs.push_back(request);
    return false;
}

class CommandTest : public ::testing::Test {
protected:
    // As a member it is built before SetUp and destroyed after TearDown, so the station files
    // exist for as long as the viewer runs.
    FixtureDomain domain;

    // The domain files, the requester configuration and the global names are in place before the
    // viewer is created. ADMIN has privilege 2 on both stations.
    void SetUp() override {
        domain.AddStation({"WS1", "started", "absent", {{"ADMIN", 2}}, "Hier"});
        domain.AddStation({"SRV1", "started", "absent", {{"ADMIN", 2}}, "Server eins"});
        domain.WriteRequester("WS1", "ADMIN");
        localComputerName = "\\\\WS1";
        userName = "ADMIN";
        selectedServer = localComputerName;
        CreateTestViewer(&kTestAuditKind);
        fileDialogs.clear();
        SetFileDialogHook(CancelFileDialog);
    }
    // The globals outlive the fixture object, so they are emptied here to keep one test's station
    // out of the next.
    void TearDown() override {
        SetFileDialogHook(nullptr);
        DestroyTestViewer();
        localComputerName.clear();
        userName.clear();
        selectedServer.clear();
    }
    // Settle lets work started by the command finish before the test looks at its effects.
    void Command(uint16_t id, uint32_t source = CommandSource::Menu) {
        SendMsg(mainWindow, MSG_COMMAND, id, source);
        Settle();
    }
    // Queues the outcome of one read with `count` records and runs it. The records of boxes and
    // dialogs are emptied afterwards, because the read itself opens the progress dialog and a test
    // should see only what its own command opens.
    void ReadEntries(uint32_t count) {
        testKind.reads.push_back({0, count, 0});
        RunOperation(OP_READ);
        shownBoxes.clear();
        openedDialogs.clear();
    }
};

TEST_F(CommandTest, ClearAnsweredNoDoesNothing) {
    ReadEntries(5);
    boxAnswer = MessageBoxButton::No;
    Command(CommandId::ClearLog);
    ASSERT_EQ(shownBoxes.size(), 1u);
    EXPECT_EQ(shownBoxes[0].text, LoadString(205));
    EXPECT_EQ(shownBoxes[0].title, LoadString(206));
    EXPECT_EQ(shownBoxes[0].helpId, 130);
    // Masked with the YesNoHelp bits, so other style bits do not matter here.
    EXPECT_EQ(shownBoxes[0].style & MessageBoxStyle::YesNoHelp, MessageBoxStyle::YesNoHelp);
    EXPECT_EQ(testKind.clears, 0);
    EXPECT_EQ(ViewStore()->Count(), 5u);
}

TEST_F(CommandTest, ClearAnsweredYesEmptiesClearsAndShowsTheEmptyForm) {
    ReadEntries(5);
    boxAnswer = MessageBoxButton::Yes;
    Command(CommandId::ClearLog);
    EXPECT_EQ(testKind.clears, 1);
    EXPECT_EQ(openedDialogs, std::vector<uint16_t>{DialogId::Progress});
    EXPECT_TRUE(readState.logEmpty);
    // An empty log still leaves one record in the store, so logEmpty, not a count of 0, tells that
    // the log is empty.
    EXPECT_EQ(ViewStore()->Count(), 1u);
}

TEST_F(CommandTest, RefreshReadsAgainFromMenuAndF5) {
    ReadEntries(5);
    testKind.reads.push_back({0, 2, 0});
    Command(CommandId::Refresh, CommandSource::Accelerator);
    // The test kind numbers its records on across reads. After 1 to 5 the next two are 7 and 6,
    // newest first, and the third read gives 8; no older value may remain in the view.
    EXPECT_EQ(ViewValues(), (std::vector<uint32_t>{7, 6}));
    testKind.reads.push_back({0, 1, 0});
    Command(CommandId::Refresh, CommandSource::Menu);
    EXPECT_EQ(ViewValues(), (std::vector<uint32_t>{8}));
}

// Three cases in order: an empty log ignores the command, a selected record opens the details, and
// a filled log without a selection shows a box.
TEST_F(CommandTest, DetailsDependOnLogAndSelection) {
    readState.logEmpty = true;
    Command(CommandId::Details);
    EXPECT_TRUE(shownBoxes.empty());
    EXPECT_TRUE(openedDialogs.empty());

    // The read must also end the logEmpty state set by hand above, or Details would go on doing
    // nothing.
    ReadEntries(3);
    RecordHeader* selected = ViewStore()->FirstWithEmphasis(EMPHASIS_SELECTED);
    ASSERT_NE(selected, nullptr);
    Command(CommandId::Details);
    EXPECT_EQ(openedDialogs, std::vector<uint16_t>{DialogId::AuditDetails});
    // The dialog receives the address of the record in the store, not of a copy.
    EXPECT_EQ(testKind.detailsParam, reinterpret_cast<MsgParam>(selected));

    ViewStore()->SetEmphasis(selected, EMPHASIS_SELECTED, false);
    openedDialogs.clear();
    Command(CommandId::Details);
    EXPECT_TRUE(openedDialogs.empty());
    ASSERT_EQ(shownBoxes.size(), 1u);
    EXPECT_EQ(shownBoxes[0].text, LoadString(213));
    EXPECT_EQ(shownBoxes[0].title, LoadString(208));
    EXPECT_EQ(shownBoxes[0].helpId, 124);
}

// The notification names no record, its second parameter being 0, so the details are those of the
// record selected by the read.
TEST_F(CommandTest, EnterOnARecordOpensItsDetails) {
    ReadEntries(3);
    SendMsg(mainWindow, MSG_CONTROL, MakeParam(50, NOTIFY_RECORD_ENTER), 0);
    Settle();
    EXPECT_EQ(openedDialogs, std::vector<uint16_t>{DialogId::AuditDetails});
}

TEST_F(CommandTest, DialogCommandsOpenTheirDialogs) {
    ReadEntries(3);
    const struct {
        uint16_t command;
        uint16_t dialog;
    } cases[] = {{CommandId::Print, DialogId::Print},
                 {CommandId::Sort, DialogId::AuditSort},
                 {CommandId::SelectServer, DialogId::ServerSelect},
                 {CommandId::MaximumLogSize, DialogId::AuditLogSize},
                 {CommandId::ProductInformation, DialogId::TrailviewAbout}};
    for (const auto& c : cases) {
        openedDialogs.clear();
        Command(c.command);
        ASSERT_FALSE(openedDialogs.empty()) << c.command;
        // Only the first dialog opened is compared, so one that follows it does not disturb the
        // check.
        EXPECT_EQ(openedDialogs.front(), c.dialog) << c.command;
    }
    // Saving goes through the file dialog hook, so it is counted in fileDialogs and not in
    // openedDialogs.
    Command(CommandId::SaveToFile);
    EXPECT_EQ(fileDialogs.size(), 1u);
}

TEST_F(CommandTest, ExitLikeCloseAndEscDoesNothing) {
    Command(CommandId::Exit, CommandSource::Accelerator);  // F3
    EXPECT_EQ(closeMessages, 1);
    Command(CommandId::Exit, CommandSource::Menu);
    EXPECT_EQ(closeMessages, 2);

    Command(CommandId::NoAction, CommandSource::Accelerator);  // Esc
    // An id without a command must be ignored just like Esc, which leaves the count at 2.
    Command(99);
    EXPECT_EQ(closeMessages, 2);
    EXPECT_TRUE(shownBoxes.empty());
    EXPECT_TRUE(openedDialogs.empty());
    EXPECT_TRUE(testKind.servers.empty());  // no read started
}

// This fixture never calls StartHelp, so there is no help instance behind the ids 15 to 18 of the
// help menu items.
TEST_F(CommandTest, HelpCommandsWithoutHelpDoNothing) {
    ASSERT_EQ(helpInstance, nullptr);
    for (uint16_t id : {15, 16, 17, 18}) Command(id);
    EXPECT_TRUE(shownBoxes.empty());
}

// The main window answers with the number of its keys help panel; the help tests see the same 24
// when the command is used.
TEST_F(CommandTest, KeysHelpPanelIs24) { EXPECT_EQ(SendMsg(mainWindow, MSG_KEYSHELP), 24u); }

}  // namespace
