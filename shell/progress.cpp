// The progress dialog of a read pass and the sort-wait dialog of the sort
// dialogs; both on template 10140, without buttons.
#include <array>
#include <cstdio>

#include "resources/ids.h"
#include "resources/resources.h"
#include "shell/shell.h"
#include "shell/state.h"

namespace {
constexpr size_t kStatusTextSize = 256;  // 255 characters and the zero

using StatusText = std::array<char, kStatusTextSize>;

// Progress dialog state (one open at a time).
StatusText countPattern{}, readingText{}, sortingText{};
PointerKind progressPointer = POINTER_ARROW;

// Sort-wait dialog state.
PointerKind sortWaitPointer = POINTER_ARROW;

void ShowCount(WinHandle dialog) {
    StatusText text{};
    // The whole count of the pass, also beyond 65535.
    std::snprintf(text.data(), text.size(), countPattern.data(),
                  static_cast<unsigned>(readState.progressCount));
    SetControlText(dialog, ProgressControl::StatusLine, text.data());
}
}  // namespace

MsgResult TIMERDLGPROC(WinHandle dialog, uint32_t msg, MsgParam p1, MsgParam p2) {
    switch (msg) {
        case MSG_INITDIALOG:
            progressDialog = dialog;
            // The reader thread has already put up the wait pointer (a change that
            // reaches this thread queued); the pointer from before the pass is the
            // one it saved before it let this thread go on.
            progressPointer = readState.savedPointer;
            SetPointer(POINTER_WAIT);
            DisableSystemClose(dialog);
            LoadString(241, countPattern.data(), countPattern.size());
            LoadString(239, readingText.data(), readingText.size());
            LoadString(240, sortingText.data(), sortingText.size());
            SetControlText(dialog, ProgressControl::StatusLine, readingText.data());
            CentreDialog(dialog);
            SetFocusWindow(dialog);
            return 1;
        case UM_SHOWCOUNT:
            ShowCount(dialog);
            return 0;
        case UM_SHOWREADING:
            SetControlText(dialog, ProgressControl::StatusLine, readingText.data());
            return 0;
        case UM_SHOWSORTING:
            SetControlText(dialog, ProgressControl::StatusLine, sortingText.data());
            return 0;
        case MSG_COMMAND:
            // The cancel key must not end the dialog while the pass runs.
            return 0;
        case MSG_CLOSE:
            DismissDialog(dialog, 1);
            SetPointer(progressPointer);
            progressDialog = nullptr;
            return 0;
        default:
            return DefaultDialogProc(dialog, msg, p1, p2);
    }
}

MsgResult SortWaitDialog(WinHandle dialog, uint32_t msg, MsgParam p1, MsgParam p2) {
    switch (msg) {
        case MSG_INITDIALOG: {
            sortWaitPointer = CurrentPointer();
            SetPointer(POINTER_WAIT);
            DisableSystemClose(dialog);
            StatusText text{};
            LoadString(240, text.data(), text.size());
            SetControlText(dialog, ProgressControl::StatusLine, text.data());
            CentreDialog(dialog);
            // The sort starts once the dialog is up.
            PostMsg(dialog, UM_SHOWSORTING);
            return 1;
        }
        case UM_SHOWSORTING:
            if (RecordStore* store = ViewStore()) SortView(*store);
            SetPointer(sortWaitPointer);
            DismissDialog(dialog, 1);
            return 0;
        case MSG_COMMAND:
            // The cancel key must not end the dialog before the sort ran.
            return 0;
        case MSG_CLOSE:
            SetPointer(sortWaitPointer);
            DismissDialog(dialog, 1);
            return 0;
        default:
            return DefaultDialogProc(dialog, msg, p1, p2);
    }
}

void RunSortWaitDialog(WinHandle owner) {
    if (const DialogTemplate* dialog = FindDialogTemplate(DialogId::Progress))
        RunDialog(owner, *dialog, SortWaitDialog);
}

void SortView(RecordStore& store) {
    if (!kindRoutines || !kindRoutines->sortByKey || !kindRoutines->sortByKey(store, currentComparator))
        store.Sort(currentComparator, nullptr);
}
