// Dialogs from templates: controls by id, texts in the code page, check
// states set only by the program, default button and keys, limits, the
// close button, dismissal and the hook that drives an open dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <functional>
#include <thread>
#include <vector>

#include "platform/base/base.h"
#include "platform/window/winprivate.h"
#include "windowtest.h"

namespace {

// Opens modal dialogs from one template and acts on them from inside their own message loop. Run
// stores a callback in g_drive and enters RunDialog; once the dialog is open, OpenedHook takes the
// callback and lets it click, type and dismiss. Meanwhile TestDialogProc records messages in
// g_messages, offers them to g_handle and passes unanswered ones to the default procedure. Tests
// check the result and the recorded messages after the dialog has ended. The callback has to bring
// about that end, or RunDialog does not return.
const ControlTemplate kControls[] = {
    {100, CTL_STATIC, "Name", 0, 0, 0, 0},
    {101, CTL_ENTRY, "", 0, 0, 5, 0},
    {102, CTL_GROUPBOX, "Reihenfolge", 0, 1, 0, 2},
    {103, CTL_RADIO, "Ä~ltester zuerst", 0, 2, 0, 0},
    {104, CTL_RADIO, "~Neuester zuerst", 0, 3, 0, 0},
    {105, CTL_CHECKBOX, "~Gruppieren", 0, 4, 0, 0},
    {106, CTL_MULTILINE, "", CS_READONLY | CS_WRAP | CS_VSCROLL | CS_BORDER, 5, 4, 0},
    {107, CTL_TEXTFIELD, "", 0, 6, 1, 0},
    {110, CTL_PUSHBUTTON, "~OK", CS_DEFAULT, 7, 0, 0},
    {111, CTL_PUSHBUTTON, "~Abbruch", 0, 7, 0, 0},
    {112, CTL_HELPBUTTON, "~Hilfe", 0, 7, 0, 0},
};
// The count is passed beside the pointer, so it is taken from the array and follows when controls
// are added.
const DialogTemplate kDialog = {500, "Prüfen", kControls, std::size(kControls), nullptr};

struct Message {
    uint32_t msg;
    MsgParam p1, p2;
};
// Collects across all dialogs of a test, nested ones included, so a test that runs several in a
// row clears it in between.
std::vector<Message> g_messages;
std::function<void(WinHandle)> g_drive;                                      // runs once the dialog is open
std::function<MsgResult(WinHandle, uint32_t, MsgParam, MsgParam)> g_handle;  // optional answers

void OpenedHook(WinHandle dialog, uint16_t templateId) {
    if (g_drive) {
        // The callback is moved out and the global emptied before the call, so that the callback
        // or a handler can store a new one for a nested dialog. The explicit nullptr is needed
        // because a moved-from std::function has no specified content.
        auto drive = std::move(g_drive);
        g_drive = nullptr;
        drive(dialog);
    }
}

MsgResult TestDialogProc(WinHandle dialog, uint32_t msg, MsgParam p1, MsgParam p2) {
    // Recorded before the handler sees it, so messages that a test answers itself are in the list
    // too.
    if (msg != MSG_DESTROY) g_messages.push_back({msg, p1, p2});
    if (g_handle) {
        // Any nonzero answer ends the handling here. A handler that acts and then returns 0 still
        // lets the default procedure see the message.
        if (MsgResult r = g_handle(dialog, msg, p1, p2)) return r;
    }
    return DefaultDialogProc(dialog, msg, p1, p2);
}

// Returns copies in order of arrival, so the result stays usable after g_messages is cleared or
// grows.
std::vector<Message> Of(uint32_t msg) {
    std::vector<Message> found;
    for (const Message& m : g_messages)
        if (m.msg == msg) found.push_back(m);
    return found;
}

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureWindowSystem();
        g_messages.clear();
        // A dialog dismissed before it was shown leaves its callback behind, which would otherwise
        // run in the next test's dialog.
        g_drive = nullptr;
        g_handle = nullptr;
        SetDialogOpenedHook(OpenedHook);
    }
    void TearDown() override {
        SetDialogOpenedHook(nullptr);
        // Handlers can hold references to a test's locals, so none may outlive the test.
        g_handle = nullptr;
    }
    // Runs the test dialog; `drive` acts while it is open and must end it.
    MsgResult Run(std::function<void(WinHandle)> drive, MsgParam createParam = 0) {
        g_drive = std::move(drive);
        return RunDialog(nullptr, kDialog, TestDialogProc, createParam);
    }
};

TEST_F(Dialogs, ControlsAreBuiltFromTheTemplateAndAddressedById) {
    const MsgResult result = Run(
        [](WinHandle dialog) {
            EXPECT_EQ(CurrentModalDialog(), dialog);
            EXPECT_EQ(WindowId(dialog), 500);
            // The literal is split because f and e are hexadecimal digits and would be read as
            // part of the \x81 escape.
            EXPECT_EQ(WindowText(dialog),
                      "Pr\x81"
                      "fen");  // the UTF-8 template title in code page 437
            EXPECT_EQ(ControlText(dialog, 100), "Name");
            // The tilde that marks the access key is part of the text a program reads back.
            EXPECT_EQ(ControlText(dialog, 103), "\x8e~ltester zuerst");
            EXPECT_EQ(ControlText(dialog, 110), "~OK");
            EXPECT_EQ(ControlText(dialog, 102), "Reihenfolge");
            // An id the template does not contain gives null, so callers must check before they
            // use the control.
            EXPECT_EQ(DialogControl(dialog, 999), nullptr);
            WinHandle entry = DialogControl(dialog, 101);
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(ParentOf(entry), dialog);
            EXPECT_EQ(WindowId(entry), 101);
            EXPECT_TRUE(IsDefaultButton(dialog, 110));
            EXPECT_FALSE(IsDefaultButton(dialog, 111));
            EXPECT_TRUE(IsWindowVisible(dialog));
            // Row layout: the label and its field side by side, the buttons below everything.
            const WinRect label = ChildRect(dialog, 100), field = ChildRect(dialog, 101),
                          ok = ChildRect(dialog, 110), cancel = ChildRect(dialog, 111),
                          text = ChildRect(dialog, 106);
            // The added 1 allows the two edges to touch without overlapping.
            EXPECT_LT(label.x + label.width, field.x + 1);
            // The label and its field may differ in height, so their centres are compared, with
            // one field height as tolerance.
            EXPECT_LT(std::abs((label.y + label.height / 2) - (field.y + field.height / 2)), field.height);
            EXPECT_EQ(ok.y, cancel.y);
            EXPECT_LT(ok.x, cancel.x);
            EXPECT_LT(ok.y + ok.height, text.y + 1);  // bottom-left origin: buttons lowest
            EXPECT_LT(text.y + text.height, field.y + 1);
            SendMsg(dialog, MSG_COMMAND, 110, CommandSource::PushButton);
        },
        77);
    EXPECT_EQ(result, 110u);  // the default procedure dismisses with the command id
    const auto init = Of(MSG_INITDIALOG);
    ASSERT_EQ(init.size(), 1u);
    // The creation parameter given to RunDialog arrives as the second parameter of the init
    // message.
    EXPECT_EQ(init[0].p2, 77u);
    EXPECT_EQ(CurrentModalDialog(), nullptr);
}

TEST_F(Dialogs, RadioButtonsAndCheckBoxesChangeOnlyWhenTheProgramSetsThem) {
    // The procedure plays the sort dialog: 103/104 exclusive, 105 toggles; 106 is left alone.
    g_handle = [](WinHandle dialog, uint32_t msg, MsgParam p1, MsgParam) -> MsgResult {
        // Returns 0 for everything but clicks, so the default procedure still handles the rest,
        // such as the init message.
        if (msg != MSG_CONTROL || HighWord(p1) != NOTIFY_CLICKED) return 0;
        const uint16_t id = LowWord(p1);
        if (id == 103 || id == 104) {
            // Both radio buttons are set on each click, since the controls do not exclude each
            // other by themselves.
            SetControlChecked(dialog, 103, id == 103);
            SetControlChecked(dialog, 104, id == 104);
        }
        if (id == 105) SetControlChecked(dialog, 105, !ControlChecked(dialog, 105));
        return 1;
    };
    Run([](WinHandle dialog) {
        EXPECT_FALSE(ControlChecked(dialog, 103));
        EXPECT_TRUE(ClickControl(dialog, 104));
        EXPECT_TRUE(ControlChecked(dialog, 104));
        EXPECT_FALSE(ControlChecked(dialog, 103));
        // A real mouse click on the checked radio button: still checked, still reported.
        auto onIndicator = [dialog](uint16_t id) {
            QWidget* button = DialogControl(dialog, id)->widget;
            // Clicks 8 pixels from the left edge, where the indicator is. The middle of a widget
            // stretched over its row may lie outside the part that reacts to the mouse.
            QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(8, button->height() / 2));
        };
        onIndicator(104);
        EXPECT_TRUE(ControlChecked(dialog, 104));
        onIndicator(103);
        EXPECT_TRUE(ControlChecked(dialog, 103));
        EXPECT_FALSE(ControlChecked(dialog, 104));
        // The space key on the focused check box: the procedure toggles it, twice.
        SetControlFocus(dialog, 105);
        QTest::keyClick(DialogControl(dialog, 105)->widget, Qt::Key_Space);
        EXPECT_TRUE(ControlChecked(dialog, 105));
        ClickControl(dialog, 105);
        EXPECT_FALSE(ControlChecked(dialog, 105));
        DismissDialog(dialog, 1);
    });
    const auto clicks = Of(MSG_CONTROL);
    // Two clicks on 104, one on 103 and two on 105, the first of those by the space key. The click
    // on the already checked 104 counts as well.
    ASSERT_EQ(clicks.size(), 5u);
    const uint16_t expected[] = {104, 104, 103, 105, 105};
    for (size_t i = 0; i < clicks.size(); ++i) {
        EXPECT_EQ(LowWord(clicks[i].p1), expected[i]);
        EXPECT_EQ(HighWord(clicks[i].p1), NOTIFY_CLICKED);
    }
}

TEST_F(Dialogs, ClicksTheProcedureIgnoresLeaveTheStatesAlone) {
    // No handler is set here, so the clicks reach just the default procedure, which leaves the
    // check states as they are.
    Run([](WinHandle dialog) {
        ClickControl(dialog, 103);
        ClickControl(dialog, 105);
        EXPECT_FALSE(ControlChecked(dialog, 103));
        EXPECT_FALSE(ControlChecked(dialog, 105));
        SetControlChecked(dialog, 103, true);
        SetControlChecked(dialog, 104, true);  // no automatic exclusion either
        EXPECT_TRUE(ControlChecked(dialog, 103));
        EXPECT_TRUE(ControlChecked(dialog, 104));
        DismissDialog(dialog, 3);
    });
}

TEST_F(Dialogs, EnterPressesTheDefaultButtonAndTheProgramMovesIt) {
    g_handle = [](WinHandle dialog, uint32_t msg, MsgParam p1, MsgParam) -> MsgResult {
        // Answering 1 keeps the default procedure from dismissing the dialog at the first command,
        // so several key presses can follow.
        return msg == MSG_COMMAND ? 1 : 0;  // commands are only recorded
    };
    Run([](WinHandle dialog) {
        SetControlFocus(dialog, 101);
        QWidget* entry = DialogControl(dialog, 101)->widget;
        QTest::keyClick(entry, Qt::Key_Return);
        SetDefaultButton(dialog, 111, true);
        EXPECT_TRUE(IsDefaultButton(dialog, 111));
        EXPECT_FALSE(IsDefaultButton(dialog, 110));  // one default button at a time
        // Key_Enter is the key on the numeric pad and Key_Return the one on the main block; both
        // must press the default button.
        QTest::keyClick(entry, Qt::Key_Enter);
        // A disabled default button is not pressed.
        EnableControl(dialog, 111, false);
        EXPECT_FALSE(ControlEnabled(dialog, 111));
        EXPECT_FALSE(ClickControl(dialog, 111));
        // Must send nothing: a command from here would make the count below four.
        QTest::keyClick(entry, Qt::Key_Return);
        EnableControl(dialog, 111, true);
        EXPECT_TRUE(ControlEnabled(dialog, 111));
        // Enter on a focused push button presses that button.
        SetControlFocus(dialog, 110);
        // 111 is still the default button at this point, so the 110 recorded last shows that the
        // focused button takes precedence.
        QTest::keyClick(DialogControl(dialog, 110)->widget, Qt::Key_Return);
        DismissDialog(dialog, 0);
    });
    const auto commands = Of(MSG_COMMAND);
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].p1, 110u);
    // A button pressed by key reports the same source as one that is clicked.
    EXPECT_EQ(commands[0].p2, CommandSource::PushButton);
    EXPECT_EQ(commands[1].p1, 111u);
    EXPECT_EQ(commands[2].p1, 110u);
}

TEST_F(Dialogs, EscapeCancelsAndHelpNeverCloses) {
    const MsgResult result = Run([](WinHandle dialog) {
        SetControlFocus(dialog, 101);
        QWidget* entry = DialogControl(dialog, 101)->widget;
        QTest::keyClick(entry, Qt::Key_F1);
        // The help button reports MSG_HELP with its own id and no MSG_COMMAND, which is why one
        // command is counted below.
        ClickControl(dialog, 112);
        EXPECT_TRUE(IsWindowVisible(dialog));
        QTest::keyClick(entry, Qt::Key_Escape);
    });
    EXPECT_EQ(result, 0u);  // the default procedure dismisses the cancel key with 0
    const auto help = Of(MSG_HELP);
    ASSERT_EQ(help.size(), 2u);
    EXPECT_EQ(help[0].p1, 101u);  // F1: the focused control
    EXPECT_EQ(help[1].p1, 112u);  // the help button
    const auto commands = Of(MSG_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].p1, DialogCommand::Cancel);
}

TEST_F(Dialogs, CloseButtonSendsCloseUnlessDisabled) {
    MsgResult result = Run([](WinHandle dialog) {
        DismissDialog(dialog, 9);  // only the first dismissal counts
        DismissDialog(dialog, 10);
    });
    EXPECT_EQ(result, 9u);

    // The messages of the first dialog would otherwise be counted with those of the next.
    g_messages.clear();
    // Closing the widget sends MSG_CLOSE to the procedure, and the default procedure then ends the
    // dialog with 0.
    result = Run([](WinHandle dialog) { dialog->widget->close(); });
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(Of(MSG_CLOSE).size(), 1u);

    g_messages.clear();
    g_handle = [](WinHandle dialog, uint32_t msg, MsgParam, MsgParam) -> MsgResult {
        // Done while the dialog is being initialized, so it opens without a close button. The 0
        // returned afterwards leaves the init message to the default procedure.
        if (msg == MSG_INITDIALOG) DisableSystemClose(dialog);
        return 0;
    };
    result = Run([](WinHandle dialog) {
        EXPECT_FALSE(dialog->widget->windowFlags() & Qt::WindowCloseButtonHint);
        // Even a close requested in code must be ignored: the dialog stays visible and no
        // MSG_CLOSE arrives, so it takes the dismissal with 4 to end it.
        dialog->widget->close();
        EXPECT_TRUE(IsWindowVisible(dialog));
        DismissDialog(dialog, 4);
    });
    EXPECT_EQ(result, 4u);
    EXPECT_TRUE(Of(MSG_CLOSE).empty());
}

TEST_F(Dialogs, DismissedWhileOpeningTheDialogIsNeverShown) {
    g_handle = [](WinHandle dialog, uint32_t msg, MsgParam, MsgParam) -> MsgResult {
        // The result must survive until RunDialog returns, although the dialog's loop has not
        // begun and the opened hook is not to run.
        if (msg == MSG_INITDIALOG) DismissDialog(dialog, 5);
        return 0;
    };
    bool driven = false;
    const MsgResult result = Run([&driven](WinHandle) { driven = true; });
    EXPECT_EQ(result, 5u);
    EXPECT_FALSE(driven);
    // The callback was not used and refers to the local `driven`, so it must go before this
    // function returns.
    g_drive = nullptr;
}

TEST_F(Dialogs, FieldsKeepTheirLimitsAndShowCodePageTexts) {
    Run([](WinHandle dialog) {
        SetControlText(dialog, 101, "abcdefgh");
        EXPECT_EQ(ControlText(dialog, 101), "abcde");  // template limit 5
        SetTextLimit(dialog, 101, 3);
        // Emptied before typing, as the five characters set earlier already exceed the new limit
        // of 3.
        SetControlText(dialog, 101, "");
        SetControlFocus(dialog, 101);
        // The limit holds for typed keys as well as for texts set by the program: z is dropped.
        QTest::keyClicks(DialogControl(dialog, 101)->widget, "wxyz");
        EXPECT_EQ(ControlText(dialog, 101), "wxy");
        // The last argument limits the length of the text returned and leaves the control's own
        // text alone.
        EXPECT_EQ(ControlText(dialog, 101, 2), "wx");

        SetControlText(dialog, 106,
                       "Gr\x94\xe1"
                       "e\r\nZeile 2\rZeile 3");
        auto* area = static_cast<QPlainTextEdit*>(DialogControl(dialog, 106)->widget.data());
        EXPECT_TRUE(area->isReadOnly());
        EXPECT_EQ(area->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        // One block per line: the CR LF pair counts as a single line end, and so does the lone CR.
        // Reading the text back gives a plain line feed for both.
        EXPECT_EQ(area->document()->blockCount(), 3);
        EXPECT_EQ(area->document()->firstBlock().text(), QString::fromUtf8("Größe"));
        EXPECT_EQ(ControlText(dialog, 106),
                  "Gr\x94\xe1"
                  "e\nZeile 2\nZeile 3");

        SetControlText(dialog, 107, "nur lesen");
        auto* field = static_cast<QLineEdit*>(DialogControl(dialog, 107)->widget.data());
        // Read-only by its control type, as the template gives this control no style flag.
        EXPECT_TRUE(field->isReadOnly());
        EXPECT_EQ(ControlText(dialog, 107), "nur lesen");

        SetControlText(dialog, 110, "~Weiter");
        // Qt marks the access key with an ampersand, so the tilde is converted for the widget,
        // while ControlText returns the text as it was set.
        EXPECT_EQ(static_cast<QPushButton*>(DialogControl(dialog, 110)->widget.data())->text(),
                  QStringLiteral("&Weiter"));
        EXPECT_EQ(ControlText(dialog, 110), "~Weiter");
        DismissDialog(dialog, 1);
    });
}

TEST_F(Dialogs, TextsInADoubleByteCodePageAreNeverCutInHalf) {
    WriteRequesterConfig("", 932);
    // The tables follow the code page of the configuration, so they are set up again after each
    // change of it, here and at the end of the test.
    InitDbcsTables();
    Run([](WinHandle dialog) {
        SetControlText(dialog, 107,
                       "ab\x82\xa0"
                       "c");  // a, b, hiragana a (Shift-JIS), c
        EXPECT_EQ(static_cast<QLineEdit*>(DialogControl(dialog, 107)->widget.data())->text(),
                  QString::fromUtf8("abあc"));
        EXPECT_EQ(ControlText(dialog, 107),
                  "ab\x82\xa0"
                  "c");
        // Three bytes would end between the two halves of the third character, so it is left out
        // whole; with four bytes it fits.
        EXPECT_EQ(ControlText(dialog, 107, 3), "ab");  // not "ab\x82"
        EXPECT_EQ(ControlText(dialog, 107, 4), "ab\x82\xa0");
        DismissDialog(dialog, 1);
    });
    // The code page is shared with the tests that run later, and their expected bytes are those of
    // 437.
    WriteRequesterConfig("dateorder = 1\ndateseparator = .\ntimeseparator = :\nclock = 24");
    InitDbcsTables();
    EXPECT_EQ(ActiveCodePage(), 437);
}

// A reader thread posts to the main window while a dialog runs its own loop.
std::vector<MsgParam> g_mainMessages;
// Keeps the first parameter of the one message the test posts, in order of arrival, and passes
// everything on to the default procedure.
MsgResult MainProc(WinHandle window, uint32_t msg, MsgParam p1, MsgParam p2) {
    if (msg == MSG_USER + 12) g_mainMessages.push_back(p1);
    return DefaultWindowProc(window, msg, p1, p2);
}

TEST_F(Dialogs, MessagesPostedToTheMainWindowAreDispatchedWhileADialogIsOpen) {
    g_mainMessages.clear();
    FrameSpec desc;
    desc.clientProc = MainProc;
    WinHandle client = nullptr;
    WinHandle frame = CreateFrameWindow(desc, &client);
    ShowWindow(frame, true);
    // Set by hand because Run opens its dialog without an owner, and this test needs `client` as
    // the owner that gets disabled.
    g_drive = [client](WinHandle dialog) {
        std::thread reader([client] {
            PostMsg(client, MSG_USER + 12, 1);
            PostMsg(client, MSG_USER + 12, 2);
        });
        // The window's own thread waits here, so posting must not wait for the message to be
        // handled, or neither thread would go on. The messages are dispatched once this callback
        // has returned to the dialog's loop.
        reader.join();
        EXPECT_FALSE(IsWindowEnabled(client));  // blocked by the modal dialog
        EXPECT_TRUE(IsWindowEnabled(dialog));
        // The dialog closes itself once the messages have arrived, as the progress dialog does.
        QTimer* poll = new QTimer(dialog);
        // The timer is a child of the dialog and is deleted with it, so it cannot fire on a dialog
        // that is gone.
        QObject::connect(poll, &QTimer::timeout, [dialog] {
            if (g_mainMessages.size() == 2) DismissDialog(dialog, 8);
        });
        poll->start(1);
    };
    // The result 8 comes from the timer alone, which shows that both messages arrived while the
    // dialog was still open.
    EXPECT_EQ(RunDialog(client, kDialog, TestDialogProc, 0), 8u);
    EXPECT_EQ(g_mainMessages, (std::vector<MsgParam>{1, 2}));
    EXPECT_TRUE(IsWindowEnabled(client));
    DestroyWindow(frame);
}

TEST_F(Dialogs, NestedDialogsAreDrivenInTurn) {
    // The command of the outer dialog opens an inner one, as a sort dialog opens its wait dialog.
    g_handle = [](WinHandle dialog, uint32_t msg, MsgParam p1, MsgParam) -> MsgResult {
        // The handler also receives the inner dialog's messages. That dialog has an owner, so the
        // condition picks the outer one and keeps the nesting to one level.
        if (msg == MSG_COMMAND && p1 == 111 && ParentOf(dialog) == nullptr && OwnerOf(dialog) == nullptr) {
            // The outer dialog is dismissed before the inner one opens, so its result 111 has to
            // last through the whole inner loop.
            DismissDialog(dialog, 111);
            // The hook emptied g_drive when the outer dialog opened, so the slot is free for the
            // callback that ends the inner one.
            g_drive = [dialog](WinHandle inner) {
                EXPECT_EQ(CurrentModalDialog(), inner);
                EXPECT_EQ(OwnerOf(inner), dialog);
                DismissDialog(inner, 2);
            };
            EXPECT_EQ(RunDialog(dialog, kDialog, TestDialogProc, 0), 2u);
            // Marks the command as handled, so the default procedure does not dismiss the outer
            // dialog a second time.
            return 1;
        }
        return 0;
    };
    EXPECT_EQ(Run([](WinHandle dialog) { ClickControl(dialog, 111); }), 111u);
    EXPECT_EQ(Of(MSG_INITDIALOG).size(), 2u);
}

// A status line rewritten faster than the screen shows it: the control's text
// follows every rewrite at once, the label on screen catches up with the last
// one without further help, and a rewrite after a pause shows at once.
TEST_F(Dialogs, AStatusLineRewrittenRapidlyShowsItsLastText) {
    bool caughtUp = false;
    Run([&caughtUp](WinHandle dialog) {
        // qobject_cast gives null if the control is not a QLabel, which the next line checks
        // before the pointer is used.
        auto* label = qobject_cast<QLabel*>(DialogControl(dialog, 100)->widget.data());
        ASSERT_NE(label, nullptr);
        ASSERT_TRUE(label->isVisible());
        // The pause lets the following rewrite count as one after a quiet time, which must reach
        // the label at once.
        QTest::qWait(50);  // longer than one repaint interval
        SetControlText(dialog, 100, "Lesen");
        EXPECT_EQ(label->text(), "Lesen");
        std::string text;
        for (unsigned count = 1; count <= 20000; ++count) {
            text = "Eintrag " + std::to_string(count) + " wird verarbeitet.";
            SetControlText(dialog, 100, text);
            // Compared at every thousandth rewrite, 20 times in all, to keep the loop fast. The
            // label may lag behind here, but the control's text may not.
            if (count % 1000 == 0) EXPECT_EQ(ControlText(dialog, 100), text);
        }
        // Runs the event loop, which the loop above never did, until the label shows the last text
        // or five seconds have passed. No further SetControlText helps it along.
        caughtUp = QTest::qWaitFor([&] { return label->text() == QString::fromStdString(text); }, 5000);
        EXPECT_EQ(ControlText(dialog, 100), text);
        DismissDialog(dialog, 1);
    });
    EXPECT_TRUE(caughtUp);
}

}  // namespace
