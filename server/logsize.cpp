// The log size dialog: shows and changes the maximum size in kilobytes of the
// log the program displays: the audit log size of a server in trailview, the
// error log size of a station in faultview.
#include <string>

#include "resources/ids.h"
#include "resources/resources.h"
#include "server/server.h"
#include "services/netapi.h"
#include "shell/shell.h"
#include "shell/state.h"

namespace {

constexpr uint16_t kSizeFieldLimit = 5;
constexpr uint16_t kRangeTitleId = 247;  // "Größe nicht im gültigen Bereich"

const LogSizeRules& Rules() { return *kindRoutines->logSize; }

// The station whose setting is read and written: empty for the local station.
std::string sizeTarget;

void StartLogSizeDialog(WinHandle dialog) {
    const PointerKind saved = CurrentPointer();
    SetPointer(POINTER_WAIT);
    sizeTarget = CopyBounded(ServiceTargetName(), kServerNameMax);
    uint16_t size = 0;
    if (const NetResult result = Rules().read(sizeTarget.c_str(), size); result != ResultCode::Ok) {
        ShowErrorCode(result);
        SetPointer(saved);
        DismissDialog(dialog, 0);
        return;
    }
    SetControlText(dialog, LogSizeControl::Size, std::to_string(size));
    SetTextLimit(dialog, LogSizeControl::Size, kSizeFieldLimit);
    CentreDialog(dialog);
    SetPointer(saved);
}

void ChangeLogSize(WinHandle dialog) {
    const PointerKind remembered = CurrentPointer();
    SetPointer(POINTER_WAIT);
    const LogSizeRules& kind = Rules();
    const auto size = static_cast<uint32_t>(DecimalTextValue(ControlText(dialog, LogSizeControl::Size)));
    if (size < kind.minimum || size > kind.maximum) {
        ShowMessage(LoadString(kind.rangeTextId), kRangeTitleId, kind.rangeHelpId, STYLE_WARNING);
        SetPointer(remembered);
        return;
    }
    const NetResult result = Rules().write(sizeTarget.c_str(), static_cast<uint16_t>(size));
    SetPointer(remembered);
    if (result != ResultCode::Ok) ShowErrorCode(result);
    DismissDialog(dialog, 1);
}

// The audit log size of a server: server information at level 2 (134 bytes;
// 234 counts as success).
uint16_t ReadAuditLogSize(const char* target, uint16_t& size) {
    ServerInfo info;
    const NetResult result = NetServerGetInfo(target, 2, 134, info);
    size = info.maxAuditLogKB;
    return result == ResultCode::MoreData ? NetResult{ResultCode::Ok} : result;
}
uint16_t WriteAuditLogSize(const char* target, uint16_t size) {
    return NetServerSetInfo(target, 2, SERVER_SETTING_MAXAUDITLOG, size);
}

// The error log size of a station: workstation information at level 0 (511
// bytes; 0 only).
uint16_t ReadErrorLogSize(const char* target, uint16_t& size) {
    WorkstationInfo info;
    const NetResult result = NetWorkstationGetInfo(target, 0, 511, info);
    size = info.maxErrorLogKB;
    return result;
}
uint16_t WriteErrorLogSize(const char* target, uint16_t size) {
    return NetWorkstationSetInfo(target, 0, WKSTA_SETTING_MAXERRORLOG, size);
}
}  // namespace

const LogSizeRules kAuditLogSize{
    1, 65535, 366, 131, HelpPanel::AuditLogSize, ReadAuditLogSize, WriteAuditLogSize};
const LogSizeRules kErrorLogSize{
    2, 32767, 290, 127, HelpPanel::ErrorLogSize, ReadErrorLogSize, WriteErrorLogSize};

int32_t DecimalTextValue(const std::string& text) {
    size_t i = 0;
    auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (i < text.size() && isSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > INT32_MAX) value = INT32_MAX + int64_t{1};  // kept in range, the sign still applies
    }
    if (negative) value = -value;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

MsgResult LOGSIZEPROC(WinHandle dialog, uint32_t msg, MsgParam p1, MsgParam p2) {
    switch (msg) {
        case MSG_INITDIALOG:
            StartLogSizeDialog(dialog);
            return 0;
        case MSG_COMMAND:
            if (LowWord(p1) == LogSizeControl::Ok) {
                ChangeLogSize(dialog);
            } else {
                DismissDialog(dialog, 0);  // Cancel and every other command
            }
            return 0;
        case MSG_CLOSE:
            DismissDialog(dialog, 0);
            return 0;
        case MSG_HELP:
            ShowHelpPanel(Rules().helpPanel);
            return 0;
        default:
            return DefaultDialogProc(dialog, msg, p1, p2);
    }
}
