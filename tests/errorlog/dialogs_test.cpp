// The details dialog and the sort dialog, driven through the window layer
// while they are modal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entries.h"
#include "environment.h"
#include "platform/help/help.h"
#include "resources/ids.h"
#include "resources/resources.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "viewer/viewer.h"

namespace {

using errorlogtest::onDialogOpened;

// Runs the details and sort dialogs modally over records decoded from hand-built blocks. Each test
// hands a script to its fixture's Show, which goes through Run: the dialog-opened hook calls the
// script while RunDialog is still waiting, and the script reads controls, sends messages and
// finally closes the dialog. A script that left its dialog open would keep RunDialog from
// returning, so each one ends with a closing command or MSG_CLOSE. The dialogs work on shared
// shell state, namely the detached store that DecoderRun installs, sortMode, currentComparator and
// helpInstance, so tests set the sort state before opening and check it after Run returns.
enum : uint16_t {
    DLG_DETAILS = DialogId::ErrorDetails,
    DLG_SORT = DialogId::ErrorSort,
    ID_CODE = ErrorDetailsControl::Code,
    ID_PROGRAM = ErrorDetailsControl::Program,
    ID_TIME = ErrorDetailsControl::Time,
    ID_MESSAGE = ErrorDetailsControl::Message,
    ID_DESCRIPTION = ErrorDetailsControl::Description,
    ID_HEXDATA = ErrorDetailsControl::HexData,
    ID_CLOSE = ErrorDetailsControl::Close,
    ID_NEXT = ErrorDetailsControl::Next,
    ID_PREVIOUS = ErrorDetailsControl::Previous,
    ID_HELP = ErrorDetailsControl::Help,
    ID_OLDEST = ErrorSortControl::Oldest,
    ID_NEWEST = ErrorSortControl::Newest,
    ID_GROUPED = ErrorSortControl::Grouped,
    ID_OK = ErrorSortControl::Ok,
    ID_CANCEL = ErrorSortControl::Cancel,
    ID_SORTHELP = ErrorSortControl::Help,
};

// Sent, not posted, so the dialog has handled the command by the time the next line of a script
// looks at its controls.
void Press(WinHandle dialog, uint16_t id) { SendMsg(dialog, MSG_COMMAND, id, CommandSource::PushButton); }
// The notification code travels in the same parameter as the control id, unlike Press, where the
// parameter is the id alone.
void Click(WinHandle dialog, uint16_t id) { SendMsg(dialog, MSG_CONTROL, MakeParam(id, NOTIFY_CLICKED), 0); }

// A frame window that owns the dialogs, a help instance and a decoded view.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        FrameSpec desc;
        desc.title = "Fehlerprotokoll";
        desc.clientProc = DefaultWindowProc;
        owner = CreateFrameWindow(desc, &client);
        ASSERT_NE(owner, nullptr);
        SetWindowRect(owner, WinRect{100, 100, 700, 500});
        ShowWindow(owner, true);
        HelpInstanceSpec help;
        help.table = FindHelpTable(20);
        help.windowTitle = "Hilfe";
        help.library = "CVLOGH.HLP";
        helpInstance = CreateHelpInstance(help);
        ASSERT_NE(helpInstance, nullptr);
    }
    void TearDown() override {
        // The hook's closure holds this fixture and the script of the last Run, so it is dropped
        // before the windows go and the fixture is destroyed.
        onDialogOpened = nullptr;
        DestroyHelpInstance(helpInstance);
        helpInstance = nullptr;
        DestroyWindow(owner);
    }
    // Returns the dialog's result, or 0 if the template is not found. Only the dialog with the
    // requested template id gets the script; another one opening meanwhile is just noted in
    // opened.
    MsgResult Run(uint16_t templateId, WindowProc proc, MsgParam param,
                  std::function<void(WinHandle)> script) {
        opened.clear();
        onDialogOpened = [this, templateId, script](WinHandle dialog, uint16_t id) {
            opened.push_back(id);
            if (id == templateId) script(dialog);
        };
        const DialogTemplate* dialogTemplate = FindDialogTemplate(templateId);
        // An ASSERT cannot be used in a function that returns a value, so the null case is handled
        // again in the return statement.
        EXPECT_NE(dialogTemplate, nullptr);
        return dialogTemplate ? RunDialog(client, *dialogTemplate, proc, param) : 0;
    }
    WinHandle owner = nullptr;
    WinHandle client = nullptr;
    std::vector<uint16_t> opened;
    // Constructed with the fixture, before SetUp, and destroyed after TearDown, so the records
    // outlive every dialog that points at them.
    DecoderRun run;
};

// ---- Details

class DetailsDialog : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        std::vector<uint8_t> sixteen(16), seventeen(17);
        // Bytes 0x41 to 0x51, the letters A to Q: one more than a full dump line holds.
        for (size_t i = 0; i < 17; ++i) seventeen[i] = static_cast<uint8_t>(0x41 + i);
        for (size_t i = 0; i < 16; ++i) sixteen[i] = static_cast<uint8_t>(0x30 + i);
        // The three records cover different sources of text: a message with an insertion and 16
        // data bytes, a code without strings or data, and a code that has no message text. The
        // tests rely on them staying in block order at positions 0 to 2.
        ASSERT_EQ(
            run.Decode(BuildBlock({{.time = 946684799,
                                    .program = "SERVER",
                                    .code = 2103,
                                    .strings = {"\\\\SRV1"},
                                    .data = sixteen},
                                   {.time = 0, .program = "NETWKSTA", .code = 5},
                                   {.time = 1055680496, .program = "APP", .code = 9999, .data = seventeen}}),
                       true),
            0);
    }
    // The record to show first is passed as the dialog's creation parameter; the walk with Next
    // and Previous starts from it.
    MsgResult Show(const RecordHeader* record, std::function<void(WinHandle)> script) {
        return Run(DLG_DETAILS, ERRVIEWPROC, reinterpret_cast<MsgParam>(record), script);
    }
    // Static, so the scripts can call it from lambdas that capture nothing.
    static void ExpectButtons(WinHandle dialog, bool previous, bool next, uint16_t defaultButton) {
        EXPECT_EQ(ControlEnabled(dialog, ID_PREVIOUS), previous);
        EXPECT_EQ(ControlEnabled(dialog, ID_NEXT), next);
        EXPECT_TRUE(IsDefaultButton(dialog, defaultButton)) << defaultButton;
    }
};

TEST_F(DetailsDialog, ShowsTheFieldsOfTheEntry) {
    const MsgResult result = Show(run.store.At(0), [](WinHandle dialog) {
        EXPECT_EQ(ControlText(dialog, ID_CODE), "2103");
        EXPECT_EQ(ControlText(dialog, ID_PROGRAM), "SERVER");
        // 946684799 is one second before the year 2000, counted in seconds from 1970; the format
        // follows the German conventions of the test configuration.
        EXPECT_EQ(ControlText(dialog, ID_TIME), "31.12.99 23:59:59");
        EXPECT_EQ(ControlText(dialog, ID_MESSAGE), "Der Server \\\\SRV1 wurde nicht gefunden.");
        const std::string description = ControlText(dialog, ID_DESCRIPTION);
        // Searching backwards from position 0 can only match at the very start, so this is a
        // prefix test.
        EXPECT_EQ(description.rfind(
                      "Ursache: Ein Programm hat versucht, einen Server zu erreichen, der im Netzwerk", 0),
                  0u)
            << description;
        EXPECT_EQ(description.find('\n'), std::string::npos);
        EXPECT_EQ(ControlText(dialog, ID_HEXDATA),
                  "  30 31 32 33 34 35 36 37 38 39 3A 3B 3C 3D 3E 3F        0123456789:;<=>?\n");
        Press(dialog, ID_CLOSE);
    });
    EXPECT_EQ(result, 1u);
}

TEST_F(DetailsDialog, SystemFileTextsAndNoRawData) {
    Show(run.store.At(1), [](WinHandle dialog) {
        // A time stamp of 0 appears as the first day of 1980, not of 1970.
        EXPECT_EQ(ControlText(dialog, ID_TIME), "01.01.80 00:00:00");
        EXPECT_EQ(ControlText(dialog, ID_MESSAGE), "Zugriff verweigert.");
        EXPECT_EQ(ControlText(dialog, ID_DESCRIPTION).rfind("Ursache: Sie haben nicht die Berechtigung", 0),
                  0u);
        EXPECT_EQ(ControlText(dialog, ID_HEXDATA), "");
        Press(dialog, ID_CLOSE);
    });
}

TEST_F(DetailsDialog, EntryWithoutMessageTextShowsText291AndHelpPanel132) {
    Show(run.store.At(2), [](WinHandle dialog) {
        // The text is in code page 437, where 0x81 is the u with umlaut. The escape ends before
        // the r because r is no hexadecimal digit.
        EXPECT_EQ(ControlText(dialog, ID_MESSAGE),
                  "Der Nachrichtentext f\x81r Fehler 9999 konnte nicht gefunden werden.");
        // A missing description is one blank, not an empty string.
        EXPECT_EQ(ControlText(dialog, ID_DESCRIPTION), " ");
        EXPECT_EQ(ControlText(dialog, ID_HEXDATA),
                  "  41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50        ABCDEFGHIJKLMNOP\n  51 ");
        SendMsg(dialog, MSG_HELP, ID_HELP);
        // The help panel depends on the entry shown: 132 here, but 50 for the first record, whose
        // message text exists.
        EXPECT_EQ(LastShownHelpPanel(helpInstance), 132);
        Press(dialog, ID_CLOSE);
    });
}

// The default button keeps the direction of the walk: it stays on Next in the middle after a step
// forward and on Previous after a step back. It changes sides only at an end, where the button in
// use becomes disabled.
TEST_F(DetailsDialog, NextAndPreviousWalkTheViewOrder) {
    Show(run.store.At(0), [](WinHandle dialog) {
        ExpectButtons(dialog, false, true, ID_NEXT);
        SendMsg(dialog, MSG_HELP, ID_HELP);
        EXPECT_EQ(LastShownHelpPanel(helpInstance), 50);

        Press(dialog, ID_NEXT);
        EXPECT_EQ(ControlText(dialog, ID_PROGRAM), "NETWKSTA");
        ExpectButtons(dialog, true, true, ID_NEXT);
        // Checked separately because ExpectButtons would not notice two buttons being marked as
        // default at once.
        EXPECT_FALSE(IsDefaultButton(dialog, ID_PREVIOUS));

        Press(dialog, ID_NEXT);  // onto the last record
        EXPECT_EQ(ControlText(dialog, ID_PROGRAM), "APP");
        ExpectButtons(dialog, true, false, ID_PREVIOUS);
        EXPECT_FALSE(IsDefaultButton(dialog, ID_NEXT));
        SendMsg(dialog, MSG_HELP, ID_HELP);
        EXPECT_EQ(LastShownHelpPanel(helpInstance), 132);

        Press(dialog, ID_PREVIOUS);
        EXPECT_EQ(ControlText(dialog, ID_PROGRAM), "NETWKSTA");
        ExpectButtons(dialog, true, true, ID_PREVIOUS);
        Press(dialog, ID_PREVIOUS);  // onto the first record
        EXPECT_EQ(ControlText(dialog, ID_PROGRAM), "SERVER");
        ExpectButtons(dialog, false, true, ID_NEXT);
        SendMsg(dialog, MSG_CLOSE);
    });
    // Walking changes no emphasis of the view.
    EXPECT_EQ(run.store.FirstWithEmphasis(EMPHASIS_SELECTED), nullptr);
}

// Records are sorted before the dialog opens, so Next has to follow the current order of the store
// and not the order in which the entries were decoded.
TEST_F(DetailsDialog, NextFollowsTheOrderAfterASort) {
    run.store.Sort(CompareNewest, nullptr);  // APP (2003), SERVER (1999), NETWKSTA (1970)
    Show(run.store.At(0), [](WinHandle dialog) {
        EXPECT_EQ(ControlText(dialog, ID_PROGRAM), "APP");
        Press(dialog, ID_NEXT);
        EXPECT_EQ(ControlText(dialog, ID_PROGRAM), "SERVER");
        Press(dialog, ID_NEXT);
        EXPECT_EQ(ControlText(dialog, ID_PROGRAM), "NETWKSTA");
        EXPECT_FALSE(ControlEnabled(dialog, ID_NEXT));
        Press(dialog, 2);  // any other command (Escape) closes
    });
}

TEST_F(DetailsDialog, OneRecordDisablesBothButtons) {
    DecoderRun single;  // the detached store is now this one
    // The local run is destroyed before the fixture's, and its destructor points the detached
    // store back at the fixture's records.
    ASSERT_EQ(single.Decode(BuildBlock({{.code = 5}}), true), 0);
    const MsgResult result = Show(single.store.At(0), [](WinHandle dialog) {
        EXPECT_FALSE(ControlEnabled(dialog, ID_PREVIOUS));
        EXPECT_FALSE(ControlEnabled(dialog, ID_NEXT));
        // A single record is both first and last. The rule for the last record decides, so
        // Previous is the default although it is disabled.
        EXPECT_TRUE(IsDefaultButton(dialog, ID_PREVIOUS));
        SendMsg(dialog, MSG_CLOSE);
    });
    EXPECT_EQ(result, 1u);
}

// ---- Sort

class SortDialog : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // Program names differ in case on purpose, to show that grouping ignores it. The times are
        // all different, so a list of times identifies the order of the records.
        ASSERT_EQ(run.Decode(BuildBlock({{.time = 300, .program = "server", .code = 9999},
                                         {.time = 100, .program = "NETWKSTA", .code = 9999},
                                         {.time = 200, .program = "SERVER", .code = 9999},
                                         {.time = 400, .program = "Netwksta", .code = 9999}}),
                             true),
                  0);
    }
    std::vector<uint32_t> Times() const {
        std::vector<uint32_t> times;
        for (uint32_t i = 0; i < run.store.Count(); ++i) times.push_back(run.Record(i).timeStamp);
        return times;
    }
    MsgResult Show(std::function<void(WinHandle)> script) { return Run(DLG_SORT, ERRSORTPROC, 0, script); }
};

// Modes 1 and 2 are grouped, 3 and 4 are not; 1 and 4 put the oldest first, 2 and 3 the newest.
// Values outside this range, here 7 and 0, are shown like mode 4.
TEST_F(SortDialog, ShowsEachSortMode) {
    struct Shown {
        uint8_t mode;
        bool oldest, newest, grouped;
    };
    for (const Shown& c :
         {Shown{1, true, false, true}, Shown{2, false, true, true}, Shown{3, false, true, false},
          Shown{4, true, false, false}, Shown{7, true, false, false}, Shown{0, true, false, false}}) {
        sortMode = c.mode;
        Show([&c](WinHandle dialog) {
            EXPECT_EQ(ControlChecked(dialog, ID_OLDEST), c.oldest) << int(c.mode);
            EXPECT_EQ(ControlChecked(dialog, ID_NEWEST), c.newest) << int(c.mode);
            EXPECT_EQ(ControlChecked(dialog, ID_GROUPED), c.grouped) << int(c.mode);
            Press(dialog, ID_CANCEL);
        });
    }
}

// Mode 7 looks like mode 4 in the dialog, so a cancel that wrote the controls back would turn 7
// into 4. The test would catch that even if the order of the records stayed the same.
TEST_F(SortDialog, CancelAfterChangesKeepsByteSevenAndTheOrder) {
    sortMode = 7;
    currentComparator = ErrorComparatorFor(sortMode);
    const std::vector<uint32_t> before = Times();
    const MsgResult result = Show([](WinHandle dialog) {
        Click(dialog, ID_NEWEST);
        EXPECT_TRUE(ControlChecked(dialog, ID_NEWEST));
        EXPECT_FALSE(ControlChecked(dialog, ID_OLDEST));
        Click(dialog, ID_GROUPED);
        EXPECT_TRUE(ControlChecked(dialog, ID_GROUPED));
        SendMsg(dialog, MSG_HELP, ID_SORTHELP);
        EXPECT_EQ(LastShownHelpPanel(helpInstance), 52);
        Press(dialog, ID_CANCEL);
    });
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(sortMode, 7);
    // Also shows that ErrorComparatorFor maps mode 7 to the plain oldest-first order.
    EXPECT_EQ(currentComparator, CompareOldest);
    EXPECT_EQ(Times(), before);
    EXPECT_EQ(opened, std::vector<uint16_t>{DLG_SORT});
}

TEST_F(SortDialog, ConfirmingSetsTheModeAndResortsAtOnce) {
    sortMode = 7;
    currentComparator = ErrorComparatorFor(sortMode);
    Show([](WinHandle dialog) {
        // Mode 7 opens as oldest first without grouping, so one click on each control gives newest
        // first with grouping, which is mode 2.
        Click(dialog, ID_NEWEST);
        Click(dialog, ID_GROUPED);
        Press(dialog, ID_OK);
    });
    EXPECT_EQ(sortMode, 2);
    EXPECT_EQ(currentComparator, CompareProgramNewest);
    EXPECT_EQ(Times(), (std::vector<uint32_t>{400, 100, 300, 200}));  // netwksta newest first, then server

    // The second run opens with the state the first one stored, newest and grouped, so the click
    // on the grouping box now clears it and the result is mode 4.
    Show([](WinHandle dialog) {
        Click(dialog, ID_OLDEST);
        Click(dialog, ID_OLDEST);  // a second click keeps it selected
        EXPECT_TRUE(ControlChecked(dialog, ID_OLDEST));
        Click(dialog, ID_GROUPED);  // grouping off
        Press(dialog, ID_OK);
    });
    EXPECT_EQ(sortMode, 4);
    EXPECT_EQ(currentComparator, CompareOldest);
    EXPECT_EQ(Times(), (std::vector<uint32_t>{100, 200, 300, 400}));
}

TEST_F(SortDialog, ConfirmingWithoutChangeStillResorts) {
    sortMode = 3;
    // The records are already in the store at this point, and setting the comparator alone moves
    // none of them. OK must sort even though the mode stays the same.
    currentComparator = CompareNewest;
    const MsgResult result = Show([](WinHandle dialog) { Press(dialog, ID_OK); });
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(sortMode, 3);
    EXPECT_EQ(Times(), (std::vector<uint32_t>{400, 300, 200, 100}));
}

TEST_F(SortDialog, ClosingTheWindowChangesNothing) {
    sortMode = 1;
    const std::vector<uint32_t> before = Times();
    // OK, Cancel and closing the window all return 1, so the result cannot tell them apart; only
    // the mode and the order can.
    EXPECT_EQ(Show([](WinHandle dialog) { SendMsg(dialog, MSG_CLOSE); }), 1u);
    EXPECT_EQ(sortMode, 1);
    EXPECT_EQ(Times(), before);
}

}  // namespace
