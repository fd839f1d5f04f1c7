// One row of trailview's record view: the view's record header followed by
// the fields of one audit entry. Every text lies in the record store's arena
// and is kept once per pass: records with the same user ID, workstation
// or description base point to the same text. A record keeps what its
// description is made of, not the text: AuditDescription makes it when it is
// shown (durations and the unknown-type text would make almost every text
// of a log unique).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/window/recordstore.h"

constexpr size_t kUserIdCapacity = 20;       // characters of a user ID, without the zero
constexpr size_t kWorkstationCapacity = 16;  // characters of a workstation name, without the zero

// The fields that the sort orders compare come first, so that a comparison
// mostly reads the start of each record. Texts are references into the
// store's arena; date and time are made from the time stamp where shown, the
// event name from the type.
struct AuditRecord {
    RecordHeader header;
    TextField userId;       // at most 20 characters; "***" when the entry names no user
    uint32_t timeStamp;     // seconds since 1970 as read
    TextField workstation;  // at most 16 characters; "***" when the entry names no workstation
    TextField descriptionBase;  // the description, or what one with a duration begins with (see AuditDescription)
    uint16_t eventType;     // also names the event: AuditEventText
    uint16_t describeFlags;  // AUDIT_DESCRIBE_* bits
    uint32_t duration;       // starts and endings: the duration code the pass paired them with (see DurationOf)
};
static_assert(sizeof(AuditRecord) == 32);

enum : uint16_t {
    // An ending's base and duration text are cleaned together when joined
    // (else the base is a cleaned message and the duration text joins it as it stands).
    AUDIT_DESCRIBE_CLEAN_JOINED = 0x0001,
};

inline const AuditRecord* AsAuditRecord(const RecordHeader* record) {
    return reinterpret_cast<const AuditRecord*>(record);
}
inline AuditRecord* AsAuditRecord(RecordHeader* record) { return reinterpret_cast<AuditRecord*>(record); }
