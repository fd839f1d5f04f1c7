// The print dialog: a printer port, device or file name, then the listing of
// the program's log kind.
#include <string>

#include "output/listing.h"
#include "output/output.h"
#include "resources/ids.h"
#include "resources/resources.h"
#include "shell/shell.h"
#include "shell/state.h"

namespace {
constexpr uint16_t kPortNameLimit = 300;
constexpr uint16_t kPortRequiredTextId = 244;
constexpr uint16_t kPortRequiredTitleId = 245;
constexpr uint16_t kPortRequiredHelpId = 126;

// The port name typed last; the next dialog starts with it.
std::string lastPortName;

void PrintListing(WinHandle dialog) {
    // The pointer is kept so that each way out can put it back before a box appears or the dialog
    // closes.
    const PointerKind stored = CurrentPointer();
    SetPointer(POINTER_WAIT);
    // The name is stored before it is checked or used, so it is offered again even after a failed
    // listing; an empty entry clears the remembered one.
    lastPortName = ControlText(dialog, PrintControl::PortName, kPortNameLimit);
    if (lastPortName.empty()) {
        SetPointer(stored);
        ShowMessage(LoadString(kPortRequiredTextId), kPortRequiredTitleId, kPortRequiredHelpId,
                    STYLE_WARNING);
        return;
    }
    // Any result but 0 shows the box and leaves the dialog open, so the user can correct the name
    // and try again.
    if (uint16_t result = kindRoutines->writeListing(ViewStore(), lastPortName.c_str()); result != 0) {
        SetPointer(stored);
        ShowWriteErrorBox(result);
        return;
    }
    SetPointer(stored);
    DismissDialog(dialog, 1);
}
}  // namespace

MsgResult PRINTPROC(WinHandle dialog, uint32_t msg, MsgParam p1, MsgParam p2) {
    switch (msg) {
        case MSG_INITDIALOG:
            SetControlText(dialog, PrintControl::PortName, lastPortName);
            // The entry field gets the same limit that PrintListing uses to read it back.
            SetTextLimit(dialog, PrintControl::PortName, kPortNameLimit);
            CentreDialog(dialog);
            return 0;
        case MSG_COMMAND:
            // Only Ok prints, and PrintListing then decides whether the dialog closes, with 1.
            // Every other command closes it with 0, as MSG_CLOSE does.
            if (LowWord(p1) == PrintControl::Ok) {
                PrintListing(dialog);
            } else {
                DismissDialog(dialog, 0);
            }
            return 0;
        case MSG_CLOSE:
            DismissDialog(dialog, 0);
            return 0;
        case MSG_HELP:
            ShowHelpPanel(HelpPanel::Print);
            return 0;
        default:
            return DefaultDialogProc(dialog, msg, p1, p2);
    }
}
