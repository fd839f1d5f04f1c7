// The menu and accelerator commands of the main window.
#include "output/output.h"
#include "platform/help/help.h"
#include "resources/resources.h"
#include "server/server.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "viewer/viewer.h"

namespace {
constexpr uint16_t kPrintDialogId = 10051;
constexpr uint16_t kServerDialogId = 10071;

// Runs a modal dialog of the program's resources owned by the main window.
void RunProgramDialog(WinHandle owner, uint16_t templateId, WindowProc proc, MsgParam createParam = 0) {
    if (!proc) return;
    if (const DialogTemplate* dialog = FindDialogTemplate(templateId))
        RunDialog(owner, *dialog, proc, createParam);
}

// Gives the record view the keyboard focus after a dialog.
void FocusRecordView() {
    if (recordView) SetFocusWindow(recordView);
}

void ShowDetails(WinHandle window) {
    if (readState.logEmpty) return;
    RecordStore* store = ViewStore();
    RecordHeader* record = store ? store->FirstWithEmphasis(EMPHASIS_SELECTED) : nullptr;
    if (!record) {
        ShowMessage(LoadString(213), 208, 124, STYLE_WARNING);
    } else {
        RunProgramDialog(window, kindRoutines->detailsDialogId, kindRoutines->detailsProc,
                         reinterpret_cast<MsgParam>(record));
    }
    FocusRecordView();
}
}  // namespace

void DispatchCommand(WinHandle window, uint16_t commandId) {
    const LogKindRoutines& kind = *kindRoutines;
    switch (commandId) {
        case 3:  // clear the log
            if (ShowMessage(LoadString(205), 206, 130, STYLE_YESNO) == MessageBoxButton::Yes)
                PostMsg(window, UM_RESETVIEW, OP_CLEAR);
            break;
        case 4:  // print
            RunProgramDialog(window, kPrintDialogId, PRINTPROC);
            FocusRecordView();
            break;
        case 5:  // save to file
            FILEPROC(window);
            FocusRecordView();
            break;
        case 7:  // details
            ShowDetails(window);
            break;
        case 9:  // sort
            RunProgramDialog(window, kind.sortDialogId, kind.sortProc);
            FocusRecordView();
            break;
        case 10:  // refresh (F5)
            PostMsg(window, UM_RESETVIEW, OP_READ);
            break;
        case 12:  // select server
            RunProgramDialog(window, kServerDialogId, SERVDLGPROC);
            InvalidateWindow(window);
            if (kind.focusViewAfterServerDialog) FocusRecordView();
            break;
        case 13:  // maximum log size
            RunProgramDialog(window, kind.logSizeDialogId, LOGSIZEPROC);
            FocusRecordView();
            break;
        case 15:  // help for help
            if (helpInstance) HelpShowHelpForHelp(helpInstance);
            break;
        case 16:  // extended help (F1): the frame's row of the help table
            if (helpInstance) HelpShowExtended(helpInstance, kind.resourceId);
            break;
        case 17:  // keys help
            if (helpInstance) HelpShowKeys(helpInstance);
            break;
        case 18:  // help index
            if (helpInstance) HelpShowIndex(helpInstance);
            break;
        case 19:  // product information
            RunProgramDialog(window, kind.aboutDialogId, ABOUTDLGPROC);
            FocusRecordView();
            break;
        case 20:  // exit (F3)
            SendMsg(window, MSG_CLOSE);
            break;
        default:  // Esc (21) and anything else: nothing
            break;
    }
}

void SetMenuItemEnabled(uint16_t itemId, bool enable) {
    if (menuBar) MenuEnableItem(menuBar, itemId, enable);
}
