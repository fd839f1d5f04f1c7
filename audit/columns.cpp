// The first records of a pass and the five columns of the record view, in
// the normal form and in the form for an empty log (one blank record).
#include <array>
#include <cstddef>
#include <vector>

#include "audit/audit.h"
#include "audit/pass.h"
#include "resources/resources.h"
#include "services/netapi.h"

namespace {
constexpr size_t kTitleBufferSize = 32;
constexpr uint32_t kUserField = offsetof(AuditRecord, userId);
constexpr uint32_t kWorkstationField = offsetof(AuditRecord, workstation);
constexpr uint32_t kEventField = offsetof(AuditRecord, eventText);
constexpr uint32_t kDescriptionField = offsetof(AuditRecord, description);
constexpr uint32_t kDateField = offsetof(AuditRecord, logDate);
constexpr uint32_t kTimeField = offsetof(AuditRecord, logTime);
constexpr uint8_t kBothLines = SEPARATOR_VERTICAL | SEPARATOR_HORIZONTAL;

std::string Title(uint16_t id) {
    std::array<char, kTitleBufferSize> buffer{};
    LoadString(id, buffer.data(), buffer.size());
    return std::string(buffer.data());
}

std::vector<ColumnInfo> AuditColumns(bool hasEntries) {
    std::string user = Title(354), event = Title(355), date = Title(356), time = Title(357),
                workstation = Title(367);
    if (hasEntries) {
        return {
            {user, COLUMN_TEXT, kUserField, ALIGN_LEFT, SEPARATOR_HORIZONTAL},
            {workstation, COLUMN_TEXT, kWorkstationField, ALIGN_LEFT, SEPARATOR_HORIZONTAL},
            {event, COLUMN_TEXT, kEventField, ALIGN_LEFT, SEPARATOR_HORIZONTAL},
            {date, COLUMN_DATE, kDateField, ALIGN_LEFT, SEPARATOR_HORIZONTAL},
            {time, COLUMN_TIME, kTimeField, ALIGN_LEFT, SEPARATOR_HORIZONTAL},
        };
    }
    // One blank record: every column shows its (null) description.
    return {
        {user, COLUMN_TEXT, kDescriptionField, ALIGN_LEFT, kBothLines},
        {workstation, COLUMN_TEXT, kDescriptionField, ALIGN_LEFT, kBothLines},
        {event, COLUMN_TEXT, kDescriptionField, ALIGN_LEFT, kBothLines},
        {date, COLUMN_PLAIN, kDescriptionField, ALIGN_LEFT, kBothLines},
        {time, COLUMN_PLAIN, kDescriptionField, ALIGN_LEFT, SEPARATOR_HORIZONTAL},
    };
}
}  // namespace

uint16_t SetAuditColumns(RecordStore& store, uint32_t count, bool hasEntries) {
    auditFirstNewRecord = nullptr;
    if (count > 0) {
        RecordHeader* first = store.Allocate(sizeof(AuditRecord), count);
        if (!first) return ResultCode::NotEnoughMemory;
        if (!hasEntries) AsAuditRecord(first)->description = nullptr;
        store.Insert(first, count);
        auditFirstNewRecord = AsAuditRecord(first);
    }
    // The new columns go before any that the view already has.
    std::vector<ColumnInfo> columns = AuditColumns(hasEntries);
    const std::vector<ColumnInfo>& existing = store.Columns();
    columns.insert(columns.end(), existing.begin(), existing.end());
    store.SetColumns(std::move(columns));
    return 0;
}
