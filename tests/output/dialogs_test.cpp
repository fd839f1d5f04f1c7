// The file and print dialogs: names remembered, names required, the writer of
// the program's log kind, and the write error box.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "output/output.h"
#include "resources/ids.h"
#include "resources/resources.h"
#include "shell/shell.h"
#include "tests/output/environment.h"
#include "tests/output/records.h"
#include "viewer/viewer.h"

namespace fs = std::filesystem;
using namespace outputtest;

namespace {

// Runs the file dialog and the print dialog without a user, through three hooks that the fixture
// sets before each test and takes away after it. Message boxes and file dialog requests are
// recorded in the variables below, file names are answered from a prepared list, and driveDialog
// operates a dialog as soon as it opens. A test fills the view, prepares the answers, calls
// FILEPROC or RunPrintDialog, and then compares the records and the file written. The variables
// are shared by all tests here, so SetUp must empty them.
std::vector<MessageBoxRecord> boxes;
std::vector<FileDialogRequest> fileDialogs;
// The first answer belongs to the first request, the second to the second, and so on. An empty
// string is a real answer: OK pressed without a name.
std::vector<std::string> fileDialogAnswers;  // "\x01" = cancel
// Called from inside RunDialog, before that returns. It may therefore capture locals of the test
// by reference.
std::function<void(WinHandle)> driveDialog;

uint32_t RecordBox(const MessageBoxRecord& box) {
    boxes.push_back(box);
    return MessageBoxButton::Ok;
}

// The request is recorded first, so the number of requests so far minus one is the index of its
// answer. Running out of answers counts as cancel, which also ends a dialog that keeps asking
// again. A test that sets new answers midway must clear fileDialogs too, or the index carries on
// from the old count.
bool AnswerFileDialog(const FileDialogRequest& request, std::string& chosen) {
    fileDialogs.push_back(request);
    if (fileDialogs.size() > fileDialogAnswers.size() ||
        fileDialogAnswers[fileDialogs.size() - 1] == "\x01") {
        return false;
    }
    chosen = fileDialogAnswers[fileDialogs.size() - 1];
    return true;
}

void DialogOpened(WinHandle dialog, uint16_t) {
    // The hook stays set for the whole test, also when no action was given, and calling an empty
    // std::function throws.
    if (driveDialog) driveDialog(dialog);
}

// Sends the command a push button would send. The tests look at the dialog right after this call,
// so they count on the message having been handled by then.
void PressButton(WinHandle dialog, uint16_t id) {
    SendMsg(dialog, MSG_COMMAND, id, CommandSource::PushButton);
}

class OutputDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        directory_ = TestHome() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(directory_);
        // Makes the test's own directory current, so that a relative name such as port.lst ends up
        // there and is removed with it.
        fs::current_path(directory_);
        boxes.clear();
        fileDialogs.clear();
        fileDialogAnswers.clear();
        driveDialog = nullptr;
        SetMessageBoxAnswerHook(RecordBox);
        SetFileDialogHook(AnswerFileDialog);
        SetDialogOpenedHook(DialogOpened);
    }
    void TearDown() override {
        SetMessageBoxAnswerHook(nullptr);
        SetFileDialogHook(nullptr);
        SetDialogOpenedHook(nullptr);
        driveDialog = nullptr;
        // Leaves the directory before it is deleted. The guard member puts back the directory from
        // before the test only later, when the fixture is destroyed.
        fs::current_path(TestHome());
        fs::remove_all(directory_);
    }
    // Gives 1 when the dialog ended through a successful Ok and 0 when it ended through Cancel.
    MsgResult RunPrintDialog() { return RunDialog(nullptr, *FindDialogTemplate(DialogId::Print), PRINTPROC); }

    fs::path directory_;
    CurrentDirectoryGuard currentDirectory_;
    DetachedView view_;
};

TEST_F(OutputDialogs, SaveToFileWritesTheListingOfTheProgramsKind) {
    view_.Fill(AuditRecords());
    const std::string target = (directory_ / "saved.lst").string();
    fileDialogAnswers = {target};
    FILEPROC(nullptr);
    ASSERT_EQ(fileDialogs.size(), 1u);
    EXPECT_EQ(fileDialogs[0].title, "Ausgabe in Datei");
    EXPECT_EQ(fileDialogs[0].initialPath, "");
    EXPECT_EQ(ReadBytes(target), AuditListing());
    EXPECT_TRUE(boxes.empty());

    // The next dialog starts with the name chosen last.
    fileDialogAnswers = {"\x01"};
    // Starts the count again, so that the single cancel answer belongs to the next request.
    fileDialogs.clear();
    FILEPROC(nullptr);
    ASSERT_EQ(fileDialogs.size(), 1u);
    EXPECT_EQ(fileDialogs[0].initialPath, target);
}

TEST_F(OutputDialogs, CancellingTheFileDialogWritesAndShowsNothing) {
    view_.Fill(ErrorRecords());
    fileDialogAnswers = {"\x01"};
    FILEPROC(nullptr);
    EXPECT_EQ(fileDialogs.size(), 1u);
    EXPECT_TRUE(boxes.empty());
    // The directory was created for this test and must still be empty.
    EXPECT_EQ(std::distance(fs::directory_iterator(directory_), fs::directory_iterator()), 0);
}

// The empty first answer leads to one warning and a second request, which gets the real name. One
// box and two requests show that the dialog was asked again exactly once.
TEST_F(OutputDialogs, AnEmptyFileNameAsksAgain) {
    view_.Fill(ErrorRecords());
    const std::string target = (directory_ / "second.lst").string();
    fileDialogAnswers = {"", target};
    FILEPROC(nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, LoadString(242));
    EXPECT_EQ(boxes[0].title, LoadString(243));
    EXPECT_EQ(boxes[0].helpId, 125);
    EXPECT_TRUE(boxes[0].style & MessageBoxStyle::IconWarning);
    EXPECT_EQ(fileDialogs.size(), 2u);
    EXPECT_EQ(ReadBytes(target), ErrorListing());
}

TEST_F(OutputDialogs, AWriteErrorIsShownWithItsCode) {
    view_.Fill(ErrorRecords());
    // /dev/full can be opened, but writes to it fail for lack of space.
    fileDialogAnswers = {"/dev/full"};
    FILEPROC(nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Unbekannter Fehler ausgegeben");
    EXPECT_EQ(boxes[0].helpId, 117);
    EXPECT_TRUE(boxes[0].style & MessageBoxStyle::IconWarning);
    const std::string prefix = "Unerwarteter Fehler 112.  ";
    EXPECT_EQ(boxes[0].text.substr(0, prefix.size()), prefix);
    LookUpCodeText(112);
    // With an empty text the comparison below would be satisfied by the bare prefix.
    EXPECT_FALSE(errorText.empty()) << "the message files know code 112";
    EXPECT_EQ(boxes[0].text, prefix + errorText);
}

TEST_F(OutputDialogs, PrintToAPortName) {
    view_.Fill(ErrorRecords());
    driveDialog = [](WinHandle dialog) {
        SetControlText(dialog, PrintControl::PortName, "port.lst");
        PressButton(dialog, PrintControl::Ok);
    };
    EXPECT_EQ(RunPrintDialog(), 1);
    EXPECT_EQ(ReadBytes(directory_ / "port.lst"), ErrorListing());
    EXPECT_TRUE(boxes.empty());

    // The next dialog shows the name typed last.
    std::string shown;
    driveDialog = [&shown](WinHandle dialog) {
        shown = ControlText(dialog, PrintControl::PortName);
        PressButton(dialog, PrintControl::Cancel);
    };
    EXPECT_EQ(RunPrintDialog(), 0);
    EXPECT_EQ(shown, "port.lst");
}

TEST_F(OutputDialogs, PrintWithoutANameAsksForOne) {
    view_.Fill(ErrorRecords());
    bool stillOpen = false;
    driveDialog = [&stillOpen](WinHandle dialog) {
        // Set explicitly, because the dialog starts with the name typed last, possibly in an
        // earlier test.
        SetControlText(dialog, PrintControl::PortName, "");
        PressButton(dialog, PrintControl::Ok);
        // Has to be read between the two buttons: after Cancel the dialog is gone in any case.
        stillOpen = CurrentModalDialog() == dialog && IsWindowVisible(dialog);
        // After a refused Ok the dialog is still running, and RunPrintDialog returns only once
        // something closes it.
        PressButton(dialog, PrintControl::Cancel);
    };
    EXPECT_EQ(RunPrintDialog(), 0);
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, LoadString(244));
    EXPECT_EQ(boxes[0].title, LoadString(245));
    EXPECT_EQ(boxes[0].helpId, 126);
}

TEST_F(OutputDialogs, APrintErrorKeepsTheDialogOpen) {
    view_.Fill(ErrorRecords());
    bool stillOpen = false;
    driveDialog = [&stillOpen](WinHandle dialog) {
        SetControlText(dialog, PrintControl::PortName, "/dev/full");
        PressButton(dialog, PrintControl::Ok);
        stillOpen = CurrentModalDialog() == dialog && IsWindowVisible(dialog);
        PressButton(dialog, PrintControl::Cancel);
    };
    // 0 comes from the Cancel, since the failed Ok did not end the dialog.
    EXPECT_EQ(RunPrintDialog(), 0);
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Unbekannter Fehler ausgegeben");
    // 26 is the length of the expected text, with both blanks after the full stop.
    EXPECT_EQ(boxes[0].text.substr(0, 26), "Unerwarteter Fehler 112.  ");
}

}  // namespace
