// Routines of the viewer shell that other subsystems call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/help/help.h"
#include "platform/window/window.h"
#include "services/netapi.h"

// Start-up and main loop; returns 0.
int StartViewer(int argc, char** argv);
// Registers the program's frame resources and creates its (hidden) frame and
// main window with `clientProc` (CLIENTWNDPROC in the programs); sets
// frameWindow and mainWindow. False when either could not be made.
bool CreateViewerFrame(WindowProc clientProc, const char* title);

// Text of at most `capacity` bytes: the longer text is cut there.
inline std::string CopyBounded(std::string_view text, size_t capacity) {
    return std::string(text.substr(0, capacity));
}

// Settings file: 20 bytes, little-endian (sort mode, 3 reserved bytes, x, y,
// width, height of the frame in bottom-left-origin pixels).
constexpr size_t kSettingsFileSize = 20;
constexpr size_t kSettingsPathMax = 123;
struct ViewerGeometry {
    uint32_t x = 0, y = 0, width = 0, height = 0;
};
extern std::string settingsPath;  // empty when the composed path did not fit
// The default frame geometry for a screen of the given size.
ViewerGeometry DefaultGeometry(int32_t screenWidth, int32_t screenHeight);
// productRoot + the program's settings file name; empty when over kSettingsPathMax.
std::string ComposeSettingsPath(const std::string& root, const char* fileName);
// Reads the settings file into `mode` and `geometry` (which hold the defaults):
// the sort byte always, each pair only when it passes its bounds. A missing,
// unreadable or short file changes nothing. Returns true when the file was read.
bool ReadSettingsFile(const std::string& path, uint8_t& mode, ViewerGeometry& geometry);
// Writes the 20 bytes as a whole (temporary file and rename); failures are not reported.
void WriteSettingsFile(const std::string& path, uint8_t mode, const ViewerGeometry& geometry);

// Main window.
MsgResult CLIENTWNDPROC(WinHandle window, uint32_t msg, MsgParam p1, MsgParam p2);
void FreeRecordTexts();
uint16_t ShowEmptyLog();
// Ends a pass that cannot go on: view hidden and redrawn, progress dialog
// closed, focus to the view, buffer released, pointer restored, view emptied.
void AbandonPass();

// Background reading.
constexpr size_t kReaderStackBytes = 256 * 1024;
bool StartReader(struct ReaderStartBlock& block);
// The main window's handling of UM_READLOG: starts the thread for `operation`.
void StartOperation(uint16_t operation);
// Releases readState.readBuffer (window thread, at the end of a pass).
void ReleaseReadBuffer();
MsgResult TIMERDLGPROC(WinHandle dialog, uint32_t msg, MsgParam p1, MsgParam p2);
MsgResult SortWaitDialog(WinHandle dialog, uint32_t msg, MsgParam p1, MsgParam p2);
// Opens the sort-wait dialog over `owner`: sorts the view with currentComparator.
void RunSortWaitDialog(WinHandle owner);
// The reader thread steps both kinds share: pointer, start event, server name.
// Returns the operation code; `serverName` receives the target for the service.
uint16_t BeginReaderThread(void* startBlock, std::string& serverName);
// Posts UM_READMORE or UM_READDONE as the thread's last act.
void EndReaderThread(uint16_t operation, uint16_t result, uint32_t bytesAvailable);
// The network operation of a reader thread with the rules both kinds share:
// OP_READ starts a pass (read state reset, buffer allocated, first block read),
// OP_READNEXT reads the next block, OP_CLEAR clears the log. Returns the result code.
using LogReadFn = uint16_t (*)(const char* target, LogReadHandle& handle, uint32_t offset, uint32_t flags,
                               void* buffer, uint32_t size, uint32_t& bytesRead, uint32_t& bytesAvailable);
using LogClearFn = uint16_t (*)(const char* target, const char* backupFile);
uint16_t PerformLogOperation(uint16_t operation, const std::string& server, LogReadFn read, LogClearFn clear,
                             uint32_t& bytesAvailable);

// Commands, message boxes, help.
void DispatchCommand(WinHandle window, uint16_t commandId);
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
void SetMenuItemEnabled(uint16_t itemId, bool enable);
void StartHelp();
void EndHelp();
extern HelpInstance helpInstance;
// The help library names StartHelp tries, in order (system paths).
std::vector<std::string> HelpLibraryCandidates(const std::string& root);
extern std::string helpLibraryUsed;  // the candidate the help instance was made from
// Help request of a dialog's Help button: the extended-help panel of the dialog.
void ShowHelpPanel(uint16_t panel);
MsgResult ABOUTDLGPROC(WinHandle dialog, uint32_t msg, MsgParam p1, MsgParam p2);

// Text cleaning (in place, never longer).
void JoinMessageLines(char* text);
void SqueezeBlanks(char* text);
