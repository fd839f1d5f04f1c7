// The details dialog "Prüfereignisdetails": one record with all its texts;
// Next and Previous step through the record view in its current order.
#include "shell/details.h"

#include <array>

#include "audit/audit.h"
#include "audit/texts.h"
#include "output/output.h"
#include "resources/ids.h"
#include "shell/shell.h"
#include "shell/state.h"

namespace {
constexpr size_t kTimeTextSize = 22;

// The stepping code handles records by their header alone; the cast back holds because an
// AuditRecord begins with its RecordHeader.
void ShowRecord(WinHandle dialog, const RecordHeader* record) {
    FillAuditDetails(AsAuditRecord(record), dialog);
}

constexpr DetailsStepping kStepping{AuditDetailsControl::Next, AuditDetailsControl::Previous, ShowRecord};
}  // namespace

// A null record leaves the controls as they are. A missing text is set as an empty string, so that
// no control keeps the text of the record shown before.
void FillAuditDetails(const AuditRecord* record, WinHandle dialog) {
    if (!record) return;
    SetControlText(dialog, AuditDetailsControl::User, record->userId ? record->userId : "");
    SetControlText(dialog, AuditDetailsControl::Workstation, record->workstation ? record->workstation : "");
    const char* event = AuditEventText(record->eventType);
    SetControlText(dialog, AuditDetailsControl::Event, event ? event : "");
    std::array<char, kTimeTextSize> timeText{};
    // The formatter is handed a signed 32-bit value, so a stamp from 0x80000000 on arrives
    // negative.
    const int32_t timeValue = static_cast<int32_t>(record->timeStamp);
    FormatLogTime(&timeValue, timeText.data(), timeText.size(), 1);
    // Ends the text whatever the formatter wrote: of the 22 bytes, at most 21 are characters.
    timeText.back() = '\0';
    SetControlText(dialog, AuditDetailsControl::Time, timeText.data());
    // Must outlive the SetControlText call below, since the description may lie in this buffer.
    AuditDescriptionText text;
    const char* description = AuditDescription(*record, text);
    SetControlText(dialog, AuditDetailsControl::Description, description ? description : "");
}

MsgResult AUDVIEWPROC(WinHandle dialog, uint32_t msg, MsgParam p1, MsgParam p2) {
    switch (msg) {
        case MSG_INITDIALOG:
            // p2 carries the record to open with. The later StepDetails calls pass the same
            // kStepping, so opening and stepping share one fill function.
            OpenDetails(dialog, kStepping, reinterpret_cast<const RecordHeader*>(p2));
            return 0;
        case MSG_COMMAND:
            switch (LowWord(p1)) {
                case AuditDetailsControl::Next:
                    StepDetails(dialog, kStepping, true);
                    break;
                case AuditDetailsControl::Previous:
                    StepDetails(dialog, kStepping, false);
                    break;
                default:  // "Schließen" and any other command
                    // The details state is closed before the dialog is dismissed, here and under
                    // MSG_CLOSE alike.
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
            ShowHelpPanel(HelpPanel::AuditDetails);
            return 0;
        default:
            return DefaultDialogProc(dialog, msg, p1, p2);
    }
}
