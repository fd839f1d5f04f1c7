// The sort dialog and the details dialog, driven through the window layer on
// the offscreen platform as a user's clicks would drive them.
#include <functional>

#include "auditfixture.h"
#include "resources/ids.h"

namespace audittest {
namespace {

// The scenario of the dialog under test; other dialogs (the sort-wait dialog)
// run on their own.
std::function<void(WinHandle)> scenario;
// Run sets this before a dialog opens. TearDown leaves it alone, because an empty scenario already
// keeps the hook idle.
uint16_t scenarioDialog = 0;

// Runs when a dialog has opened, so the scenario plays while Run is still inside RunDialog. The
// scenario itself has to end the dialog: each one here finishes with OK, Cancel, Close or
// MSG_CLOSE.
void OnDialogOpened(WinHandle dialog, uint16_t templateId) {
    if (templateId == scenarioDialog && scenario) scenario(dialog);
}

// Sends the notification a control gives its dialog when clicked. The dialog has handled it when
// SendMsg returns, so ReadControls can follow at once.
void Click(WinHandle dialog, uint16_t control) {
    SendMsg(dialog, MSG_CONTROL, MakeParam(control, NOTIFY_CLICKED), 0);
}
// The command goes straight to the dialog and not through the button, so a disabled button does
// not hold it back. DetailsOnTheOnlyRecord depends on this.
void Press(WinHandle dialog, uint16_t button) {
    SendMsg(dialog, MSG_COMMAND, button, CommandSource::PushButton);
}

class DialogTest : public DetachedPass {
protected:
    void SetUp() override {
        DetachedPass::SetUp();
        EnsureWindows();
        SetDialogOpenedHook(OnDialogOpened);
    }
    void TearDown() override {
        // The hook goes first, then the scenario, whose lambda refers to locals of a test body
        // that has already ended.
        SetDialogOpenedHook(nullptr);
        scenario = nullptr;
        DetachedPass::TearDown();
    }
    // Opens the dialog with `steps` as its scenario and returns the dialog's result. ID and steps
    // must be stored before RunDialog, since the hook reads them while it runs. A missing template
    // fails the test and gives 0 instead of a null dereference.
    MsgResult Run(uint16_t id, WindowProc proc, MsgParam parameter, std::function<void(WinHandle)> steps) {
        scenarioDialog = id;
        scenario = std::move(steps);
        const DialogTemplate* dialog = FindDialogTemplate(id);
        EXPECT_NE(nullptr, dialog);
        return dialog ? RunDialog(nullptr, *dialog, proc, parameter) : 0;
    }
};

// ---- Sort dialog

struct SortControls {
    bool oldest, newest, byUser, byEvent;
};

// The values follow the member order of SortControls; a changed order there would mix up the
// buttons without a compile error.
SortControls ReadControls(WinHandle dialog) {
    return {
        ControlChecked(dialog, AuditSortControl::Oldest), ControlChecked(dialog, AuditSortControl::Newest),
        ControlChecked(dialog, AuditSortControl::ByUser), ControlChecked(dialog, AuditSortControl::ByEvent)};
}

// The first digit of a code is the direction, 1 oldest and 2 newest. The second is the grouping:
// none means by user, 1 user and event, 2 event alone, 3 no grouping. So 12 checks Oldest and
// ByEvent, and OK must turn these two back into 12.
TEST_F(DialogTest, SortDialogShowsEveryCodeAndGivesItBack) {
    const struct {
        uint8_t mode;
        SortControls shown;
    } cases[] = {
        {1, {true, false, true, false}},  {11, {true, false, true, true}},
        {12, {true, false, false, true}}, {13, {true, false, false, false}},
        {2, {false, true, true, false}},  {21, {false, true, true, true}},
        {22, {false, true, false, true}}, {23, {false, true, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        sortMode = c.mode;
        // Cleared so that a comparator found after OK must come from this run of the dialog.
        currentComparator = nullptr;
        SortControls shown{};
        Run(DialogId::AuditSort, AUDSORTPROC, 0, [&](WinHandle dialog) {
            shown = ReadControls(dialog);
            Press(dialog, AuditSortControl::Ok);
        });
        EXPECT_EQ(c.shown.oldest, shown.oldest);
        EXPECT_EQ(c.shown.newest, shown.newest);
        EXPECT_EQ(c.shown.byUser, shown.byUser);
        EXPECT_EQ(c.shown.byEvent, shown.byEvent);
        EXPECT_EQ(c.mode, sortMode);
        EXPECT_EQ(AuditComparatorFor(c.mode), currentComparator);
    }
}

// 5 is not in the table above, so the dialog falls back to oldest first without groups. OK then
// stores 13, and the unknown code is gone although nothing was clicked.
TEST_F(DialogTest, AnUnknownCodeShowsAsThirteen) {
    sortMode = 5;
    SortControls shown{};
    Run(DialogId::AuditSort, AUDSORTPROC, 0, [&](WinHandle dialog) {
        shown = ReadControls(dialog);
        Press(dialog, AuditSortControl::Ok);
    });
    EXPECT_TRUE(shown.oldest);
    EXPECT_FALSE(shown.newest || shown.byUser || shown.byEvent);
    EXPECT_EQ(13, sortMode);
}

// Starts from 13 and ends at 21: Newest replaces Oldest, and both groups are on. User IDs are
// sorted without regard to case, so a (10) and A (20) form one group, newest first, and b (30)
// comes last although it is the newest of all.
TEST_F(DialogTest, ChoosingNewestWithBothGroupsSortsTheView) {
    ASSERT_EQ(0, Decode({Entry(3, 30).Names("W", "b"), Entry(3, 10).Names("W", "a"),
                         Entry(3, 20).Names("W", "A")}));
    sortMode = 13;
    currentComparator = AuditComparatorFor(13);
    Run(DialogId::AuditSort, AUDSORTPROC, 0, [&](WinHandle dialog) {
        Click(dialog, AuditSortControl::Newest);
        Click(dialog, AuditSortControl::ByUser);
        Click(dialog, AuditSortControl::ByEvent);
        Click(dialog, AuditSortControl::ByEvent);  // a second click clears it again
        Click(dialog, AuditSortControl::ByEvent);
        const SortControls shown = ReadControls(dialog);
        EXPECT_FALSE(shown.oldest);
        EXPECT_TRUE(shown.newest && shown.byUser && shown.byEvent);
        Press(dialog, AuditSortControl::Ok);
    });
    EXPECT_EQ(21, sortMode);
    EXPECT_EQ(&CompareAuditUserEventNewest, currentComparator);
    EXPECT_EQ(20u, Record(0)->timeStamp);  // a, A (newest first), then b
    EXPECT_EQ(10u, Record(1)->timeStamp);
    EXPECT_EQ(30u, Record(2)->timeStamp);
    // Opening again shows that choice.
    SortControls shown{};
    Run(DialogId::AuditSort, AUDSORTPROC, 0, [&](WinHandle dialog) {
        shown = ReadControls(dialog);
        Press(dialog, AuditSortControl::Cancel);
    });
    EXPECT_TRUE(shown.newest && shown.byUser && shown.byEvent);
}

// The clicks select Oldest and ByUser, which OK would store as 1. Sorting by that would put a (10)
// before b (30), so 30 in first place shows that the view was left alone.
TEST_F(DialogTest, CancelAndCloseChangeNothing) {
    ASSERT_EQ(0, Decode({Entry(3, 30).Names("W", "b"), Entry(3, 10).Names("W", "a")}));
    sortMode = 23;
    currentComparator = AuditComparatorFor(23);
    for (uint32_t way : {0u, 1u}) {
        Run(DialogId::AuditSort, AUDSORTPROC, 0, [&](WinHandle dialog) {
            Click(dialog, AuditSortControl::Oldest);
            Click(dialog, AuditSortControl::ByUser);
            if (way == 0) {
                Press(dialog, AuditSortControl::Cancel);
            } else {
                SendMsg(dialog, MSG_CLOSE);
            }
        });
        EXPECT_EQ(23, sortMode);
        EXPECT_EQ(&CompareAuditNewest, currentComparator);
        EXPECT_EQ(30u, Record(0)->timeStamp);  // still in read order
    }
}

// ---- Details dialog

struct ButtonState {
    bool nextEnabled, previousEnabled, nextDefault, previousDefault;
};

ButtonState Buttons(WinHandle dialog) {
    return {ControlEnabled(dialog, AuditDetailsControl::Next),
            ControlEnabled(dialog, AuditDetailsControl::Previous),
            IsDefaultButton(dialog, AuditDetailsControl::Next),
            IsDefaultButton(dialog, AuditDetailsControl::Previous)};
}

// One of the two buttons is expected to be the default and the other not, so the fourth value
// follows from nextDefault. This holds with both disabled too: a sole record has Previous as the
// default.
void ExpectButtons(const ButtonState& state, bool nextEnabled, bool previousEnabled, bool nextDefault) {
    EXPECT_EQ(nextEnabled, state.nextEnabled);
    EXPECT_EQ(previousEnabled, state.previousEnabled);
    EXPECT_EQ(nextDefault, state.nextDefault);
    EXPECT_EQ(!nextDefault, state.previousDefault);
}

TEST_F(DialogTest, DetailsShowEveryField) {
    ASSERT_EQ(0, Decode({Entry(3, 1046779509).Names("WS01", "SMITH"), Entry(7, 20).Names("WS02", "JONES")}));
    Run(DialogId::AuditDetails, AUDVIEWPROC, reinterpret_cast<MsgParam>(store_->At(0)),
        [&](WinHandle dialog) {
            EXPECT_EQ("SMITH", ControlText(dialog, AuditDetailsControl::User));
            EXPECT_EQ("WS01", ControlText(dialog, AuditDetailsControl::Workstation));
            EXPECT_EQ(LoadString(403), ControlText(dialog, AuditDetailsControl::Event));  // "Kennwortfehler"
            EXPECT_EQ("04.03.03 12:05:09", ControlText(dialog, AuditDetailsControl::Time));
            EXPECT_EQ(Message(4978, "SMITH"), ControlText(dialog, AuditDetailsControl::Description));
            Press(dialog, AuditDetailsControl::Next);
            EXPECT_EQ("JONES", ControlText(dialog, AuditDetailsControl::User));
            EXPECT_EQ(
                "",
                ControlText(
                    dialog,
                    AuditDetailsControl::Description));  // access without letters or object: no description
            // A time of 20 seconds lies before 1980 and is shown as the start of that year.
            EXPECT_EQ("01.01.80 00:00:00", ControlText(dialog, AuditDetailsControl::Time));
            Press(dialog, AuditDetailsControl::Close);
        });
}

TEST_F(DialogTest, DetailsOnTheOnlyRecord) {
    ASSERT_EQ(0, Decode({Entry(3, 10).Names("WS01", "SMITH")}));
    ButtonState state{};
    Run(DialogId::AuditDetails, AUDVIEWPROC, reinterpret_cast<MsgParam>(store_->At(0)),
        [&](WinHandle dialog) {
            state = Buttons(dialog);
            Press(dialog, AuditDetailsControl::Next);  // disabled buttons still must not step anywhere
            EXPECT_EQ("SMITH", ControlText(dialog, AuditDetailsControl::User));
            SendMsg(dialog, MSG_CLOSE);
        });
    ExpectButtons(state, false, false, false);
}

// The default button depends on the way taken. On B, reached from C, Next stays the default; on B,
// reached from A, Previous does. It changes at the ends, where the button that was the default
// becomes disabled.
TEST_F(DialogTest, DetailsStepThroughTheViewsOrder) {
    ASSERT_EQ(0, Decode({Entry(3, 10).Names("W", "A"), Entry(3, 30).Names("W", "C"),
                         Entry(3, 20).Names("W", "B")}));
    store_->Sort(CompareAuditNewest, nullptr);  // C, B, A
    std::vector<std::string> seen;
    Run(DialogId::AuditDetails, AUDVIEWPROC, reinterpret_cast<MsgParam>(store_->First()),
        [&](WinHandle dialog) {
            seen.push_back(ControlText(dialog, AuditDetailsControl::User));
            ExpectButtons(Buttons(dialog), true, false, true);
            Press(dialog, AuditDetailsControl::Next);
            seen.push_back(ControlText(dialog, AuditDetailsControl::User));
            ExpectButtons(Buttons(dialog), true, true, true);
            Press(dialog, AuditDetailsControl::Next);
            seen.push_back(ControlText(dialog, AuditDetailsControl::User));
            ExpectButtons(Buttons(dialog), false, true, false);
            Press(dialog, AuditDetailsControl::Previous);
            seen.push_back(ControlText(dialog, AuditDetailsControl::User));
            ExpectButtons(Buttons(dialog), true, true, false);
            Press(dialog, AuditDetailsControl::Previous);
            seen.push_back(ControlText(dialog, AuditDetailsControl::User));
            ExpectButtons(Buttons(dialog), true, false, true);
            Press(dialog, AuditDetailsControl::Close);
        });
    EXPECT_EQ((std::vector<std::string>{"C", "B", "A", "B", "C"}), seen);
    // Opened on the last record: Next disabled, Previous the default.
    ButtonState last{};
    // At(2) is A, the last in sorted order, not B, the entry read last.
    Run(DialogId::AuditDetails, AUDVIEWPROC, reinterpret_cast<MsgParam>(store_->At(2)),
        [&](WinHandle dialog) {
            last = Buttons(dialog);
            Press(dialog, AuditDetailsControl::Close);
        });
    ExpectButtons(last, false, true, false);
    EXPECT_EQ(nullptr, store_->FirstWithEmphasis(EMPHASIS_SELECTED));  // the view's selection stays
}

}  // namespace
}  // namespace audittest
