// Message boxes (German buttons, help that leaves the box open, the answer
// hook of the tests) and the save form of the file dialog.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <vector>

#include "windowtest.h"

namespace {

// Tests message boxes and the save dialog in two ways: a hook answers in place of the window, or a
// callback drives the real window from inside its modal loop. The hooks are capture-free
// functions, so what they receive lands in globals that are cleared before use. For a real window,
// WhenModal has to come before the blocking call, and its callback must close the window, or that
// call would not return. Texts go in as single-byte strings, with ö written as \x94, and are
// compared with Unicode text on the Qt side.
std::vector<MessageBoxRecord> g_boxes;
std::vector<uint16_t> g_helpRequests;

// Plays the user: the copy can be examined after the call, and the returned button becomes the
// result of ShowMessageBox.
uint32_t AnswerNo(const MessageBoxRecord& box) {
    g_boxes.push_back(box);
    return MessageBoxButton::No;
}
void RecordHelp(uint16_t helpId) { g_helpRequests.push_back(helpId); }

// Acts on the modal widget once it shows (boxes have no dialog-opened hook of their own).
void WhenModal(std::function<void(QWidget*)> act) {
    // The timer fires only once an event loop runs, here the one of the modal window, so the
    // action can be queued before the blocking call. It is captured by value because WhenModal has
    // returned by then.
    QTimer::singleShot(0, [act] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        act(modal);
    });
}

// The texts keep the order of findChildren, so comparing the list checks the order of the buttons
// as well as their captions.
QStringList ButtonTexts(QWidget* box) {
    QStringList texts;
    for (QPushButton* button : box->findChildren<QPushButton*>()) texts << button->text();
    return texts;
}

// Needs an exact caption and gives null without a match; callers use the result unchecked.
QPushButton* Button(QWidget* box, const QString& text) {
    for (QPushButton* button : box->findChildren<QPushButton*>()) {
        if (button->text() == text) return button;
    }
    return nullptr;
}

class MessageBoxes : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureWindowSystem();
        g_boxes.clear();
        g_helpRequests.clear();
        // Only the help hook is set for every test. The answer hook stays unset, so boxes really
        // show unless a test installs it.
        SetMessageBoxHelpHook(RecordHelp);
    }
    void TearDown() override {
        // The hook outlives the fixture; left in place, it would answer the boxes of later tests
        // before they show.
        SetMessageBoxAnswerHook(nullptr);
        SetMessageBoxHelpHook(nullptr);
    }
};

TEST_F(MessageBoxes, AnswerHookRecordsTheBoxInsteadOfShowingIt) {
    SetMessageBoxAnswerHook(AnswerNo);
    const uint32_t answer =
        ShowMessageBox(nullptr, "Soll das Protokoll wirklich gel\x94scht werden?", "Protokoll l\x94schen",
                       130, MessageBoxStyle::YesNoHelp | MessageBoxStyle::IconWarning | MessageBoxStyle::Moveable);
    EXPECT_EQ(answer, MessageBoxButton::No);
    ASSERT_EQ(g_boxes.size(), 1u);
    // The hook gets the caller's bytes unconverted, hence the same \x94 here.
    EXPECT_EQ(g_boxes[0].text, "Soll das Protokoll wirklich gel\x94scht werden?");
    EXPECT_EQ(g_boxes[0].title, "Protokoll l\x94schen");
    EXPECT_EQ(g_boxes[0].helpId, 130);
    EXPECT_EQ(g_boxes[0].style, MessageBoxStyle::YesNoHelp | MessageBoxStyle::IconWarning | MessageBoxStyle::Moveable);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(MessageBoxes, YesNoBoxHasGermanButtonsAndHelpKeepsItOpen) {
    WhenModal([](QWidget* box) {
        EXPECT_EQ(box->windowTitle(), QString::fromUtf8("Protokoll löschen"));
        EXPECT_EQ(ButtonTexts(box), (QStringList{"Ja", "Nein", "Hilfe"}));
        const auto labels = box->findChildren<QLabel*>();
        bool textShown = false;
        for (QLabel* label : labels)
            textShown = textShown || label->text() == QString::fromUtf8("Wirklich löschen?");
        EXPECT_TRUE(textShown);
        // Screen readers announce the box as an alert with its title and text.
        QAccessibleInterface* alert = QAccessible::queryAccessibleInterface(box);
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->role(), QAccessible::AlertMessage);
        EXPECT_EQ(alert->text(QAccessible::Name), QString::fromUtf8("Protokoll löschen"));
        EXPECT_EQ(alert->text(QAccessible::Description), QString::fromUtf8("Wirklich löschen?"));
        Button(box, "Hilfe")->click();
        QTest::keyClick(box, Qt::Key_F1);
        QTest::keyClick(box, Qt::Key_Escape);  // a question needs its answer
        EXPECT_TRUE(box->isVisible());
        // One entry comes from the click on Hilfe and one from F1, both with the box's help id
        // 130; Escape adds none.
        EXPECT_EQ(g_helpRequests, (std::vector<uint16_t>{130, 130}));
        // Ends the modal loop and supplies the No that ShowMessageBox returns below.
        Button(box, "Nein")->click();
    });
    EXPECT_EQ(ShowMessageBox(nullptr, "Wirklich l\x94schen?", "Protokoll l\x94schen", 130,
                             MessageBoxStyle::YesNoHelp | MessageBoxStyle::IconWarning),
              MessageBoxButton::No);
}

TEST_F(MessageBoxes, TheFirstButtonIsTheDefault) {
    WhenModal([](QWidget* box) {
        EXPECT_TRUE(Button(box, "Ja")->isDefault());
        QTest::keyClick(Button(box, "Ja"), Qt::Key_Return);
    });
    EXPECT_EQ(ShowMessageBox(nullptr, "Requester?", "Requester nicht aktiv", 129, MessageBoxStyle::YesNoHelp), MessageBoxButton::Yes);
}

TEST_F(MessageBoxes, OkBoxesEndWithOkAndHelpIdZeroHasNoHelp) {
    WhenModal([](QWidget* box) {
        EXPECT_EQ(ButtonTexts(box), (QStringList{"OK", "Hilfe"}));
        // With OK as the only answer, Escape may close the box and counts as Ok, unlike in the
        // Yes/No box.
        QTest::keyClick(box, Qt::Key_Escape);
    });
    EXPECT_EQ(ShowMessageBox(nullptr, "Fehler", "Systemfehler", 119, MessageBoxStyle::OkHelp | MessageBoxStyle::IconError), MessageBoxButton::Ok);
    WhenModal([](QWidget* box) {
        EXPECT_EQ(ButtonTexts(box), (QStringList{"OK"}));
        // With help id 0 this key must not reach RecordHelp; the empty list at the end proves it.
        QTest::keyClick(box, Qt::Key_F1);
        Button(box, "OK")->click();
    });
    EXPECT_EQ(ShowMessageBox(nullptr, "Hilfe nicht verf\x81gbar.", "Hilfe", 0, MessageBoxStyle::Ok | MessageBoxStyle::IconWarning),
              MessageBoxButton::Ok);
    EXPECT_TRUE(g_helpRequests.empty());
}

// ---- The file dialog

std::vector<FileDialogRequest> g_fileRequests;
// The path differs from the initial one in the test, so the result can only have come from here;
// true means the user accepted.
bool AnswerFile(const FileDialogRequest& request, std::string& chosen) {
    g_fileRequests.push_back(request);
    chosen = "/tmp/liste.txt";
    return true;
}

TEST(FileDialog, HookAnswersInsteadOfTheDialog) {
    EnsureWindowSystem();
    g_fileRequests.clear();
    SetFileDialogHook(AnswerFile);
    std::string chosen;
    EXPECT_TRUE(RunSaveFileDialog(nullptr, {"Ausgabe in Datei", "/tmp/alt.txt"}, chosen));
    // Removed before the checks, since a failing ASSERT leaves the test early and the next test
    // needs the real dialog.
    SetFileDialogHook(nullptr);
    EXPECT_EQ(chosen, "/tmp/liste.txt");
    ASSERT_EQ(g_fileRequests.size(), 1u);
    EXPECT_EQ(g_fileRequests[0].title, "Ausgabe in Datei");
    EXPECT_EQ(g_fileRequests[0].initialPath, "/tmp/alt.txt");
}

TEST(FileDialog, SaveFormStartsAtTheInitialPathAndReturnsTheChoice) {
    EnsureWindowSystem();
    // The literal is split after \x81 because a hex escape takes every hex digit that follows, and
    // the f of "fung" is one.
    const std::string initial = TestDirectory() +
                                "/Pr\x81"
                                "fung.txt";
    WhenModal([](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("Ausgabe in Datei"));
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
        ASSERT_EQ(dialog->selectedFiles().size(), 1);
        EXPECT_TRUE(dialog->selectedFiles()[0].endsWith(QString::fromUtf8("/Prüfung.txt")));
        // accept() is protected in QFileDialog but public in QDialog; the call is virtual, so the
        // file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();
    });
    std::string chosen;
    EXPECT_TRUE(RunSaveFileDialog(nullptr, {"Ausgabe in Datei", initial}, chosen));
    // The name went in with \x81, showed as ü in the dialog and must come back as the same byte.
    EXPECT_EQ(chosen, initial);

    WhenModal([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
    EXPECT_FALSE(RunSaveFileDialog(nullptr, {"Ausgabe in Datei", initial}, chosen));
}

}  // namespace
