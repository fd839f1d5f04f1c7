// Background reading, the window thread's half: the start of a reader
// thread with its handshake, and the progress dialog of a pass.
#include "platform/base/base.h"
#include "resources/ids.h"
#include "resources/resources.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "viewer/viewer.h"

bool StartReader(ReaderStartBlock& block) {
    readState.store = ViewStore();
    block.startEvent = CreateEventSem();
    if (!block.startEvent) return false;
    if (!StartThread(kindRoutines->readThread, &block, kReaderStackBytes)) {
        CloseEventSem(block.startEvent);
        block.startEvent = nullptr;
        return false;
    }
    // Only until the thread has taken its operation code.
    WaitEventSem(block.startEvent);
    CloseEventSem(block.startEvent);
    block.startEvent = nullptr;
    return true;
}

void ReaderNotStarted(uint16_t operation) {
    ShowMessage(LoadString(211), 212, 123, STYLE_WARNING);
    // A pass already under way cannot go on without its next block.
    if (operation == OP_READNEXT) AbandonPass();
}

void StartOperation(uint16_t operation) {
    ReaderStartBlock block;
    block.operation = operation;
    if (!StartReader(block)) {
        ReaderNotStarted(operation);
        return;
    }
    if (operation == OP_READNEXT) {
        if (progressDialog) SendMsg(progressDialog, UM_SHOWREADING);
        return;
    }
    if (const DialogTemplate* dialog = FindDialogTemplate(DialogId::Progress))
        RunDialog(mainWindow, *dialog, TIMERDLGPROC);
}
