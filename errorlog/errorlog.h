// The error log kind of faultview: reader thread, block decoder, columns,
// message texts, hexadecimal dump, comparators, details and sort dialogs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/window/recordstore.h"
#include "platform/window/window.h"
#include "shell/state.h"

void ErrorReadThread(void* startBlock);
// Decodes one block of error entries into `store` (the first block of a pass
// starts the pass: texts, columns); see BlockDecoded.
BlockDecoded DecodeErrorBlock(RecordStore& store, const LogBlock& block);
// The same in two steps: the records of the block, built off the window
// thread and not yet inserted (see BlockBuilder); the blocks of a pass in order.
BuiltBlock BuildErrorBlock(RecordStore& store, const LogBlock& block);
// Allocates and inserts `count` records and defines the columns (normal form
// when `hasEntries`, else the empty form); 0, or 8 when memory runs out.
uint16_t SetErrorColumns(RecordStore& store, uint32_t count, bool hasEntries);
// Index of the last column of the left pane of the split detail view ("Zeit").
constexpr int32_t kErrorSplitLastColumn = 2;

// Message text of an error code with up to nine insertions, from NWS.MSG,
// else KRN001.MSG, else a single blank; cleaned, in `buffer`.
void LookUpErrorMessage(uint16_t errorCode, const char* const* insertions, uint16_t insertionCount,
                        std::array<char, 1024>& buffer);
// Explanation of an error code from NWSH.MSG, else KRN001H.MSG, else a single blank; cleaned.
void LookUpErrorDescription(uint16_t errorCode, std::array<char, 1024>& buffer);

// Hexadecimal dump of raw data (length 1 to 65535): lines of 16 bytes, each
// "  " + "XX " per byte + 7 blanks + the 16 characters + line feed; a last
// shorter line has the hexadecimal part only and no line feed.
std::string FormatHexDump(const uint8_t* data, size_t length);

// Listing of the records of `store` (null: none) to a file or printer.
uint16_t WriteErrorListing(RecordStore* store, const char* fileName);

// Comparison routines of the four sort orders (the user value is ignored).
int CompareProgramOldest(const RecordHeader* a, const RecordHeader* b, void* user);  // code 1
int CompareProgramNewest(const RecordHeader* a, const RecordHeader* b, void* user);  // code 2
int CompareNewest(const RecordHeader* a, const RecordHeader* b, void* user);         // code 3
int CompareOldest(const RecordHeader* a, const RecordHeader* b, void* user);         // code 4
RecordComparator ErrorComparatorFor(uint8_t sortMode);                               // unknown code -> code 4
// Sorts `store` in the order of one of the four routines above, with the same
// result, over one key per record (program name rank, time stamp); false,
// with the store untouched, for any other routine.
bool SortErrorsByKey(RecordStore& store, RecordComparator comparator);

// Details dialog 10001 (creation parameter: the record) and sort dialog 10021.
bool ShowErrorDetails(WinHandle dialog, const RecordHeader* record);
MsgResult ERRVIEWPROC(WinHandle dialog, uint32_t msg, MsgParam p1, MsgParam p2);
MsgResult ERRSORTPROC(WinHandle dialog, uint32_t msg, MsgParam p1, MsgParam p2);
