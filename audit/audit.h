// The audit log kind of trailview: reader thread, block decoder, columns,
// presentation, comparators, details and sort dialogs.
#pragma once

#include <cstdint>

#include "platform/window/recordstore.h"
#include "platform/window/window.h"

void AuditReadThread(void* startBlock);
uint16_t DecodeAuditBlock();  // the block in readState.readBuffer into the record view
uint16_t SetAuditColumns(bool hasEntries);
RecordComparator AuditComparatorFor(uint8_t sortMode);  // unknown code -> code 13
MsgResult AUDVIEWPROC(WinHandle dialog, uint32_t msg, MsgParam p1, MsgParam p2);
MsgResult AUDSORTPROC(WinHandle dialog, uint32_t msg, MsgParam p1, MsgParam p2);
