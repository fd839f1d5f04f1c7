// The error log kind of faultview: reader thread, block decoder, columns,
// message texts, hexadecimal dump, comparators, details and sort dialogs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/window/recordstore.h"
#include "platform/window/window.h"

void ErrorReadThread(void* startBlock);
uint16_t DecodeErrorBlock();  // the block in readState.readBuffer into the record view
uint16_t SetErrorColumns(bool hasEntries);
RecordComparator ErrorComparatorFor(uint8_t sortMode);  // unknown code -> code 4
// Hexadecimal dump of raw data: lines of 16 bytes, each ending with a line feed.
std::string FormatHexDump(const uint8_t* data, size_t length);
MsgResult ERRVIEWPROC(WinHandle dialog, uint32_t msg, MsgParam p1, MsgParam p2);
MsgResult ERRSORTPROC(WinHandle dialog, uint32_t msg, MsgParam p1, MsgParam p2);
