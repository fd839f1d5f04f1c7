// Server preparation: the local station's names, the requester and service
// checks, the user's privilege, the selected server and the window title.
// Server names carry two leading backslashes; the empty text means this station.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window/window.h"
#include "shell/state.h"
#include "shell/station.h"

enum ServerPrivilege { PRIVILEGE_ACCEPTED, PRIVILEGE_REFUSED, PRIVILEGE_USER_NOT_FOUND };

void CheckRequester();
void PrepareLocalStation();
void CheckStationServices();
void CheckLocalPrivilege();
void SelectLocalStation();
uint16_t CheckServerName(std::string& target, const std::string& name);
ServerPrivilege CheckServerPrivilege(const std::string& name);
int SwitchToServer(const std::string& name);
void ShowServerInTitle(const std::string& text);
// Returns false when the program must end at once (ExitEarly).
bool PrepareServerAtStart(int argumentCount, const char* firstArgument);

// Dialog procedures of this subsystem.
MsgResult SERVDLGPROC(WinHandle dialog, uint32_t msg, MsgParam p1, MsgParam p2);
MsgResult LOGSIZEPROC(WinHandle dialog, uint32_t msg, MsgParam p1, MsgParam p2);
// The log size of each program for its kind table: the audit log size of a
// server (1-65535 KB) and the error log size of a station (2-32767 KB).
extern const LogSizeRules kAuditLogSize;
extern const LogSizeRules kErrorLogSize;

// Server selection dialog: fills list 10077 with the servers of the domain and
// the local-station row; false when the list cannot be filled (box shown).
bool FillServerList(WinHandle dialog);
// Draws one row of the server list in two columns; always reports it drawn.
MsgResult DrawServerItem(const DrawItemRequest& request);
// A decimal text as the standard library converts it to an integer: leading
// white space, one optional sign, the digits up to the first other character;
// 0 without digits.
int32_t DecimalTextValue(const std::string& text);
