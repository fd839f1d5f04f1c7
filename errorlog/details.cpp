// Details dialog 10001: one error entry with its message text, explanation
// and raw data; Next and Previous walk the records in the view's order.
#include "shell/details.h"

#include <array>
#include <cstdio>
#include <string>

#include "errorlog/errorlog.h"
#include "errorlog/record.h"
#include "output/output.h"
#include "resources/ids.h"
#include "resources/resources.h"
#include "shell/shell.h"
#include "shell/state.h"

namespace {
constexpr uint16_t kNoMessageTextId = 291;
constexpr size_t kTimeBufferSize = 22;
constexpr size_t kPatternBufferSize = 512;

// Null is what the decoder stores for texts of at most one character; a lone blank is what a
// message lookup yields when neither message file has the number. Both count as no text here.
bool HasMessageText(const ErrorRecord& record) {
    const char* text = record.messageText;
    return text && !(text[0] == ' ' && text[1] == '\0');
}

// Fits ShowErrorDetails to the stepping table, which has no use for its bool result.
void ShowRecord(WinHandle dialog, const RecordHeader* record) { ShowErrorDetails(dialog, record); }

constexpr DetailsStepping kStepping{ErrorDetailsControl::Next, ErrorDetailsControl::Previous, ShowRecord};
}  // namespace

// Sets every control on each call, with an empty text where the record has nothing, so that
// stepping leaves nothing of the previous record behind.
bool ShowErrorDetails(WinHandle dialog, const RecordHeader* header) {
    const ErrorRecord& record = *AsErrorRecord(header);
    SetControlText(dialog, ErrorDetailsControl::Code, std::to_string(record.errorCode));
    SetControlText(dialog, ErrorDetailsControl::Program, record.programName ? record.programName : "");

    std::array<char, kTimeBufferSize> time{};
    const int32_t timeValue = static_cast<int32_t>(record.timeStamp);
    FormatLogTime(&timeValue, time.data(), time.size(), 1);
    // Ends the text inside the buffer whatever FormatLogTime wrote, leaving at most 21 characters.
    time.back() = '\0';
    SetControlText(dialog, ErrorDetailsControl::Time, time.data());

    if (HasMessageText(record)) {
        SetControlText(dialog, ErrorDetailsControl::Message, record.messageText.Get());
    } else {
        // Zero-filled, so the text stays empty if the load writes nothing. The loaded string
        // serves as the printf format and gets a single int, the error code; a translation must
        // not add further conversions.
        std::array<char, kPatternBufferSize> pattern{};
        LoadString(kNoMessageTextId, pattern.data(), pattern.size());
        std::snprintf(textBuffer.data(), textBuffer.size(), pattern.data(),
                      static_cast<int>(record.errorCode));
        SetControlText(dialog, ErrorDetailsControl::Message, textBuffer.data());
    }

    std::array<char, 1024> description{};
    LookUpErrorDescription(record.errorCode, description);
    SetControlText(dialog, ErrorDetailsControl::Description, description.data());

    // Null for a record without raw data, or whose copy does not lie whole in the arena; the dump
    // control is then emptied.
    const uint8_t* data = ErrorRecordData(record);
    SetControlText(dialog, ErrorDetailsControl::HexData,
                   data ? FormatHexDump(data, record.dataLength) : std::string());
    return true;
}

MsgResult ERRVIEWPROC(WinHandle dialog, uint32_t msg, MsgParam p1, MsgParam p2) {
    switch (msg) {
        case MSG_INITDIALOG:
            OpenDetails(dialog, kStepping, reinterpret_cast<const RecordHeader*>(p2));
            return 0;
        case MSG_COMMAND:
            switch (LowWord(p1)) {
                case ErrorDetailsControl::Next:
                    StepDetails(dialog, kStepping, true);
                    break;
                case ErrorDetailsControl::Previous:
                    StepDetails(dialog, kStepping, false);
                    break;
                default:  // "~Schließen", Escape and any other command
                    CloseDetails();
                    DismissDialog(dialog, 1);
                    break;
            }
            return 0;
        case MSG_CLOSE:
            CloseDetails();
            DismissDialog(dialog, 1);
            return 0;
        // The panel follows the record now on display, by the same test that chose its message
        // text. With no current record the panel for a missing text appears.
        case MSG_HELP: {
            const RecordHeader* shown = DetailsRecord();
            const bool hasText = shown && HasMessageText(*AsErrorRecord(shown));
            ShowHelpPanel(hasText ? HelpPanel::ErrorDetails : HelpPanel::NoMessageText);
            return 0;
        }
        default:
            break;
    }
    return DefaultDialogProc(dialog, msg, p1, p2);
}
