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
    const auto less = [comparator, user](const RecordHeader* a, const RecordHeader* b) {
        return comparator(a, b, user) < 0;
    };
    // A log is mostly read in the order it is shown in: an order that already
    // holds stays as it is, which is what the stable sort would leave.
    if (!std::is_sorted(order_.begin(), order_.end(), less)) {
        std::stable_sort(order_.begin(), order_.end(), less);
        for (uint32_t i = 0; i < order_.size(); ++i) order_[i]->position = i;
    }
    if (observer_) observer_->OrderChanged();
}

namespace {
// A record's key and its place in the order before the sort; packed, since a
// large log sorts a million of them and they are the sort's whole memory.
#pragma pack(push, 4)
struct KeyedPlace {
    uint64_t key;
    uint32_t place;
};
#pragma pack(pop)
static_assert(sizeof(KeyedPlace) == 12);

// Stable least-significant-digit radix sort by bytes, skipping the bytes in
// which all keys agree. Returns the buffer that holds the result.
KeyedPlace* RadixSort(KeyedPlace* items, KeyedPlace* scratch, size_t count) {
    uint64_t all = ~uint64_t{0}, any = 0;
    for (size_t i = 0; i < count; ++i) {
        all &= items[i].key;
        any |= items[i].key;
    }
    const uint64_t varying = all ^ any;
    for (unsigned shift = 0; shift < 64; shift += 8) {
        if (((varying >> shift) & 0xFF) == 0) continue;
        size_t offsets[256] = {};
        for (size_t i = 0; i < count; ++i) ++offsets[(items[i].key >> shift) & 0xFF];
        size_t sum = 0;
        for (size_t& offset : offsets) {
            const size_t n = offset;
            offset = sum;
            sum += n;
        }
        for (size_t i = 0; i < count; ++i) scratch[offsets[(items[i].key >> shift) & 0xFF]++] = items[i];
        std::swap(items, scratch);
    }
    return items;
}
}  // namespace

void RecordStore::SortByKey(RecordKeyFn key, const void* context) {
    if (!key) return;
    if (observer_) observer_->OrderAboutToChange();
    const size_t count = order_.size();
    // An order that already holds stays as it is, and costs no memory.
    bool holds = true;
    for (size_t i = 1; i < count && holds; ++i) holds = key(order_[i - 1], context) <= key(order_[i], context);
    if (holds) {
        if (observer_) observer_->OrderChanged();
        return;
    }
    std::vector<KeyedPlace> items(count), scratch(count);
    for (size_t i = 0; i < count; ++i) items[i] = KeyedPlace{key(order_[i], context), static_cast<uint32_t>(i)};
    const KeyedPlace* sorted = RadixSort(items.data(), scratch.data(), count);
    // The buffer without the result goes before the new order is made.
    std::vector<KeyedPlace>().swap(sorted == items.data() ? scratch : items);
    std::vector<RecordHeader*> order(count);
    for (size_t i = 0; i < count; ++i) order[i] = order_[sorted[i].place];
    order_.swap(order);
    for (uint32_t i = 0; i < order_.size(); ++i) order_[i]->position = i;
    if (observer_) observer_->OrderChanged();
}

namespace {
const char* TextField(const RecordHeader* record, uint32_t offset) {
    const char* text;
    std::memcpy(&text, reinterpret_cast<const char*>(record) + offset, sizeof text);
    return text;
}
}  // namespace

size_t TextRanks::SlotOf(const char* text) const {
    const size_t mask = slots_.size() - 1;
    size_t at = (reinterpret_cast<uintptr_t>(text) * 0x9E3779B97F4A7C15ull >> 20) & mask;
    while (slots_[at].text && slots_[at].text != text) at = (at + 1) & mask;
    return at;
}

void TextRanks::Grow() {
    std::vector<Slot> old(std::max<size_t>(256, slots_.size() * 2), Slot{nullptr, 0});
    old.swap(slots_);
    for (const Slot& slot : old)
        if (slot.text) slots_[SlotOf(slot.text)] = slot;
}

bool TextRanks::Build(const RecordStore& store, uint32_t fieldOffset, TextComparator compare, uint32_t maxRanks) {
    slots_.assign(256, Slot{nullptr, 0});
    used_ = 0;
    nullRank_ = 0;
    fieldOffset_ = fieldOffset;
    // The distinct texts; records met one after another mostly repeat the last one.
    const char* last = nullptr;
    bool anyNull = false;
    std::vector<const char*> texts;
    for (uint32_t i = 0; i < store.Count(); ++i) {
        const char* text = TextField(store.At(i), fieldOffset);
        if (text == last && i > 0) continue;
        last = text;
        if (!text) {
            anyNull = true;
            continue;
        }
        const size_t at = SlotOf(text);
        if (slots_[at].text) continue;
        slots_[at] = Slot{text, 0};
        texts.push_back(text);
        if (++used_ * 2 > slots_.size()) Grow();
    }
    if (anyNull) texts.push_back(nullptr);
    std::stable_sort(texts.begin(), texts.end(), [compare](const char* a, const char* b) { return compare(a, b) < 0; });
    uint32_t rank = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i > 0 && compare(texts[i - 1], texts[i]) < 0 && ++rank >= maxRanks) return false;
        if (texts[i])
            slots_[SlotOf(texts[i])].rank = rank;
        else
            nullRank_ = rank;
    }
    return true;
}

uint32_t TextRanks::RankOf(const RecordHeader* record) const {
    const char* text = TextField(record, fieldOffset_);
    return text ? slots_[SlotOf(text)].rank : nullRank_;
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
        // A decoder on another thread may still point an inserted record's
        // text field to a longer text while the view shows the record.
        const char* text;
        if (reinterpret_cast<uintptr_t>(field) % alignof(const char*) == 0)
            text = __atomic_load_n(reinterpret_cast<const char* const*>(field), __ATOMIC_ACQUIRE);
        else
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
