// Server preparation: the local station's names, the requester and service
// checks, the user's privilege and the selected server.
#include <algorithm>

#include "resources/ids.h"
#include "resources/resources.h"
#include "server/server.h"
#include "services/netapi.h"
#include "shell/shell.h"
#include "shell/state.h"

namespace {
// Builds the shared picture of the local station (names, requester and service flags,
// administrator flag) and decides which server's log the program opens. The station query fills
// the user and computer names, the service check then leads to the privilege check, and the
// startup routine reads the resulting flags to choose between the local station, a server named on
// the command line and the selection dialog. Results travel through shared shell state rather than
// return values, so the order of the calls matters. The name check and the switch to another
// server also serve the server selection dialog.
constexpr size_t kWorkstationInfo0Size = 511;
constexpr size_t kWorkstationInfo10Size = 451;
constexpr size_t kServerInfo0Size = 16;
constexpr size_t kServiceInfoSize = 88;
constexpr size_t kUserInfo11Size = 86;
constexpr uint16_t kAdministrator = 2;

// MoreData passes for queries whose few fields are used even if the buffer was too small for
// everything; CheckRequester and CheckServerName accept only Ok.
bool Succeeded(NetResult result) { return result == ResultCode::Ok || result == ResultCode::MoreData; }

// Takes over the names of a workstation query; the computer name gets its
// two backslashes (the server check's result does not matter here).
void TakeStationNames(const WorkstationInfo& info) {
    userName = CopyBounded(info.userName, kUserNameMax);
    localComputerName = CopyBounded(info.computerName, kServerNameMax);
    CheckServerName(localComputerName, localComputerName);
}

enum class ServiceOutcome { NoSection, Started, NotStarted, Failed };

// The configuration is asked first, so a service without a section is never interrogated. Apart
// from the two uninstall states, every state of an answering service counts as started, including
// a pending or paused one.
ServiceOutcome LookAtService(const char* service) {
    if (!Succeeded(NetConfigSectionQuery(service, 0))) return ServiceOutcome::NoSection;
    uint16_t state = 0;
    const NetResult result = NetServiceControl(service, SERVICE_INTERROGATE, 0, kServiceInfoSize, state);
    if (result == ResultCode::ServiceNotStarted) return ServiceOutcome::NotStarted;
    if (result != ResultCode::Ok) return ServiceOutcome::Failed;
    if (state == SERVICE_STATE_UNINSTALLED || state == SERVICE_STATE_UNINSTALL_PENDING)
        return ServiceOutcome::NotStarted;
    return ServiceOutcome::Started;
}
}  // namespace

void CheckRequester() {
    WorkstationInfo info;
    if (NetWorkstationGetInfo(nullptr, 0, kWorkstationInfo0Size, info) == ResultCode::Ok) {
        requesterStarted = true;
        productRoot = info.productRoot;
        TakeStationNames(info);
    } else {
        // Any failure counts as not started here and clears the names, whereas PrepareLocalStation
        // reacts to two codes only and leaves the names alone.
        requesterStarted = false;
        userName.clear();
        localComputerName.clear();
    }
}

void PrepareLocalStation() {
    WorkstationInfo info;
    const NetResult result = NetWorkstationGetInfo(nullptr, 10, kWorkstationInfo10Size, info);
    if (Succeeded(result)) {
        requesterStarted = true;
        // The names must be in place before CheckStationServices, because the privilege check it
        // leads to looks up userName.
        TakeStationNames(info);
        ShowServerInTitle(localComputerName);
        localAdministrator = false;
        CheckStationServices();
    } else if (result == ResultCode::NetworkNotStarted || result == ResultCode::RequesterNotStarted) {
        requesterStarted = false;
    }
}

void CheckStationServices() {
    WorkstationInfo info;
    const NetResult result = NetWorkstationGetInfo(nullptr, 10, kWorkstationInfo10Size, info);
    if (result == ResultCode::NetworkNotStarted || result == ResultCode::RequesterNotStarted) {
        localServerStarted = false;
        return;
    }
    if (LookAtService("server") == ServiceOutcome::Started) {
        localServerStarted = true;
        CheckLocalPrivilege();
        return;
    }
    // Reached whenever "server" is not running, even if its query failed. A failed "peer" query
    // skips the privilege check, so localAdministrator keeps the value the caller left.
    switch (LookAtService("peer")) {
        case ServiceOutcome::Started:
            localServerStarted = true;
            CheckLocalPrivilege();
            break;
        case ServiceOutcome::NoSection:
        case ServiceOutcome::NotStarted:
            CheckLocalPrivilege();
            break;
        case ServiceOutcome::Failed:
            break;
    }
}

void CheckLocalPrivilege() {
    // Cleared first, so a failed lookup leaves the user without administrator rights; an unknown
    // user is not reported as an error.
    localAdministrator = false;
    uint16_t privilege = 0;
    const NetResult result = NetUserGetInfo(nullptr, userName.c_str(), 11, kUserInfo11Size, privilege);
    if (Succeeded(result)) {
        localAdministrator = privilege == kAdministrator;
    } else if (result != ResultCode::UserNotFound) {
        ShowErrorCode(result);
    }
}

void SelectLocalStation() {
    selectedServer = localComputerName;
    ShowServerInTitle(localComputerName);
    // The window may not exist yet when the station is selected.
    if (mainWindow) InvalidateWindow(mainWindow);
}

// Returns 0 for a usable name. A name refused for its length leaves target untouched, but
// NotAServer comes back with target already holding the normalized name, so callers clear it
// themselves. "SRV1" becomes "\\SRV1".
uint16_t CheckServerName(std::string& target, const std::string& name) {
    const size_t length = name.size();
    std::string normalized;
    if (length >= 2 && name[0] == '\\' && name[1] == '\\') {
        if (length > kServerNameMax) return ResultCode::BadServerName;
        normalized = name;
    } else {
        // The refusal is the length the name would have; never 0.
        if (length + 2 > kServerNameMax) return static_cast<uint16_t>(std::min<size_t>(length + 2, 0xFFFF));
        normalized = "\\\\" + name;
    }
    target = normalized;  // target and name may be the same text

    ServerInfo info;
    if (NetServerGetInfo(normalized.c_str(), 0, kServerInfo0Size, info) == ResultCode::Ok) return 0;
    // A workstation without a server service still keeps an error log.
    if (!kindRoutines->serversOnly && normalized == localComputerName) return 0;
    return ResultCode::NotAServer;
}

ServerPrivilege CheckServerPrivilege(const std::string& name) {
    uint16_t privilege = 0;
    // The local user's name is looked up on the named server, so the account there decides.
    const NetResult result = NetUserGetInfo(name.c_str(), userName.c_str(), 11, kUserInfo11Size, privilege);
    if (Succeeded(result)) return privilege == kAdministrator ? PRIVILEGE_ACCEPTED : PRIVILEGE_REFUSED;
    if (result == ResultCode::UserNotFound) return PRIVILEGE_USER_NOT_FOUND;
    // Every other error ends here too, so an unreachable server gets the same message as a missing
    // privilege.
    return PRIVILEGE_REFUSED;
}

int SwitchToServer(const std::string& name) {
    const std::string server = CopyBounded(name, kServerNameMax);  // name may be requestedServer
    // Only acceptance changes the selection and the title. After a refusal selectedServer still
    // holds the previous server, which ApplyServer puts back into its entry field.
    switch (CheckServerPrivilege(server)) {
        case PRIVILEGE_ACCEPTED:
            selectedServer = server;
            ShowServerInTitle(server);
            requestedServer.clear();
            return 1;
        case PRIVILEGE_USER_NOT_FOUND:
            ShowMessage(LoadString(233), 232, 118, STYLE_WARNING);
            return 0;
        case PRIVILEGE_REFUSED:
        default:
            ShowMessage(LoadString(224), 223, 107, STYLE_WARNING);
            return 0;
    }
}

bool PrepareServerAtStart(int argumentCount, const char* firstArgument) {
    const LogKindRoutines& kind = *kindRoutines;
    requestedServer.clear();
    selectedServer.clear();

    // With several arguments none is used; after the message the start goes on as if none had been
    // given.
    if (argumentCount > 1) {
        ShowMessage(LoadString(kind.wrongParameterTextId), 214, kind.wrongParameterHelpId, STYLE_NOTE);
    } else if (argumentCount == 1 && firstArgument) {
        const uint16_t result = CheckServerName(requestedServer, firstArgument);
        if (result != 0) {
            requestedServer.clear();
            // The text has no place for the code; it is shown as it stands.
            ShowMessage(LoadString(248), 249, 128, STYLE_WARNING);
        }
    }

    // Must precede the branches below: they use localComputerName, userName and the two local
    // flags set here.
    PrepareLocalStation();

    if (kind.serversOnly) {
        if (requestedServer.empty()) {
            SelectLocalStation();
            if (!localServerStarted) {
                ShowErrorCode(ResultCode::NotAServer);
                // Opens the server selection in place of the first read, since UM_READLOG is not
                // posted on this path.
                PostMsg(mainWindow, MSG_COMMAND, CommandId::SelectServer, CommandSource::Other);
                return true;
            }
            if (!localAdministrator) {
                ShowErrorCode(ResultCode::NotAdminLocal);
                // The only path that ends the program: the local server runs, but the user is not
                // its administrator.
                return false;
            }
        } else {
            SwitchToServer(requestedServer);
        }
    } else {
        // Here the local station is taken without testing its server service or the user's
        // privilege.
        if (requestedServer.empty())
            SelectLocalStation();
        else
            SwitchToServer(requestedServer);
    }
    PostMsg(mainWindow, UM_READLOG, OP_READ);
    return true;
}
