// One row of faultview's record view: the view's record header followed by
// the fields of one error entry, and the layout of an error entry as the
// network service delivers it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/window/recordstore.h"

// The fields of an error entry: texts and a longer data copy are references
// into the store's arena, date and time are made from the time stamp where
// shown, and nothing is padding (a large log holds hundreds of thousands of
// records).
struct ErrorRecord {
    RecordHeader header;
    uint16_t dataLength;  // number of raw data bytes
    uint16_t errorCode;
    uint32_t timeStamp;      // seconds since 1970 as read
    TextField programName;   // kept once per pass in the store's arena
    TextField messageText;   // null when the entry has no message text
    union {
        uint8_t bytes[4];         // dataLength 1 to 4: the data itself
        ArenaPtr<uint8_t> copy;   // dataLength above 4: the arena copy
    } rawData;                    // all zero when dataLength is 0
};
static_assert(sizeof(ErrorRecord) == 28);

inline const ErrorRecord* AsErrorRecord(const RecordHeader* record) {
    return reinterpret_cast<const ErrorRecord*>(record);
}
inline ErrorRecord* AsErrorRecord(RecordHeader* record) { return reinterpret_cast<ErrorRecord*>(record); }

// The raw data bytes of a record (null when it has none, or when a copy does
// not lie whole in the arena).
inline const uint8_t* ErrorRecordData(const ErrorRecord& record) {
    if (record.dataLength == 0) return nullptr;
    if (record.dataLength <= 4) return record.rawData.bytes;
    const uint8_t* copy = record.rawData.copy;
    return ArenaHolds(&record, copy, record.dataLength) ? copy : nullptr;
}

// Error entry layout: offsets of the fixed part, little-endian numbers.
enum : uint32_t {
    ENTRY_LENGTH = 0,
    ENTRY_TIME = 4,
    ENTRY_CODE = 8,
    ENTRY_PROGRAM = 10,
    ENTRY_PROGRAM_SIZE = 16,
    ENTRY_DATA_OFFSET = 26,
    ENTRY_STRING_COUNT = 28,
    ENTRY_STRINGS = 30,
    ENTRY_TRAILER_SIZE = 2,
    ENTRY_MIN_LENGTH = 32  // fixed part and trailer
};
constexpr uint16_t kMaxInsertions = 9;

inline uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
