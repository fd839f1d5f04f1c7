// Sort dialog 10021: oldest or newest first, optionally grouped by program.
#include "errorlog/errorlog.h"
#include "shell/shell.h"
#include "shell/state.h"

namespace {
enum : uint16_t {
    ID_OLDEST = 10024,
    ID_NEWEST = 10025,
    ID_GROUPED = 10026,
    ID_OK = 10027,
    HELP_SORT_PANEL = 52
};

void SelectRadio(WinHandle dialog, uint16_t id) {
    SetControlChecked(dialog, ID_OLDEST, id == ID_OLDEST);
    SetControlChecked(dialog, ID_NEWEST, id == ID_NEWEST);
}

void ShowSortMode(WinHandle dialog) {
    SelectRadio(dialog, (sortMode == 2 || sortMode == 3) ? ID_NEWEST : ID_OLDEST);
    SetControlChecked(dialog, ID_GROUPED, sortMode == 1 || sortMode == 2);
}

// Takes the dialog's choice into sortMode and currentComparator; with no
// radio button selected nothing changes.
void TakeSortMode(WinHandle dialog) {
    const bool oldest = ControlChecked(dialog, ID_OLDEST);
    const bool newest = ControlChecked(dialog, ID_NEWEST);
    if (!oldest && !newest) return;
    const bool grouped = ControlChecked(dialog, ID_GROUPED);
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
            if ((id == ID_OLDEST || id == ID_NEWEST) &&
                (code == NOTIFY_CLICKED || code == NOTIFY_DBLCLICKED)) {
                SelectRadio(dialog, id);
                return 0;
            }
            if (id == ID_GROUPED && code == NOTIFY_CLICKED) {
                SetControlChecked(dialog, ID_GROUPED, !ControlChecked(dialog, ID_GROUPED));
                return 0;
            }
            break;
        }
        case MSG_COMMAND:
            if (LowWord(p1) == ID_OK) {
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
            ShowHelpPanel(HELP_SORT_PANEL);
            return 0;
        default:
            break;
    }
    return DefaultDialogProc(dialog, msg, p1, p2);
}
