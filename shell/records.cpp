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

void PrependColumns(RecordStore& store, std::vector<ColumnInfo> columns) {
    const std::vector<ColumnInfo>& existing = store.Columns();
    columns.insert(columns.end(), existing.begin(), existing.end());
    store.SetColumns(std::move(columns));
}

std::string ColumnTitle(uint16_t stringId) {
    std::array<char, kTitleBufferSize> buffer{};
    LoadString(stringId, buffer.data(), buffer.size());
    return std::string(buffer.data());
}
