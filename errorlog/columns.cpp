// The four columns of the record view, in the normal form and in the form
// for an empty log (one blank record).
#include <cstddef>
#include <vector>

#include "errorlog/errorlog.h"
#include "errorlog/record.h"
#include "services/netapi.h"
#include "shell/records.h"

namespace {
constexpr uint32_t kProgramField = offsetof(ErrorRecord, programName);
constexpr uint32_t kStampField = offsetof(ErrorRecord, timeStamp);
constexpr uint32_t kMessageField = offsetof(ErrorRecord, messageText);
constexpr uint8_t kBothLines = SEPARATOR_VERTICAL | SEPARATOR_HORIZONTAL;

std::vector<ColumnInfo> ErrorColumns(bool hasEntries) {
    if (hasEntries) {
        return {
            {ColumnTitle(284), COLUMN_TEXT, kProgramField, ALIGN_LEFT, kBothLines},
            {ColumnTitle(285), COLUMN_DATE, kStampField, ALIGN_LEFT, SEPARATOR_HORIZONTAL},
            {ColumnTitle(286), COLUMN_TIME, kStampField, ALIGN_LEFT, SEPARATOR_HORIZONTAL},
            {ColumnTitle(287), COLUMN_TEXT, kMessageField, ALIGN_LEFT, SEPARATOR_HORIZONTAL},
        };
    }
    // One blank record: every column shows its (null) message text.
    return {
        {ColumnTitle(284), COLUMN_TEXT, kMessageField, ALIGN_LEFT, kBothLines},
        {ColumnTitle(285), COLUMN_TEXT, kMessageField, ALIGN_CENTER, kBothLines},
        {ColumnTitle(286), COLUMN_TEXT, kMessageField, ALIGN_CENTER, kBothLines},
        {ColumnTitle(287), COLUMN_TEXT, kMessageField, ALIGN_LEFT, SEPARATOR_HORIZONTAL},
    };
}
}  // namespace

uint16_t SetErrorColumns(RecordStore& store, uint32_t count, bool hasEntries) {
    RecordHeader* first = nullptr;
    if (!AppendRecords(store, sizeof(ErrorRecord), count, first)) return ResultCode::NotEnoughMemory;
    PrependColumns(store, ErrorColumns(hasEntries));
    return 0;
}
