// The records and columns of a pass, as both log kinds set them up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/recordstore.h"
#include "shell/state.h"

// Allocates `count` zero-filled records of `recordSize` bytes in one request
// and appends them to `store`; `first` receives the first new record (null
// when `count` is 0). False when memory runs out.
bool AppendRecords(RecordStore& store, size_t recordSize, uint32_t count, RecordHeader*& first);
// Inserts the records of a built block into `store` after the last record,
// defines the columns on the first block of a pass with `setColumns` (unless
// its records could not be allocated), and tells `progress` (may be null) each
// entry the decoder began and the end of a complete block. Returns what the
// decoder returned.
BlockDecoded HandOverBlock(RecordStore& store, const BuiltBlock& built, void (*progress)(bool blockDone),
                           uint16_t (*setColumns)(RecordStore& store, uint32_t count, bool hasEntries));
// Puts `columns` in front of the columns `store` already has.
void PrependColumns(RecordStore& store, std::vector<ColumnInfo> columns);
// A column title from the string table: at most 31 characters.
std::string ColumnTitle(uint16_t stringId);
