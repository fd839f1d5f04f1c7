// The details dialog "Prüfereignisdetails": one record with all its texts;
// Next and Previous step through the record view in its current order.
#include <array>

#include "audit/audit.h"
#include "output/output.h"
#include "shell/details.h"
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

void ShowRecord(WinHandle dialog, const RecordHeader* record) { FillAuditDetails(AsAuditRecord(record), dialog); }

constexpr DetailsStepping kStepping{ID_NEXT, ID_PREVIOUS, ShowRecord};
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
            OpenDetails(dialog, kStepping, reinterpret_cast<const RecordHeader*>(p2));
            return 0;
        case MSG_COMMAND:
            switch (LowWord(p1)) {
                case ID_NEXT:
                    StepDetails(dialog, kStepping, true);
                    break;
                case ID_PREVIOUS:
                    StepDetails(dialog, kStepping, false);
                    break;
                default:  // "Schließen" and any other command
                    CloseDetails();
                    DismissDialog(dialog, 0);
                    break;
            }
            return 0;
        case MSG_CLOSE:
            CloseDetails();
            DismissDialog(dialog, 0);
            return 0;
        case MSG_HELP:
            ShowHelpPanel(kDetailsHelpPanel);
            return 0;
        default:
            return DefaultDialogProc(dialog, msg, p1, p2);
    }
}
