// The first records of a pass and the five columns of the record view, in
// the normal form and in the form for an empty log (one blank record).
#include <cstddef>
#include <vector>

#include "audit/audit.h"
#include "audit/texts.h"
#include "services/netapi.h"
#include "shell/records.h"

namespace {
constexpr uint32_t kUserField = offsetof(AuditRecord, userId);
constexpr uint32_t kWorkstationField = offsetof(AuditRecord, workstation);
constexpr uint32_t kEventField = offsetof(AuditRecord, eventType);
constexpr uint32_t kDescriptionField = offsetof(AuditRecord, descriptionBase);
constexpr uint32_t kStampField = offsetof(AuditRecord, timeStamp);
constexpr uint8_t kBothLines = SEPARATOR_VERTICAL | SEPARATOR_HORIZONTAL;

std::vector<ColumnInfo> AuditColumns(bool hasEntries) {
    std::string user = ColumnTitle(354), event = ColumnTitle(355), date = ColumnTitle(356),
                time = ColumnTitle(357), workstation = ColumnTitle(367);
    if (hasEntries) {
        // The names of the code page the pass decodes in (kept for the whole run).
        const char* const* eventNames = CurrentAuditTexts().eventText.data();
        return {
            {user, COLUMN_TEXT, kUserField, ALIGN_LEFT, SEPARATOR_HORIZONTAL},
            {workstation, COLUMN_TEXT, kWorkstationField, ALIGN_LEFT, SEPARATOR_HORIZONTAL},
            {event, COLUMN_NAMED, kEventField, ALIGN_LEFT, SEPARATOR_HORIZONTAL, eventNames, kAuditEventTypeCount},
            {date, COLUMN_DATE, kStampField, ALIGN_LEFT, SEPARATOR_HORIZONTAL},
            {time, COLUMN_TIME, kStampField, ALIGN_LEFT, SEPARATOR_HORIZONTAL},
        };
    }
    // One blank record: every column shows its (null) description base.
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
    RecordHeader* first = nullptr;
    if (!AppendRecords(store, sizeof(AuditRecord), count, first)) return ResultCode::NotEnoughMemory;
    PrependColumns(store, AuditColumns(hasEntries));
    return 0;
}
