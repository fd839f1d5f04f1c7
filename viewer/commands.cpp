// The menu and accelerator commands of the main window.
#include "output/output.h"
#include "platform/help/help.h"
#include "resources/ids.h"
#include "resources/resources.h"
#include "server/server.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "viewer/viewer.h"

namespace {
// Runs a modal dialog of the program's resources owned by the main window.
void RunProgramDialog(WinHandle owner, uint16_t templateId, WindowProc proc, MsgParam createParam = 0) {
    // Without a procedure or a template no dialog appears and nothing is reported; the caller
    // carries on as after a closed dialog.
    if (!proc) return;
    if (const DialogTemplate* dialog = FindDialogTemplate(templateId))
        RunDialog(owner, *dialog, proc, createParam);
}

// Gives the record view the keyboard focus after a dialog.
void FocusRecordView() {
    if (recordView) SetFocusWindow(recordView);
}

void ShowDetails(WinHandle window) {
    // The menu item is disabled for an empty log, but the record view's enter notification also
    // arrives here as a Details command, so the state is tested again.
    if (readState.logEmpty) return;
    RecordStore* store = ViewStore();
    // The first selected record counts, even if several are selected. A missing store is treated
    // like a missing selection and gives the same message.
    RecordHeader* record = store ? store->FirstWithEmphasis(EMPHASIS_SELECTED) : nullptr;
    if (!record) {
        ShowMessage(LoadString(213), 208, 124, STYLE_WARNING);
    } else {
        // The dialog receives the record itself as its create parameter, a pointer into the view's
        // store, so the record must stay there while the dialog is open.
        RunProgramDialog(window, kindRoutines->detailsDialogId, kindRoutines->detailsProc,
                         reinterpret_cast<MsgParam>(record));
    }
    FocusRecordView();
}
}  // namespace

// Called by CLIENTWNDPROC for MSG_COMMAND. Dialogs run to their end inside the call, while
// clearing and reading are only posted.
void DispatchCommand(WinHandle window, uint16_t commandId) {
    const LogKindRoutines& kind = *kindRoutines;
    switch (commandId) {
        case CommandId::ClearLog:
            if (ShowMessage(LoadString(205), 206, 130, STYLE_YESNO) == MessageBoxButton::Yes)
                PostMsg(window, UM_RESETVIEW, OP_CLEAR);
            break;
        case CommandId::Print:
            RunProgramDialog(window, DialogId::Print, PRINTPROC);
            FocusRecordView();
            break;
        case CommandId::SaveToFile:
            FILEPROC(window);
            FocusRecordView();
            break;
        case CommandId::Details:
            ShowDetails(window);
            break;
        case CommandId::Sort:
            RunProgramDialog(window, kind.sortDialogId, kind.sortProc);
            FocusRecordView();
            break;
        case CommandId::Refresh:
            PostMsg(window, UM_RESETVIEW, OP_READ);
            break;
        case CommandId::SelectServer:
            RunProgramDialog(window, DialogId::ServerSelect, SERVDLGPROC);
            // The dialog's result is not looked at, so the window is repainted after a cancelled
            // choice too.
            InvalidateWindow(window);
            if (kind.focusViewAfterServerDialog) FocusRecordView();
            break;
        case CommandId::MaximumLogSize:
            RunProgramDialog(window, kind.logSizeDialogId, LOGSIZEPROC);
            FocusRecordView();
            break;
        case CommandId::HelpForHelp:
            // helpInstance is null when StartHelp had no success and again after EndHelp; the help
            // commands then do nothing.
            if (helpInstance) HelpShowHelpForHelp(helpInstance);
            break;
        case CommandId::ExtendedHelp:  // the frame's row of the help table
            if (helpInstance) HelpShowExtended(helpInstance, kind.resourceId);
            break;
        case CommandId::KeysHelp:
            if (helpInstance) HelpShowKeys(helpInstance);
            break;
        case CommandId::HelpIndex:
            if (helpInstance) HelpShowIndex(helpInstance);
            break;
        case CommandId::ProductInformation:
            RunProgramDialog(window, kind.aboutDialogId, ABOUTDLGPROC);
            FocusRecordView();
            break;
        case CommandId::Exit:
            // The close handler posts MSG_QUIT; StartViewer writes the settings file after its
            // message loop has returned, so leaving this way keeps sort mode and geometry.
            SendMsg(window, MSG_CLOSE);
            break;
        default:  // NoAction (Esc) and anything else: nothing
            break;
    }
}

void SetMenuItemEnabled(uint16_t itemId, bool enable) {
    // The menu bar is known from the client window's MSG_CREATE until TakeDown; outside that time
    // the call has no effect.
    if (menuBar) MenuEnableItem(menuBar, itemId, enable);
}
