// The main window: the client window of the frame. It owns the record view
// and receives every message of the read protocol.
#include <cstring>

#include "platform/base/trace.h"
#include "resources/ids.h"
#include "resources/resources.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "viewer/viewer.h"

namespace {
constexpr uint16_t kRecordViewId = 50;

void CloseProgressDialog() {
    if (progressDialog) SendMsg(progressDialog, MSG_CLOSE);
}

void CreateTheRecordView(WinHandle window) {
    lineHeight = DefaultFontLineHeight(window);
    recordView = CreateRecordView(window, kRecordViewId, window);
    if (!recordView) return;
    const uint16_t nameId = kindRoutines->recordViewNameId;
    RecordViewSetNames(recordView, LoadString(nameId), LoadString(static_cast<uint16_t>(nameId + 1)));
    const WinRect client = QueryWindowRect(window);
    SetWindowRect(recordView, WinRect{0, 0, client.width, client.height});
}

// Enables the items of a pull-down that need entries in the log.
void SetMenuState(uint16_t pullDown) {
    const bool enable = !readState.logEmpty;
    switch (pullDown) {
        case PullDownId::File:
            SetMenuItemEnabled(CommandId::Print, enable);
            SetMenuItemEnabled(CommandId::SaveToFile, enable);
            break;
        case PullDownId::Selected:
            SetMenuItemEnabled(CommandId::Details, enable);
            break;
        case PullDownId::View:
            SetMenuItemEnabled(CommandId::Sort, enable);
            break;
        default:
            break;
    }
}

// UM_READMORE: a block waits in readBuffer and more data on the server.
void EndOfBlock() {
    if (readState.firstBlock) TracePhase("first-block");
    RecordStore* store = ViewStore();
    if (readState.builtReady && readState.built.decoded.result == 0 && store && store == readState.store) {
        // The reader thread has decoded the block: the next block is read and
        // decoded while this one goes into the view (by the reader kept for the
        // pass, or a new one). What is shown, and when, stays as with the next
        // read started after the block: the count of this block, then the
        // reading text (or the box of a thread that did not start).
        const BuiltBlock built = TakeBuiltBlock();
        bool started = KeptReaderGoesOn();
        if (!started) {
            ReaderStartBlock next;
            next.operation = OP_READNEXT;
            started = StartReader(next);
        }
        HandOverBuiltBlock(built);  // cannot fail: the store is there
        if (!started) {
            ReaderNotStarted(OP_READNEXT);
        } else if (progressDialog) {
            SendMsg(progressDialog, UM_SHOWREADING);
        }
        return;
    }
    // The block goes the way of a decoder on this thread: a reader kept for
    // the next one may not post it.
    StopKeptReader();
    uint16_t result = DecodeReadBlock();
    if (result == ResultCode::LogDamaged) {
        ShowErrorCode(result);
        result = 0;
    }
    if (result == 0) {
        PostMsg(mainWindow, UM_READLOG, OP_READNEXT);
        return;
    }
    ShowErrorCode(result);
    AbandonPass();
}

// UM_READDONE: the operation and its result.
void EndOfPass(ReadDone done) {
    const uint16_t operation = done.operation;
    uint16_t result = done.result;
    const bool damaged = result == ResultCode::LogDamaged;
    if (damaged) {
        ShowErrorCode(result);
        result = 0;
    }
    if (result == 0) {
        if (operation == OP_READ || operation == OP_READNEXT) {
            if (operation == OP_READ) TracePhase("first-block");
            result = readState.logEmpty ? ShowEmptyLog() : DecodeReadBlock();
            TracePhase("last-block");
            // The decoder stopped at a damaged entry: the entries before it stand (one box per pass).
            if (result == ResultCode::LogDamaged) {
                if (!damaged) ShowErrorCode(result);
                result = 0;
            }
        } else if (operation == OP_CLEAR) {
            ShowEmptyLog();
        }
    }
    ReleaseReadBuffer();

    if (result == 0) {
        if (progressDialog) SendMsg(progressDialog, UM_SHOWSORTING);
        if (RecordStore* store = ViewStore()) {
            SortView(*store);
            if (RecordHeader* first = store->First())
                store->SetEmphasis(first, EMPHASIS_SELECTED | EMPHASIS_CURSORED, true);
            TracePhase("sorted");
        }
        RecordViewSettings settings;
        settings.detailWithTitles = true;
        if (readState.logEmpty) {
            settings.splitLastColumn = -1;
            settings.splitBarPosition = 0;
        } else {
            settings.splitLastColumn = kindRoutines->splitLastColumn;
            settings.splitBarPosition = kSplitBarPosition;
        }
        if (recordView) {
            RecordViewApplySettings(recordView, settings);
            ShowWindow(recordView, true);
        }
    } else {
        ShowErrorCode(result);
        if (recordView) ShowWindow(recordView, false);
        PostMsg(mainWindow, UM_RESETVIEW, 0);
    }
    if (recordView) InvalidateWindow(recordView);
    CloseProgressDialog();
    if (recordView) SetFocusWindow(recordView);
    TraceWhenPainted(mainWindow, "painted");
}

// UM_RESETVIEW: empties the view; a non-zero operation is started afterwards.
void ResetView(MsgParam operation) {
    FreeRecordTexts();
    if (RecordStore* store = ViewStore()) {
        store->RemoveAllRecords();
        store->RemoveAllColumns();
    }
    if (operation != 0) PostMsg(mainWindow, UM_READLOG, operation);
}
}  // namespace

// Record texts live in the record store's arena and go with RemoveAllRecords;
// there is nothing to release record by record.
void FreeRecordTexts() {}

uint16_t ShowEmptyLog() {
    readState.entryCount = 1;
    RecordStore* store = ViewStore();
    if (!store) return ResultCode::NotEnoughMemory;
    return kindRoutines->setColumns(*store, readState.entryCount, false);
}

void AbandonPass() {
    StopKeptReader();
    if (recordView) {
        ShowWindow(recordView, false);
        InvalidateWindow(recordView);
    }
    CloseProgressDialog();
    if (recordView) SetFocusWindow(recordView);
    ReleaseReadBuffer();
    // No reader thread is left to put the pointer of the pass back.
    SetPointer(readState.savedPointer);
    PostMsg(mainWindow, UM_RESETVIEW, 0);
}

MsgResult CLIENTWNDPROC(WinHandle window, uint32_t msg, MsgParam p1, MsgParam p2) {
    switch (msg) {
        case MSG_CREATE:
            mainWindow = window;
            menuBar = FrameMenuBar(ParentOf(window));
            return DefaultWindowProc(window, msg, p1, p2);
        case UM_CREATEVIEW:
            CreateTheRecordView(window);
            return 0;
        case MSG_SIZE:
            if (recordView)
                SetWindowRect(recordView, WinRect{0, 0, static_cast<int32_t>(p1), static_cast<int32_t>(p2)});
            return DefaultWindowProc(window, msg, p1, p2);
        case MSG_COMMAND:
            DispatchCommand(window, LowWord(p1));
            return 1;
        case MSG_CONTROL:
            if (HighWord(p1) == NOTIFY_RECORD_ENTER) {
                SendMsg(window, MSG_COMMAND, CommandId::Details, CommandSource::Other);
                return 1;
            }
            return DefaultWindowProc(window, msg, p1, p2);
        case MSG_MENUOPEN:
            SetMenuState(LowWord(p1));
            return 0;
        case MSG_MOUSEMOVE:
            if (kindRoutines->waitPointerOverWindow)
                SetPointer(progressDialog ? POINTER_WAIT : POINTER_ARROW);
            return DefaultWindowProc(window, msg, p1, p2);
        case MSG_CLOSE:
            FreeRecordTexts();
            PostMsg(window, MSG_QUIT);
            return 0;
        case MSG_HELP:  // F1 on a highlighted menu item: the item's panel of the help table
            if (helpInstance) HelpShowForControl(helpInstance, kindRoutines->resourceId, static_cast<uint16_t>(p1));
            return 0;
        case MSG_KEYSHELP:
            return 24;
        case UM_READLOG:
            StartOperation(LowWord(p1));
            return 1;
        case UM_READMORE:
            EndOfBlock();
            return 1;
        case UM_READDONE:
            EndOfPass(UnpackReadDone(p1));
            return 1;
        case UM_RESETVIEW:
            ResetView(p1);
            return 0;
        default:
            return DefaultWindowProc(window, msg, p1, p2);
    }
}
