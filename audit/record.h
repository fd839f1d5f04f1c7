// One row of trailview's record view: the view's record header followed by
// the fields of one audit entry. Every text lies in the record store's arena
// and is kept once per pass: records with the same user ID, workstation,
// event or description point to the same text (a description with a
// duration: one text for each message and duration).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/window/recordstore.h"

constexpr size_t kUserIdCapacity = 20;       // characters of a user ID, without the zero
constexpr size_t kWorkstationCapacity = 16;  // characters of a workstation name, without the zero

// The fields that the sort orders compare come first, so that a comparison
// mostly reads the start of each record. Texts are references into the
// store's arena; date and time are made from the time stamp where shown.
struct AuditRecord {
    RecordHeader header;
    TextField userId;       // at most 20 characters; "***" when the entry names no user
    TextField eventText;    // event name; null when shorter than 2 characters
    uint32_t timeStamp;     // seconds since 1970 as read
    TextField workstation;  // at most 16 characters; "***" when the entry names no workstation
    TextField description;  // null when shorter than 2 characters
    uint16_t eventType;
    uint16_t reserved;
};
static_assert(sizeof(AuditRecord) == 32);

inline const AuditRecord* AsAuditRecord(const RecordHeader* record) {
    return reinterpret_cast<const AuditRecord*>(record);
}
inline AuditRecord* AsAuditRecord(RecordHeader* record) { return reinterpret_cast<AuditRecord*>(record); }
