// The print dialog: a printer port, device or file name, then the listing of
// the program's log kind.
#include <string>

#include "output/listing.h"
#include "output/output.h"
#include "resources/resources.h"
#include "shell/shell.h"
#include "shell/state.h"

namespace {
enum : uint16_t {
    ID_PORTNAME = 10054,
    ID_OK = 10055,
};
constexpr uint16_t kPortNameLimit = 300;
constexpr uint16_t kPortRequiredTextId = 244;
constexpr uint16_t kPortRequiredTitleId = 245;
constexpr uint16_t kPortRequiredHelpId = 126;
constexpr uint16_t kPrintHelpPanel = 56;

// The port name typed last; the next dialog starts with it.
std::string lastPortName;

void PrintListing(WinHandle dialog) {
    const PointerKind stored = CurrentPointer();
    SetPointer(POINTER_WAIT);
    lastPortName = ControlText(dialog, ID_PORTNAME, kPortNameLimit);
    if (lastPortName.empty()) {
        SetPointer(stored);
        ShowMessage(LoadString(kPortRequiredTextId), kPortRequiredTitleId, kPortRequiredHelpId,
                    STYLE_WARNING);
        return;
    }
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
            SetControlText(dialog, ID_PORTNAME, lastPortName);
            SetTextLimit(dialog, ID_PORTNAME, kPortNameLimit);
            CentreDialog(dialog);
            return 0;
        case MSG_COMMAND:
            if (LowWord(p1) == ID_OK) {
                PrintListing(dialog);
            } else {
                DismissDialog(dialog, 0);
            }
            return 0;
        case MSG_CLOSE:
            DismissDialog(dialog, 0);
            return 0;
        case MSG_HELP:
            ShowHelpPanel(kPrintHelpPanel);
            return 0;
        default:
            return DefaultDialogProc(dialog, msg, p1, p2);
    }
}
