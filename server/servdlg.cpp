// The server selection dialog: the servers of the station's domain in two
// columns (name and comment), the local station as an extra row where its log
// can be read, and an entry field for a typed or chosen name. A successful
// switch has the main window empty its view and read the new server's log.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "resources/ids.h"
#include "resources/resources.h"
#include "server/server.h"
#include "services/netapi.h"
#include "shell/shell.h"
#include "shell/state.h"

namespace {

constexpr intptr_t kLocalRowHandle = -1;
constexpr size_t kLocalLabelMax = 29;
constexpr size_t kLocalDescriptionMax = 255;
constexpr uint16_t kServerListLevel = 1;
// Texts: "--Hier--", "(Lokale Datenstation %s)", and the boxes (text, title, help id).
constexpr uint16_t kLocalLabelId = 203;
constexpr uint16_t kLocalDescriptionId = 204;
constexpr uint16_t kBadNameTextId = 216, kBadNameTitleId = 215, kBadNameHelpId = 103;
constexpr uint16_t kNoMemoryTextId = 220, kNoMemoryTitleId = 219, kNoMemoryHelpId = 105;
constexpr uint16_t kNoServersTextId = 222, kNoServersTitleId = 221, kNoServersHelpId = 106;

// Dialog state; the dialog exists once at a time.
std::vector<ServerListEntry> serverBuffer;  // entries of the last list call while the dialog is open
uint16_t serverCount = 0;
std::string localLabel;        // "--Hier--", loaded once per process
std::string localDescription;  // "(Lokale Datenstation \\NAME)"
int16_t nameColumnOffset = 0;
int16_t commentColumnOffset = 0;
bool enterPending = false;

void ReleaseServerBuffer() {
    serverBuffer.clear();
    serverBuffer.shrink_to_fit();
    serverCount = 0;
}

// A server name without its two leading backslashes.
std::string BareName(const std::string& name) {
    return name.size() >= 2 && name[0] == '\\' && name[1] == '\\' ? name.substr(2) : name;
}

// Names compare without regard to the case of the letters A to Z.
bool SameServerName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    for (size_t i = 0; i < a.size(); ++i) {
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

std::string FormatWithText(uint16_t patternId, const std::string& text, size_t capacity) {
    const std::string pattern = LoadString(patternId);
    std::vector<char> buffer(capacity + 1);
    std::snprintf(buffer.data(), buffer.size(), pattern.c_str(), text.c_str());
    return std::string(buffer.data());
}

// The entry of a row's handle, or null for the local-station row.
const ServerListEntry* EntryOf(intptr_t handle) {
    if (handle < 0 || static_cast<size_t>(handle) >= serverBuffer.size()) return nullptr;
    return &serverBuffer[static_cast<size_t>(handle)];
}

void CopySelection(WinHandle dialog) {
    const int32_t row = ListSelection(dialog, ServerSelectControl::ServerList);
    if (row < 0) return;
    const intptr_t handle = ListItemHandle(dialog, ServerSelectControl::ServerList, row);
    if (handle == kLocalRowHandle) {
        SetControlText(dialog, ServerSelectControl::ServerName, BareName(localComputerName));
    } else if (const ServerListEntry* entry = EntryOf(handle)) {
        SetControlText(dialog, ServerSelectControl::ServerName, entry->name);
    }
}

void CloseServerDialog(WinHandle dialog) {
    ReleaseServerBuffer();
    DismissDialog(dialog, 0);
}

// Checks the typed name and switches to it; the dialog closes when the server
// is switched to, or is the one already shown.
void ApplyServer(WinHandle dialog) {
    const std::string typed = ControlText(dialog, ServerSelectControl::ServerName, kServerNameMax);
    if (CheckServerName(requestedServer, typed) != 0) {
        ShowMessage(FormatWithText(kBadNameTextId, typed, kTextBufferSize - 1), kBadNameTitleId,
                    kBadNameHelpId, STYLE_WARNING);
        requestedServer.clear();
        return;
    }
    SetPointer(POINTER_WAIT);
    if (!SameServerName(requestedServer, selectedServer)) {
        if (SameServerName(requestedServer, localComputerName)) {
            SelectLocalStation();  // the local station needs no privilege check
        } else if (SwitchToServer(requestedServer) == 0) {
            requestedServer.clear();
            SetControlText(dialog, ServerSelectControl::ServerName, BareName(selectedServer));
            SetPointer(POINTER_ARROW);
            return;
        }
        requestedServer.clear();
        PostMsg(mainWindow, UM_RESETVIEW, OP_READ, 0);
    }
    CloseServerDialog(dialog);
    SetPointer(POINTER_ARROW);
}

void StartServerDialog(WinHandle dialog) {
    SetPointer(POINTER_WAIT);
    enterPending = false;
    if (lineHeight > 0) ListSetItemHeight(dialog, ServerSelectControl::ServerList, lineHeight);
    if (!FillServerList(dialog)) {
        CloseServerDialog(dialog);
        SetPointer(POINTER_ARROW);  // no wait pointer is left behind
        return;
    }
    SetTextLimit(dialog, ServerSelectControl::ServerName, kServerNameMax);
    ListSelect(dialog, ServerSelectControl::ServerList, 0);  // its notification fills the entry field
    CentreDialog(dialog);
    const int32_t listX = ChildRect(dialog, ServerSelectControl::ServerList).x;
    nameColumnOffset = static_cast<int16_t>(ChildRect(dialog, ServerSelectControl::NameHeading).x - listX);
    commentColumnOffset =
        static_cast<int16_t>(ChildRect(dialog, ServerSelectControl::CommentHeading).x - listX);
    SetPointer(POINTER_ARROW);
}

}  // namespace

bool FillServerList(WinHandle dialog) {
    const PointerKind saved = CurrentPointer();
    SetPointer(POINTER_WAIT);
    ReleaseServerBuffer();
    ListClear(dialog, ServerSelectControl::ServerList);

    std::vector<ServerListEntry> entries;
    uint16_t returned = 0;
    uint16_t available = 0;
    NetResult result = NetServerEnum(kServerListLevel, 0, SERVER_TYPE_SERVER, entries, returned, available);
    if (result == ResultCode::MoreData || result == ResultCode::BufferTooSmall) {
        // Sized for every entry available: no 16-bit limit on the buffer size.
        const size_t size = static_cast<size_t>(available) * kServerListEntryBytes;
        try {
            serverBuffer.reserve(available);
        } catch (const std::bad_alloc&) {
            ShowMessage(LoadString(kNoMemoryTextId), kNoMemoryTitleId, kNoMemoryHelpId, STYLE_ERROR);
            SetPointer(saved);
            return false;
        }
        result = NetServerEnum(kServerListLevel, size, SERVER_TYPE_SERVER, serverBuffer, returned, available);
    } else {
        serverBuffer = std::move(entries);
    }
    if (result != ResultCode::Ok && result != ResultCode::MoreData) {
        ShowMessage(LoadString(kNoServersTextId), kNoServersTitleId, kNoServersHelpId, STYLE_ERROR);
        SetPointer(POINTER_ARROW);
        return false;
    }

    serverCount = returned;
    if (serverBuffer.size() > serverCount) serverBuffer.resize(serverCount);
    for (uint16_t i = 0; i < serverBuffer.size(); ++i) {
        ListInsert(dialog, ServerSelectControl::ServerList, i, serverBuffer[i].name, i);
        if (serverBuffer[i].hasComment) ListSetItemDescription(dialog, ServerSelectControl::ServerList, i, serverBuffer[i].comment);
    }
    if (localLabel.empty()) {
        localLabel = CopyBounded(LoadString(kLocalLabelId), kLocalLabelMax);
        localDescription = FormatWithText(kLocalDescriptionId, localComputerName, kLocalDescriptionMax);
    }
    if (localServerStarted || !kindRoutines->serversOnly) {
        ListInsert(dialog, ServerSelectControl::ServerList, 0, localLabel, kLocalRowHandle);
        ListSetItemDescription(dialog, ServerSelectControl::ServerList, 0, localDescription);
    }
    SetPointer(saved);
    return true;
}

MsgResult DrawServerItem(const DrawItemRequest& request) {
    if (request.selectionOnly) return 1;  // the list shows the selection itself
    FillItemBackground(request.context, request.rect);
    const ServerListEntry* entry = EntryOf(request.handle);
    const bool localRow = request.handle == kLocalRowHandle;
    const int32_t right = request.rect.x + request.rect.width;

    WinRect column = request.rect;
    column.x = nameColumnOffset;
    column.width = right - column.x;
    if (localRow) {
        DrawItemText(request.context, column, localLabel);
    } else if (entry) {
        DrawItemText(request.context, column, entry->name);
    }

    column.x = commentColumnOffset;
    column.width = right - column.x;
    if (localRow) {
        DrawItemText(request.context, column, localDescription);
    } else if (entry && entry->hasComment && !entry->comment.empty()) {
        DrawItemText(request.context, column, entry->comment);
    }
    return 1;
}

MsgResult SERVDLGPROC(WinHandle dialog, uint32_t msg, MsgParam p1, MsgParam p2) {
    switch (msg) {
        case MSG_INITDIALOG:
            StartServerDialog(dialog);
            return 0;
        case MSG_DRAWITEM:
            return DrawServerItem(*reinterpret_cast<const DrawItemRequest*>(p2));
        case MSG_CONTROL:
            if (LowWord(p1) == ServerSelectControl::ServerList) {
                const uint16_t notification = HighWord(p1);
                if (notification == NOTIFY_LIST_SELECT) {
                    SendMsg(dialog, UM_COPYSELECTION);
                } else if (notification == NOTIFY_LIST_ENTER) {
                    enterPending = true;
                    SendMsg(dialog, UM_APPLYSERVER);
                    return 0;
                }
            }
            return DefaultDialogProc(dialog, msg, p1, p2);
        case UM_COPYSELECTION:
            CopySelection(dialog);
            return 0;
        case UM_APPLYSERVER:
            ApplyServer(dialog);
            return 0;
        case MSG_COMMAND:
            if (LowWord(p1) == ServerSelectControl::Ok) {
                if (ControlText(dialog, ServerSelectControl::ServerName, kServerNameMax).empty())
                    SendMsg(dialog, UM_COPYSELECTION);
                if (enterPending) {
                    enterPending = false;
                } else {
                    SendMsg(dialog, UM_APPLYSERVER);
                }
                return 0;
            }
            CloseServerDialog(dialog);  // Cancel and every other command
            return 0;
        case MSG_CLOSE:
            CloseServerDialog(dialog);
            return 0;
        case MSG_HELP:
            ShowHelpPanel(HelpPanel::ServerSelect);
            return 0;
        case MSG_DESTROY:
            ReleaseServerBuffer();
            return DefaultDialogProc(dialog, msg, p1, p2);
        default:
            return DefaultDialogProc(dialog, msg, p1, p2);
    }
}
