// What the decoder keeps for the pass it decodes (the thread that decodes it).
#pragma once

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

// Remembers a start record (logon, connection, file use, network logon) as
// the latest of its user ID and kind.
void NoteAuditStart(AuditRecord* record);
// Forgets the start records of the pass.
void ForgetAuditStarts();
// Forgets the cleaned message texts of the pass.
void ForgetAuditMessages();
