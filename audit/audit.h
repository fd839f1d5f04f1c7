// The audit log kind of trailview: reader thread, block decoder, columns,
// presentation, comparators, details and sort dialogs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "audit/record.h"
#include "platform/window/recordstore.h"
#include "platform/window/window.h"
#include "shell/state.h"

// ---- Reading and decoding
void AuditReadThread(void* startBlock);
// Decodes one block of audit entries into `store` (the first block of a pass
// starts the pass: texts, columns); see BlockDecoded.
BlockDecoded DecodeAuditBlock(RecordStore& store, const LogBlock& block);
// The same in two steps: the records of the block, built off the window
// thread and not yet inserted (see BlockBuilder); the blocks of a pass in order.
BuiltBlock BuildAuditBlock(RecordStore& store, const LogBlock& block);
// Allocates and inserts `count` records and defines the columns (normal form
// when `hasEntries`, else the empty form); 0, or 8 when memory runs out.
uint16_t SetAuditColumns(RecordStore& store, uint32_t count, bool hasEntries);
// Index of the last column of the left pane of the split detail view ("Datum").
constexpr int32_t kAuditSplitLastColumn = 3;

// ---- Presentation
// Sets what the description is made of for a record whose time, type, user ID and
// workstation are set (the names as the pass keeps them: PoolAuditName), from
// its entry (`entryLength` bytes, header included); 0, or 8 when memory runs
// out. Called in read order while a pass runs.
uint16_t DescribeAuditEntry(AuditRecord* record, const uint8_t* entry, uint32_t entryLength);
// The description of a record as the user sees it, made from what the record
// keeps (see DescribeAuditEntry): a text the record refers to, or one made in
// `text`; null when shorter than 2 characters. Any thread may make it while
// the pass still pairs durations: a start shows the latest ending paired so far.
using AuditDescriptionText = std::array<char, 2048>;
const char* AuditDescription(const AuditRecord& record, AuditDescriptionText& text);
// Letters of the permission bits 0-14 ("RWCXDAP" and blanks), up to the last set bit.
void PermissionLetters(uint16_t permissions, char* buffer, size_t size);
// Starts a pass over `store`: its texts are kept there, and the start records
// and texts of the last pass are forgotten (null: forgotten, no store). The
// decoder calls it for the first block; callers of DescribeAuditEntry outside
// a pass call it before reusing a store.
void ResetAuditPass(RecordStore* store);

// ---- Sorting
// Folded comparison of two texts as the comparators make it (null = empty text).
int CompareAuditTexts(const char* a, const char* b);
int CompareAuditUserOldest(const RecordHeader* a, const RecordHeader* b, void* user);       // 1
int CompareAuditUserEventOldest(const RecordHeader* a, const RecordHeader* b, void* user);  // 11
int CompareAuditEventOldest(const RecordHeader* a, const RecordHeader* b, void* user);      // 12
int CompareAuditOldest(const RecordHeader* a, const RecordHeader* b, void* user);           // 13
int CompareAuditUserNewest(const RecordHeader* a, const RecordHeader* b, void* user);       // 2
int CompareAuditUserEventNewest(const RecordHeader* a, const RecordHeader* b, void* user);  // 21
int CompareAuditEventNewest(const RecordHeader* a, const RecordHeader* b, void* user);      // 22
int CompareAuditNewest(const RecordHeader* a, const RecordHeader* b, void* user);           // 23
RecordComparator AuditComparatorFor(uint8_t sortMode);  // unknown code -> code 13
// Sorts `store` in the order of one of the eight routines above, with the
// same result, over one key per record (user and event ranks, time stamp);
// false, with the store untouched, for any other routine.
bool SortAuditByKey(RecordStore& store, RecordComparator comparator);

// The sort dialog's controls and the sort code they stand for.
struct AuditSortChoice {
    bool oldestFirst = true;
    bool byUser = false;
    bool byEvent = false;
};
AuditSortChoice AuditSortChoiceFor(uint8_t sortMode);  // unknown code -> as 13
uint8_t AuditSortModeFor(const AuditSortChoice& choice);

// ---- Listing of the records of `store` (null: none) to a file or printer.
uint16_t WriteAuditListing(RecordStore* store, const char* fileName);

// ---- Dialogs: details 10101 (creation parameter: the record) and sort 10121.
void FillAuditDetails(const AuditRecord* record, WinHandle dialog);
MsgResult AUDVIEWPROC(WinHandle dialog, uint32_t msg, MsgParam p1, MsgParam p2);
MsgResult AUDSORTPROC(WinHandle dialog, uint32_t msg, MsgParam p1, MsgParam p2);
