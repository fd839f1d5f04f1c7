// Sort dialog 10021: oldest or newest first, optionally grouped by program.
#include "errorlog/errorlog.h"
#include "resources/ids.h"
#include "shell/shell.h"
#include "shell/state.h"

namespace {

// Sets both buttons on every call, so checking one always clears the other.
void SelectRadio(WinHandle dialog, uint16_t id) {
    SetControlChecked(dialog, ErrorSortControl::Oldest, id == ErrorSortControl::Oldest);
    SetControlChecked(dialog, ErrorSortControl::Newest, id == ErrorSortControl::Newest);
}

// Modes 1 and 4 are oldest first, 2 and 3 newest first; 1 and 2 group by program. Any other value
// shows as oldest, ungrouped, matching the default of ErrorComparatorFor.
void ShowSortMode(WinHandle dialog) {
    SelectRadio(dialog,
                (sortMode == 2 || sortMode == 3) ? ErrorSortControl::Newest : ErrorSortControl::Oldest);
    SetControlChecked(dialog, ErrorSortControl::Grouped, sortMode == 1 || sortMode == 2);
}

// Takes the dialog's choice into sortMode and currentComparator; with no
// radio button selected nothing changes.
void TakeSortMode(WinHandle dialog) {
    const bool oldest = ControlChecked(dialog, ErrorSortControl::Oldest);
    const bool newest = ControlChecked(dialog, ErrorSortControl::Newest);
    if (!oldest && !newest) return;
    const bool grouped = ControlChecked(dialog, ErrorSortControl::Grouped);
    // Reverse of ShowSortMode: newest with grouping gives 2, hence CompareProgramNewest. The
    // comparator is set right after, so that mode and routine stay in step.
    sortMode = oldest ? (grouped ? 1 : 4) : (grouped ? 2 : 3);
    currentComparator = ErrorComparatorFor(sortMode);
}
}  // namespace

MsgResult ERRSORTPROC(WinHandle dialog, uint32_t msg, MsgParam p1, MsgParam p2) {
    switch (msg) {
        case MSG_INITDIALOG:
            ShowSortMode(dialog);
            CentreDialog(dialog);
            return 0;
        case MSG_CONTROL: {
            const uint16_t id = LowWord(p1);
            const uint16_t code = HighWord(p1);
            // The dialog sets the button states itself, here and for the grouping box below, where
            // each click inverts the current state.
            if ((id == ErrorSortControl::Oldest || id == ErrorSortControl::Newest) &&
                (code == NOTIFY_CLICKED || code == NOTIFY_DBLCLICKED)) {
                SelectRadio(dialog, id);
                return 0;
            }
            if (id == ErrorSortControl::Grouped && code == NOTIFY_CLICKED) {
                SetControlChecked(dialog, ErrorSortControl::Grouped,
                                  !ControlChecked(dialog, ErrorSortControl::Grouped));
                return 0;
            }
            break;
        }
        case MSG_COMMAND:
            // The controls are read while the dialog still exists, and the new comparator is in
            // place before the sort starts. The sort runs even when TakeSortMode changed nothing.
            if (LowWord(p1) == ErrorSortControl::Ok) {
                TakeSortMode(dialog);
                DismissDialog(dialog, 1);
                RunSortWaitDialog(dialog);
            } else {
                DismissDialog(dialog, 1);  // "~Abbruch", Escape and any other command
            }
            return 0;
        case MSG_CLOSE:
            DismissDialog(dialog, 1);
            return 0;
        case MSG_HELP:
            ShowHelpPanel(HelpPanel::ErrorSort);
            return 0;
        default:
            break;
    }
    return DefaultDialogProc(dialog, msg, p1, p2);
}
