// The station globals: this station's names, the requester and server
// service state, the user's privilege, the selected server and the title.
// Server names carry two leading backslashes; the empty text means this station.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t kServerNameMax = 17;  // two backslashes and at most 15 characters
constexpr size_t kUserNameMax = 35;
constexpr size_t kTitlePatternMax = 58;

extern std::string localComputerName;
extern std::string userName;
extern std::string productRoot;
extern bool requesterStarted;
extern bool localServerStarted;
extern bool localAdministrator;
extern std::string selectedServer;
extern std::string requestedServer;
extern std::string titlePattern;
extern uint32_t taskListEntry;

// The name the reader threads and the log size dialog pass to the service:
// "" when selectedServer equals localComputerName byte for byte.
std::string ServiceTargetName();
