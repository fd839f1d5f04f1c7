// The listing of audit records: per record the user ID, the workstation, the
// event and the date and time, then the description.
#include "audit/audit.h"
#include "audit/record.h"
#include "audit/texts.h"
#include "output/listingframe.h"

namespace {
constexpr uint16_t kAuditHeaderId = 358;     // "Benutzer-ID          Datenstation    Typ ..."
constexpr uint16_t kAuditUnderlineId = 359;  // 74 underscores

void PutAuditRecord(ListingBuffer& out, const RecordHeader* header, uint16_t& dateResult) {
    const AuditRecord& record = *AsAuditRecord(header);
    const std::string dateTime = ListingDateTime(out, record.timeStamp, dateResult);
    PutEntryLine(out, {{0, ListingText(record.userId)},
                       {20, ListingText(record.workstation)},
                       {37, ListingText(AuditEventText(record.eventType))},
                       {64, dateTime}});
    AuditDescriptionText description;
    PutTextLines(out, AuditDescription(record, description));
}

constexpr ListingLayout kAuditListing{kAuditHeaderId, kAuditUnderlineId, PutAuditRecord};
}  // namespace

uint16_t WriteAuditListing(RecordStore* store, const char* fileName) {
    return WriteListing(store, fileName, kAuditListing);
}
