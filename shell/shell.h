// Routines of the viewer shell that other subsystems call.
#pragma once

#include <cstdint>
#include <string>

#include "platform/help/help.h"
#include "platform/window/window.h"

// Start-up and main loop; returns 0.
int StartViewer(int argc, char** argv);

// Main window.
MsgResult CLIENTWNDPROC(WinHandle window, uint32_t msg, MsgParam p1, MsgParam p2);
void FreeRecordTexts();
uint16_t ShowEmptyLog();

// Background reading.
bool StartReader(struct ReaderStartBlock& block);
MsgResult TIMERDLGPROC(WinHandle dialog, uint32_t msg, MsgParam p1, MsgParam p2);
MsgResult SortWaitDialog(WinHandle dialog, uint32_t msg, MsgParam p1, MsgParam p2);
// Opens the sort-wait dialog over `owner`: sorts the view with currentComparator.
void RunSortWaitDialog(WinHandle owner);
// The reader thread steps both kinds share: pointer, start event, server name.
// Returns the operation code; `serverName` receives the target for the service.
uint16_t BeginReaderThread(void* startBlock, std::string& serverName);
// Posts UM_READMORE or UM_READDONE as the thread's last act.
void EndReaderThread(uint16_t operation, uint16_t result, uint32_t bytesAvailable);

// Commands, message boxes, help.
void DispatchCommand(WinHandle window, uint16_t commandId);
enum MessageStyle : uint32_t { STYLE_YESNO = 1, STYLE_NOTE, STYLE_WARNING, STYLE_ERROR, STYLE_PLAIN_WARNING };
uint32_t ShowMessage(const std::string& text, uint16_t titleId, uint16_t helpId, MessageStyle style);
uint32_t ShowErrorCode(uint16_t code);
uint16_t LookUpCodeText(uint16_t code);
extern std::string errorText;  // at most 255 characters
extern uint16_t errorHelpId;
void CentreDialog(WinHandle dialog);
void SetMenuItemEnabled(uint16_t itemId, bool enable);
void StartHelp();
void EndHelp();
extern HelpInstance helpInstance;
// Help request of a dialog's Help button: the extended-help panel of the dialog.
void ShowHelpPanel(uint16_t panel);
MsgResult ABOUTDLGPROC(WinHandle dialog, uint32_t msg, MsgParam p1, MsgParam p2);

// Text cleaning (in place, never longer).
void JoinMessageLines(char* text);
void SqueezeBlanks(char* text);
