/*
 * Gets records and columns into a store. Records are either allocated and inserted in one step, or
 * were built earlier by a block builder and are only inserted here.
 */
#include "shell/records.h"

#include <array>

#include "resources/resources.h"

namespace {
constexpr size_t kTitleBufferSize = 32;
}  // namespace

bool AppendRecords(RecordStore& store, size_t recordSize, uint32_t count, RecordHeader*& first) {
    first = nullptr;
    if (count == 0) return true;
    first = store.Allocate(recordSize, count);
    if (!first) return false;
    store.Insert(first, count);
    return true;
}

BlockDecoded HandOverBlock(RecordStore& store, const BuiltBlock& built, void (*progress)(bool blockDone),
                           uint16_t (*setColumns)(RecordStore& store, uint32_t count, bool hasEntries)) {
    if (!built.allocated) return built.decoded;
    store.Insert(built.records, built.recordCount);
    // A count of 0 because the built records are already in; only the columns are still to be
    // defined.
    if (built.first && setColumns) setColumns(store, 0, true);
    if (progress) {
        // Makes up for the calls the builder left out: 25 entries begun in an incomplete block
        // give 25 false calls and no true.
        for (uint32_t i = 0; i < built.entriesStarted; ++i) progress(false);
        if (built.complete) progress(true);
    }
    return built.decoded;
}

void PrependColumns(RecordStore& store, std::vector<ColumnInfo> columns) {
    const std::vector<ColumnInfo>& existing = store.Columns();
    // The old columns are copied before SetColumns replaces the list that `existing` refers to.
    columns.insert(columns.end(), existing.begin(), existing.end());
    store.SetColumns(std::move(columns));
}

std::string ColumnTitle(uint16_t stringId) {
    std::array<char, kTitleBufferSize> buffer{};
    LoadString(stringId, buffer.data(), buffer.size());
    return std::string(buffer.data());
}
