// What the decoder keeps for the pass it decodes (the thread that decodes it).
#pragma once

#include <cstdint>
#include <string_view>

#include "audit/record.h"
#include "platform/window/textpool.h"

// The store of the pass (set by ResetAuditPass), or null.
RecordStore* AuditPassStore();

// The copy of `text` kept once for the pass in the view's arena (user IDs,
// workstation names, descriptions); null when memory runs out.
const char* PoolAuditText(std::string_view text);
// The same for user IDs and workstation names, kept apart from the many
// descriptions so that looking them up stays quick.
const char* PoolAuditName(std::string_view text);

// The event name of a type (as AuditEventText) kept for the pass in the
// view's arena, once for equal names; null for a name shorter than 2
// characters, or when memory runs out.
const char* PassAuditEventText(uint16_t type);

// Descriptions made from a few numbers, found again by them for the rest of
// the pass: what the text was made of, a kept text it begins with (or null),
// and a number (a duration code, an event type). Equal keys stand for texts
// equal byte for byte, so such a text is copied once per key and never
// looked up by its bytes among the texts above.
enum class MadeFrom : uint32_t {
    EndingMessage = 1,   // a kept, cleaned message, then the duration text
    EndingDuration = 2,  // the duration text alone, cleaned
    StartDuration = 3,   // a start record's first description up to any duration, then the duration text
    UnknownType = 4,     // the unknown-type text for an event type
};
inline MadeTextTable::Key MadeAuditKey(MadeFrom from, const char* text, uint32_t number) {
    return MadeTextTable::Key{reinterpret_cast<uintptr_t>(text),
                              uint64_t{static_cast<uint32_t>(from)} << 32 | number};
}
// The description kept for `key` in this pass, or null.
const char* FindMadeAuditText(MadeTextTable::Key key);
// Keeps a copy of `text` in the pass's store for `key`: the copy, or null
// when memory runs out.
const char* KeepMadeAuditText(MadeTextTable::Key key, std::string_view text);

// The duration codes: seconds elapsed when known (below 2^31), else these.
constexpr uint32_t kUnknownDuration = 0xFFFFFFFFu;
constexpr uint32_t kNoDuration = 0xFFFFFFFEu;  // the record ends nothing: no text
// The duration text of an ending record (logoff, connection stopped, close,
// network logoff), in `buffer` of kDurationTextSize bytes; also puts it into
// the description of its start record. Returns the duration code, which with
// the pass's texts fixes every byte of the duration text.
constexpr size_t kDurationTextSize = 256;
uint32_t AppendDuration(AuditRecord* record, char* buffer);

// Remembers a start record (logon, connection, file use, network logon) as
// the latest of its user ID and kind.
void NoteAuditStart(AuditRecord* record);
// Forgets the start records of the pass.
void ForgetAuditStarts();
// Forgets the cleaned message texts of the pass.
void ForgetAuditMessages();
