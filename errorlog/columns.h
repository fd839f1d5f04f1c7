// Record allocation and column set-up shared by the block decoder and SetErrorColumns.
#pragma once

#include <cstdint>

#include "platform/window/recordstore.h"

// Allocates `count` error records in one request, appends them to the store
// and defines the four columns in front of any existing ones (normal form when
// `hasEntries`, else the empty form with a blank first record). With `count`
// 0 only the columns are defined. Returns false when memory runs out (no
// columns are defined then); `first` receives the first new record or null.
bool MakeErrorRecordsAndColumns(RecordStore& store, uint32_t count, bool hasEntries, RecordHeader*& first);
