#include "platform/window/recordstore.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>

namespace {
RecordStore::DateTimeFormatter g_formatter = nullptr;
constexpr size_t kChunkBytes = 4u << 20;  // records and texts of many blocks share a chunk
constexpr size_t kLargePage = 2u << 20;
}  // namespace

// A chunked bump allocator: everything allocated lives until Release().
// Chunks are mapped whole and aligned to large pages, which the system is
// asked to use: a large log fills hundreds of MiB at once, and faulting them
// in page by page would cost more than decoding the log.
struct RecordStore::Arena {
    struct Chunk {
        void* mapping;
        size_t length;
    };
    std::vector<Chunk> chunks;
    char* cursor = nullptr;
    size_t left = 0;
    size_t total = 0;

    void* Take(size_t bytes) {
        bytes = (bytes + 7) & ~size_t{7};
        if (bytes > left) {
            const size_t size = (std::max(kChunkBytes, bytes) + kLargePage - 1) & ~(kLargePage - 1);
            const size_t length = size + kLargePage;  // room to align the start
            void* mapping = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (mapping == MAP_FAILED) return nullptr;
            const uintptr_t at = reinterpret_cast<uintptr_t>(mapping);
            char* chunk = reinterpret_cast<char*>((at + kLargePage - 1) & ~(kLargePage - 1));
            madvise(chunk, size, MADV_HUGEPAGE);
            chunks.push_back(Chunk{mapping, length});
            cursor = chunk;
            left = size;
            total += size;
        }
        void* result = cursor;
        cursor += bytes;
        left -= bytes;
        return result;
    }
    void Release() {
        for (const Chunk& chunk : chunks) munmap(chunk.mapping, chunk.length);
        chunks.clear();
        cursor = nullptr;
        left = 0;
        total = 0;
    }
    ~Arena() { Release(); }
};

RecordStore::RecordStore() : arena_(std::make_unique<Arena>()) {}
RecordStore::~RecordStore() = default;

RecordHeader* RecordStore::Allocate(size_t recordSize, uint32_t count) {
    if (count == 0 || recordSize < sizeof(RecordHeader)) return nullptr;
    recordSize = (recordSize + 7) & ~size_t{7};
    if (recordSize > SIZE_MAX / count) return nullptr;
    char* block = static_cast<char*>(arena_->Take(recordSize * count));
    if (!block) return nullptr;
    std::memset(block, 0, recordSize * count);
    for (uint32_t i = 0; i + 1 < count; ++i) {
        reinterpret_cast<RecordHeader*>(block + i * recordSize)->next =
            reinterpret_cast<RecordHeader*>(block + (i + 1) * recordSize);
    }
    return reinterpret_cast<RecordHeader*>(block);
}

void RecordStore::Insert(RecordHeader* first, uint32_t count) {
    if (!first || count == 0) return;
    // The observer is told exactly the records that the chain holds.
    uint32_t available = 0;
    for (RecordHeader* record = first; record && available < count; record = record->next) ++available;
    const uint32_t start = Count();
    if (observer_) observer_->RecordsAboutToBeInserted(start, available);
    // Room for the whole run at once, growing geometrically: reserving the exact
    // size for every run would copy the whole order again for each block.
    if (order_.capacity() < order_.size() + available)
        order_.reserve(std::max<size_t>(order_.size() + available, order_.capacity() * 2));
    RecordHeader* record = first;
    for (uint32_t i = 0; i < available; ++i, record = record->next) {
        record->position = static_cast<uint32_t>(order_.size());
        order_.push_back(record);
    }
    if (observer_) observer_->RecordsInserted();
}

void* RecordStore::AllocText(size_t bytes) { return arena_->Take(bytes); }

char* RecordStore::CopyText(std::string_view text) {
    char* copy = static_cast<char*>(arena_->Take(text.size() + 1));
    if (!copy) return nullptr;
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    return copy;
}

void RecordStore::RemoveAllRecords() {
    if (observer_) observer_->StoreAboutToBeReset();
    order_.clear();
    order_.shrink_to_fit();
    selected_ = nullptr;
    cursored_ = nullptr;
    arena_->Release();
    if (observer_) observer_->StoreReset();
}

void RecordStore::SetColumns(std::vector<ColumnInfo> columns) {
    if (observer_) observer_->StoreAboutToBeReset();
    columns_ = std::move(columns);
    if (observer_) observer_->StoreReset();
}

void RecordStore::RemoveAllColumns() {
    if (observer_) observer_->StoreAboutToBeReset();
    columns_.clear();
    if (observer_) observer_->StoreReset();
}

void RecordStore::Sort(RecordComparator comparator, void* user) {
    if (!comparator) return;
    if (observer_) observer_->OrderAboutToChange();
    std::stable_sort(order_.begin(), order_.end(), [comparator, user](const RecordHeader* a, const RecordHeader* b) {
        return comparator(a, b, user) < 0;
    });
    for (uint32_t i = 0; i < order_.size(); ++i) order_[i]->position = i;
    if (observer_) observer_->OrderChanged();
}

RecordHeader* RecordStore::Next(const RecordHeader* record) const {
    return record ? At(record->position + 1) : nullptr;
}

RecordHeader* RecordStore::Previous(const RecordHeader* record) const {
    return (record && record->position > 0) ? At(record->position - 1) : nullptr;
}

void RecordStore::SetEmphasis(RecordHeader* record, uint16_t bits, bool on) {
    if (!record) return;
    // The store's own pointers are right before any observer hears of a change.
    RecordHeader* oldSelected = nullptr;
    RecordHeader* oldCursored = nullptr;
    if (on) {
        if ((bits & EMPHASIS_SELECTED) && selected_ && selected_ != record) {
            oldSelected = selected_;
            oldSelected->emphasis &= static_cast<uint16_t>(~EMPHASIS_SELECTED);
        }
        if ((bits & EMPHASIS_CURSORED) && cursored_ && cursored_ != record) {
            oldCursored = cursored_;
            oldCursored->emphasis &= static_cast<uint16_t>(~EMPHASIS_CURSORED);
        }
        record->emphasis |= bits;
        if (bits & EMPHASIS_SELECTED) selected_ = record;
        if (bits & EMPHASIS_CURSORED) cursored_ = record;
    } else {
        record->emphasis &= static_cast<uint16_t>(~bits);
        if ((bits & EMPHASIS_SELECTED) && selected_ == record) selected_ = nullptr;
        if ((bits & EMPHASIS_CURSORED) && cursored_ == record) cursored_ = nullptr;
    }
    if (observer_) {
        if (oldSelected) observer_->EmphasisChanged(oldSelected);
        if (oldCursored && oldCursored != oldSelected) observer_->EmphasisChanged(oldCursored);
        observer_->EmphasisChanged(record);
    }
}

RecordHeader* RecordStore::FirstWithEmphasis(uint16_t bits) const {
    if ((bits & EMPHASIS_SELECTED) && selected_) return selected_;
    if ((bits & EMPHASIS_CURSORED) && cursored_) return cursored_;
    return nullptr;
}

std::string RecordStore::CellText(const RecordHeader* record, uint32_t column) const {
    if (!record || column >= columns_.size()) return {};
    const ColumnInfo& info = columns_[column];
    const char* field = reinterpret_cast<const char*>(record) + info.fieldOffset;
    switch (info.kind) {
    case COLUMN_TEXT: {
        const char* text;
        std::memcpy(&text, field, sizeof text);
        return text ? std::string(text) : std::string();
    }
    case COLUMN_DATE:
    case COLUMN_TIME:
        return g_formatter ? g_formatter(info.kind, field) : std::string();
    case COLUMN_PLAIN:
        break;
    }
    return {};
}

void RecordStore::SetDateTimeFormatter(DateTimeFormatter formatter) { g_formatter = formatter; }

size_t RecordStore::ArenaBytes() const { return arena_->total; }
