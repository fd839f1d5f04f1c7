// The details dialog "Prüfereignisdetails": one record with all its texts;
// Next and Previous step through the record view in its current order.
#include <array>

#include "audit/audit.h"
#include "output/output.h"
#include "shell/shell.h"
#include "shell/state.h"

namespace {
enum : uint16_t {
    ID_USER = 10104,
    ID_WORKSTATION = 10115,
    ID_EVENT = 10106,
    ID_TIME = 10108,
    ID_DESCRIPTION = 10110,
    ID_CLOSE = 10111,
    ID_NEXT = 10112,
    ID_PREVIOUS = 10113,
};
constexpr uint16_t kDetailsHelpPanel = 51;
constexpr size_t kTimeTextSize = 22;

// The record the open dialog shows (the dialog is modal: one at a time).
const AuditRecord* shownRecord = nullptr;

const AuditRecord* Neighbour(const AuditRecord* record, bool next) {
    RecordStore* store = ViewStore();
    if (!store || !record) return nullptr;
    const RecordHeader* header = &record->header;
    return AsAuditRecord(next ? store->Next(header) : store->Previous(header));
}

void Opened(WinHandle dialog, const AuditRecord* record) {
    shownRecord = record;
    FillAuditDetails(record, dialog);
    if (!Neighbour(record, false)) {
        SetDefaultButton(dialog, ID_NEXT, true);
        EnableControl(dialog, ID_PREVIOUS, false);
    }
    if (!Neighbour(record, true)) {
        SetDefaultButton(dialog, ID_PREVIOUS, true);
        EnableControl(dialog, ID_NEXT, false);
    }
    CentreDialog(dialog);
}

// Next (forward) or Previous: `step` is the pressed button, `other` the opposite one.
void Step(WinHandle dialog, bool forward) {
    const uint16_t step = forward ? ID_NEXT : ID_PREVIOUS;
    const uint16_t other = forward ? ID_PREVIOUS : ID_NEXT;
    SetDefaultButton(dialog, step, true);
    SetDefaultButton(dialog, other, false);
    const AuditRecord* record = Neighbour(shownRecord, forward);
    if (!record) return;
    shownRecord = record;
    FillAuditDetails(record, dialog);
    if (!Neighbour(record, forward)) {
        EnableControl(dialog, step, false);
        SetDefaultButton(dialog, other, true);
    }
    EnableControl(dialog, other, true);
}
}  // namespace

void FillAuditDetails(const AuditRecord* record, WinHandle dialog) {
    if (!record) return;
    SetControlText(dialog, ID_USER, record->userId ? record->userId : "");
    SetControlText(dialog, ID_WORKSTATION, record->workstation ? record->workstation : "");
    SetControlText(dialog, ID_EVENT, record->eventText ? record->eventText : "");
    std::array<char, kTimeTextSize> timeText{};
    const int32_t timeValue = static_cast<int32_t>(record->timeStamp);
    FormatLogTime(&timeValue, timeText.data(), timeText.size(), 1);
    timeText.back() = '\0';
    SetControlText(dialog, ID_TIME, timeText.data());
    SetControlText(dialog, ID_DESCRIPTION, record->description ? record->description : "");
}

MsgResult AUDVIEWPROC(WinHandle dialog, uint32_t msg, MsgParam p1, MsgParam p2) {
    switch (msg) {
        case MSG_INITDIALOG:
            Opened(dialog, AsAuditRecord(reinterpret_cast<const RecordHeader*>(p2)));
            return 0;
        case MSG_COMMAND:
            switch (p1 & 0xFFFF) {
                case ID_NEXT:
                    Step(dialog, true);
                    break;
                case ID_PREVIOUS:
                    Step(dialog, false);
                    break;
                default:  // "Schließen" and any other command
                    shownRecord = nullptr;
                    DismissDialog(dialog, 0);
                    break;
            }
            return 0;
        case MSG_CLOSE:
            shownRecord = nullptr;
            DismissDialog(dialog, 0);
            return 0;
        case MSG_HELP:
            ShowHelpPanel(kDetailsHelpPanel);
            return 0;
        default:
            return DefaultDialogProc(dialog, msg, p1, p2);
    }
}
