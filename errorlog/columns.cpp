#include "errorlog/columns.h"

#include <array>
#include <cstddef>
#include <vector>

#include "errorlog/errorlog.h"
#include "errorlog/record.h"
#include "resources/resources.h"
#include "services/netapi.h"

namespace {
constexpr size_t kTitleBufferSize = 32;
constexpr uint32_t kProgramField = offsetof(ErrorRecord, programName);
constexpr uint32_t kDateField = offsetof(ErrorRecord, logDate);
constexpr uint32_t kTimeField = offsetof(ErrorRecord, logTime);
constexpr uint32_t kMessageField = offsetof(ErrorRecord, messageText);
constexpr uint8_t kBothLines = SEPARATOR_VERTICAL | SEPARATOR_HORIZONTAL;

std::string Title(uint16_t id) {
    std::array<char, kTitleBufferSize> buffer{};
    LoadString(id, buffer.data(), buffer.size());
    return std::string(buffer.data());
}

std::vector<ColumnInfo> ErrorColumns(bool hasEntries) {
    if (hasEntries) {
        return {
            {Title(284), COLUMN_TEXT, kProgramField, ALIGN_LEFT, kBothLines},
            {Title(285), COLUMN_DATE, kDateField, ALIGN_LEFT, SEPARATOR_HORIZONTAL},
            {Title(286), COLUMN_TIME, kTimeField, ALIGN_LEFT, SEPARATOR_HORIZONTAL},
            {Title(287), COLUMN_TEXT, kMessageField, ALIGN_LEFT, SEPARATOR_HORIZONTAL},
        };
    }
    // One blank record: every column shows its (null) message text.
    return {
        {Title(284), COLUMN_TEXT, kMessageField, ALIGN_LEFT, kBothLines},
        {Title(285), COLUMN_TEXT, kMessageField, ALIGN_CENTER, kBothLines},
        {Title(286), COLUMN_TEXT, kMessageField, ALIGN_CENTER, kBothLines},
        {Title(287), COLUMN_TEXT, kMessageField, ALIGN_LEFT, SEPARATOR_HORIZONTAL},
    };
}
}  // namespace

bool MakeErrorRecordsAndColumns(RecordStore& store, uint32_t count, bool hasEntries, RecordHeader*& first) {
    first = nullptr;
    if (count > 0) {
        first = store.Allocate(sizeof(ErrorRecord), count);
        if (!first) return false;
        if (!hasEntries) AsErrorRecord(first)->messageText = nullptr;
        store.Insert(first, count);
    }
    std::vector<ColumnInfo> columns = ErrorColumns(hasEntries);
    const std::vector<ColumnInfo>& existing = store.Columns();
    columns.insert(columns.end(), existing.begin(), existing.end());
    store.SetColumns(std::move(columns));
    return true;
}

uint16_t SetErrorColumns(RecordStore& store, uint32_t count, bool hasEntries) {
    RecordHeader* first = nullptr;
    return MakeErrorRecordsAndColumns(store, count, hasEntries, first) ? 0 : ResultCode::NotEnoughMemory;
}
