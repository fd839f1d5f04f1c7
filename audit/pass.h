// What the decoder of a pass keeps between entries and blocks (window thread only).
#pragma once

#include <cstddef>

#include "audit/record.h"

// The record SetAuditColumns left for the decoder to fill first, or null.
extern AuditRecord* auditFirstNewRecord;

// Remembers a start record (logon, connection, file use) as the latest of its
// user ID and kind; `room` is how many characters its description may grow to
// in place (0 when the text may be shared with other records).
void NoteAuditStart(AuditRecord* record, size_t room);
