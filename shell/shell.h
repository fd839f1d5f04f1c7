// What every window and dialog of the viewers shares, below the log kinds:
// message boxes and the error box of a result code, centring, help panels,
// the wait dialogs, the reader thread's steps, and text cleaning.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/help/help.h"
#include "platform/window/window.h"
#include "services/netapi.h"
#include "shell/state.h"

// Text of at most `capacity` bytes: the longer text is cut there.
inline std::string CopyBounded(std::string_view text, size_t capacity) {
    return std::string(text.substr(0, capacity));
}

// Background reading: the reader thread's half.
// Releases readState.readBuffer (window thread, at the end of a pass).
void ReleaseReadBuffer();
// The reader thread steps both kinds share: pointer, start event, server name.
// Returns the operation code; `serverName` receives the target for the service.
uint16_t BeginReaderThread(void* startBlock, std::string& serverName);
// Posts UM_READMORE or UM_READDONE as the thread's last act. After a block
// whose records it built, the thread stays for the pass: it reads and builds
// the next block at once and posts it when the window thread lets it go on
// (KeptReaderGoesOn), in place of a new reader thread with OP_READNEXT.
void EndReaderThread(uint16_t operation, uint16_t result, uint32_t bytesAvailable);
// Window thread, handling UM_READMORE: lets a kept reader post its next
// block; false when no reader was kept (a new one must be started).
bool KeptReaderGoesOn();
// Window thread: a kept reader is let go without posting anything more,
// once it is done with the block it read ahead (its records stay in the
// store's arena, unused). Nothing when no reader is kept.
void StopKeptReader();
// The network operation of a reader thread with the rules both kinds share:
// OP_READ starts a pass (read state reset, buffer allocated, first block read),
// OP_READNEXT reads the next block, OP_CLEAR clears the log. Returns the result code.
using LogReadFn = uint16_t (*)(const char* target, LogReadHandle& handle, uint32_t offset, uint32_t flags,
                               void* buffer, uint32_t size, uint32_t& bytesRead, uint32_t& bytesAvailable);
using LogClearFn = uint16_t (*)(const char* target, const char* backupFile);
uint16_t PerformLogOperation(uint16_t operation, const std::string& server, LogReadFn read, LogClearFn clear,
                             uint32_t& bytesAvailable);

// Decodes the block in readState.readBuffer with `decode` into the view's
// store: the walked entries are added to readState.entryCount, the decoded
// ones counted in the progress dialog. The decoder's result; 8 without a store.
uint16_t DecodeReadBuffer(BlockDecoder decode);
// The two steps of decoding on two threads (for a kind with a builder):
// the reader thread builds the records of the block in readState.readBuffer
// into readState.store (BuildReadBuffer); the window thread takes them
// (TakeBuiltBlock, before it starts the next reader) and inserts them into the
// view's store with the progress shown as DecodeReadBuffer shows it
// (HandOverBuiltBlock; its result is the decoder's, 8 without a store).
void BuildReadBuffer(BlockBuilder build);
BuiltBlock TakeBuiltBlock();
uint16_t HandOverBuiltBlock(const BuiltBlock& built);
// The block of the reader's last message into the view: the records the
// reader built, or else the block decoded here with the kind's decoder.
uint16_t DecodeReadBlock();
// The progress of a decoder: counts an entry (false) and shows the count
// every 10 entries and at the end of a block (true).
void ReportDecodeProgress(bool blockDone);

// The progress dialog of a pass and the sort-wait dialog (template 10140).
MsgResult TIMERDLGPROC(WinHandle dialog, uint32_t msg, MsgParam p1, MsgParam p2);
MsgResult SortWaitDialog(WinHandle dialog, uint32_t msg, MsgParam p1, MsgParam p2);
// Opens the sort-wait dialog over `owner`: sorts the view with currentComparator.
void RunSortWaitDialog(WinHandle owner);
// Sorts `store` with currentComparator: over keys where the kind has them.
void SortView(RecordStore& store);

// Message boxes.
enum MessageStyle : uint32_t { STYLE_YESNO = 1, STYLE_NOTE, STYLE_WARNING, STYLE_ERROR, STYLE_PLAIN_WARNING };
uint32_t ShowMessage(const std::string& text, uint16_t titleId, uint16_t helpId, MessageStyle style);
uint32_t ShowErrorCode(uint16_t code);
uint16_t LookUpCodeText(uint16_t code);
extern std::string errorText;  // at most 255 characters
extern uint16_t errorHelpId;
void CentreDialog(WinHandle dialog);
// The arithmetic of CentreDialog: centred over `owner`, kept on `desktop`,
// positions as signed 16-bit values (bottom-left origin).
void CentredPosition(const WinRect& desktop, const WinRect& owner, const WinRect& dialog, int16_t& x,
                     int16_t& y);

// Help: the program's help instance (made by the start-up) and the request of
// a dialog's Help button: the extended-help panel of the dialog.
extern HelpInstance helpInstance;
void ShowHelpPanel(uint16_t panel);

// Text cleaning (in place, never longer).
void JoinMessageLines(char* text);
void SqueezeBlanks(char* text);
