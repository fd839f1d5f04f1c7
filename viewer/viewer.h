// The viewer: start-up, settings file, main window, command dispatch, the
// window-thread half of the read protocol, help start and the About dialog.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/window.h"

// Start-up and main loop; returns 0.
int StartViewer(int argc, char** argv);
// Registers the program's frame resources and creates its (hidden) frame and
// main window with `clientProc` (CLIENTWNDPROC in the programs); sets
// frameWindow and mainWindow. False when either could not be made.
bool CreateViewerFrame(WindowProc clientProc, const char* title);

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

// Background reading: the window thread's half.
constexpr size_t kReaderStackBytes = 256 * 1024;
bool StartReader(struct ReaderStartBlock& block);
// The main window's handling of UM_READLOG: starts the thread for `operation`.
void StartOperation(uint16_t operation);
// What follows when the thread of `operation` could not be started: the
// warning box, and a pass under way abandoned.
void ReaderNotStarted(uint16_t operation);

// Commands and help.
void DispatchCommand(WinHandle window, uint16_t commandId);
void SetMenuItemEnabled(uint16_t itemId, bool enable);
void StartHelp();
void EndHelp();
// The help library names StartHelp tries, in order (system paths).
std::vector<std::string> HelpLibraryCandidates(const std::string& root);
extern std::string helpLibraryUsed;  // the candidate the help instance was made from
MsgResult ABOUTDLGPROC(WinHandle dialog, uint32_t msg, MsgParam p1, MsgParam p2);
