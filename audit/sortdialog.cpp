// The sort dialog "Prüfprotokoll sortieren": order (oldest or newest first)
// and grouping (by user ID, by event) map to the eight sort codes.
#include "audit/audit.h"
#include "resources/ids.h"
#include "shell/shell.h"
#include "shell/state.h"

namespace {

// Newest is set as the opposite of Oldest, so exactly one of the two starts checked; mode 21, for
// example, checks Newest, ByUser and ByEvent.
void SetControlsFromMode(WinHandle dialog) {
    const AuditSortChoice choice = AuditSortChoiceFor(sortMode);
    SetControlChecked(dialog, AuditSortControl::Oldest, choice.oldestFirst);
    SetControlChecked(dialog, AuditSortControl::Newest, !choice.oldestFirst);
    SetControlChecked(dialog, AuditSortControl::ByUser, choice.byUser);
    SetControlChecked(dialog, AuditSortControl::ByEvent, choice.byEvent);
}

// Oldest and Newest are both set from the control clicked, so clicking the checked one again
// leaves it checked. The grouping boxes flip independently of each other. Only the controls change
// here; sortMode stays as it is until Apply.
void Clicked(WinHandle dialog, uint16_t control) {
    switch (control) {
        case AuditSortControl::Oldest:
        case AuditSortControl::Newest:
            SetControlChecked(dialog, AuditSortControl::Oldest, control == AuditSortControl::Oldest);
            SetControlChecked(dialog, AuditSortControl::Newest, control == AuditSortControl::Newest);
            break;
        case AuditSortControl::ByUser:
        case AuditSortControl::ByEvent:
            SetControlChecked(dialog, control, !ControlChecked(dialog, control));
            break;
        default:
            break;
    }
}

void Apply(WinHandle dialog) {
    AuditSortChoice choice;
    choice.oldestFirst = ControlChecked(dialog, AuditSortControl::Oldest);
    choice.byUser = ControlChecked(dialog, AuditSortControl::ByUser);
    choice.byEvent = ControlChecked(dialog, AuditSortControl::ByEvent);
    sortMode = AuditSortModeFor(choice);
    // The comparator is derived from sortMode, so both must be set before the sort started below.
    currentComparator = AuditComparatorFor(sortMode);
    DismissDialog(dialog, 1);
    RunSortWaitDialog(dialog);
}
}  // namespace

// The inverse of AuditSortModeFor. An unknown code falls back to oldest first without grouping, so
// the dialog opens with a valid choice whatever sortMode holds.
AuditSortChoice AuditSortChoiceFor(uint8_t mode) {
    switch (mode) {
        case 1:
            return {true, true, false};
        case 11:
            return {true, true, true};
        case 12:
            return {true, false, true};
        case 2:
            return {false, true, false};
        case 21:
            return {false, true, true};
        case 22:
            return {false, false, true};
        case 23:
            return {false, false, false};
        default:
            return {true, false, false};  // 13, and any code not in the table
    }
}

// The tens digit is the order (1 oldest, 2 newest), the units digit the grouping: 1 user and
// event, 2 event, 3 none. Grouping by user alone is the bare order digit: newest first gives 2,
// and with events too 2 * 10 + 1 = 21.
uint8_t AuditSortModeFor(const AuditSortChoice& choice) {
    const uint8_t half = choice.oldestFirst ? 1 : 2;
    if (choice.byUser) return choice.byEvent ? half * 10 + 1 : half;
    return choice.byEvent ? half * 10 + 2 : half * 10 + 3;
}

MsgResult AUDSORTPROC(WinHandle dialog, uint32_t msg, MsgParam p1, MsgParam p2) {
    switch (msg) {
        case MSG_INITDIALOG:
            SetControlsFromMode(dialog);
            CentreDialog(dialog);
            return 0;
        case MSG_CONTROL:
            if (HighWord(p1) == NOTIFY_CLICKED) Clicked(dialog, LowWord(p1));
            return 0;
        case MSG_COMMAND:
            if (LowWord(p1) == AuditSortControl::Ok) {
                Apply(dialog);
            } else {
                // A command other than Ok leaves sortMode and the comparator untouched.
                DismissDialog(dialog, 0);
            }
            return 0;
        case MSG_CLOSE:
            DismissDialog(dialog, 0);
            return 0;
        case MSG_HELP:
            ShowHelpPanel(HelpPanel::AuditSort);
            return 0;
        default:
            return DefaultDialogProc(dialog, msg, p1, p2);
    }
}
