// One row of trailview's record view: the view's record header followed by
// the fields of one audit entry.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/window/recordstore.h"

constexpr size_t kUserIdCapacity = 20;       // characters of userIdText, without the zero
constexpr size_t kWorkstationCapacity = 16;  // characters of workstationText, without the zero

struct AuditRecord {
    RecordHeader header;
    const char* userId;       // always userIdText of this record
    const char* workstation;  // always workstationText of this record
    const char* eventText;    // event name, kept once; null when shorter than 2 characters
    char* description;        // in the store's arena; null when shorter than 2 characters
    RecordDate logDate;       // of timeStamp, universal time; 1.1.80 when it cannot be broken down
    RecordTime logTime;
    uint32_t timeStamp;  // seconds since 1970 as read
    uint16_t eventType;
    char userIdText[kUserIdCapacity + 1];            // "***" when the entry names no user
    char workstationText[kWorkstationCapacity + 1];  // "***" when the entry names no workstation
};

inline const AuditRecord* AsAuditRecord(const RecordHeader* record) {
    return reinterpret_cast<const AuditRecord*>(record);
}
inline AuditRecord* AsAuditRecord(RecordHeader* record) { return reinterpret_cast<AuditRecord*>(record); }
