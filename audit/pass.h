// What the decoder keeps for the pass it decodes (the thread that decodes it).
#pragma once

#include <cstdint>
#include <string_view>

#include "audit/record.h"

// The store of the pass (set by ResetAuditPass), or null.
RecordStore* AuditPassStore();

// The copy of `text` kept once for the pass in the view's arena (user IDs,
// workstation names, descriptions); null when memory runs out.
const char* PoolAuditText(std::string_view text);
// The same for user IDs and workstation names, kept apart from the many
// descriptions so that looking them up stays quick.
const char* PoolAuditName(std::string_view text);

// The duration codes: seconds elapsed when known (below 2^31), else these.
constexpr uint32_t kUnknownDuration = 0xFFFFFFFFu;
constexpr uint32_t kNoDuration = 0xFFFFFFFEu;  // the record ends nothing, or its start was not ended
// Pairs an ending record (logoff, connection stopped, close, network logoff)
// with the latest start of its user ID and kind: both keep the duration code.
void PairAuditDuration(AuditRecord* record);
// The duration code a start or ending record keeps (kNoDuration for none).
uint32_t DurationOf(const AuditRecord& record);
// The duration text of a code, in `buffer` of kDurationTextSize bytes.
constexpr size_t kDurationTextSize = 256;
void PutDurationText(uint32_t code, char* buffer);
// A start record's description once an ending gave it a duration: its base
// up to any duration text in it, then the duration text, cut to `size` bytes
// with the zero; returns `buffer`.
const char* PutStartDescription(const char* base, uint32_t code, char* buffer, size_t size);

// Remembers a start record (logon, connection, file use, network logon) as
// the latest of its user ID and kind.
void NoteAuditStart(AuditRecord* record);
// Forgets the start records of the pass.
void ForgetAuditStarts();
// Forgets the cleaned message texts of the pass.
void ForgetAuditMessages();
