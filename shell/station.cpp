/*
 * Holds the station globals and maps the selected server to a service target, so that choosing
 * this station by name gives the empty text.
 */
#include "shell/station.h"

std::string localComputerName;
std::string userName;
std::string productRoot;
bool requesterStarted = false;
bool localServerStarted = false;
bool localAdministrator = false;
std::string selectedServer;
std::string requestedServer;
std::string titlePattern;
uint32_t taskListEntry = 0;

std::string ServiceTargetName() {
    if (selectedServer == localComputerName) return {};
    return selectedServer;
}
