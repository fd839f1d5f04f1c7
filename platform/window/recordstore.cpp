#include "platform/window/recordstore.h"
#include "platform/window/textpool.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>

namespace {
RecordStore::DateTimeFormatter g_formatter = nullptr;
constexpr uint64_t kArenaSpan = uint64_t{1} << 32;  // what an ArenaRef reaches
constexpr size_t kCommitStep = 4u << 20;            // records and texts of many blocks
// Usable bytes of a range: the last step stays reserved, so sizes fit an ArenaRef.
constexpr size_t kArenaLimit = kArenaSpan - kCommitStep;
// The start of every arena range: how much of it is usable. Nothing is handed
// out below kFirstPlace, so 0 and the head are never a valid reference.
struct ArenaHead {
    uint32_t committed;
};
constexpr size_t kFirstPlace = 16;
static_assert(sizeof(ArenaHead) <= kFirstPlace);

char* RangeStart(const void* address) {
    return reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(address) & ~(kArenaSpan - 1));
}
uint32_t CommittedBytes(const char* base) {
    return __atomic_load_n(&reinterpret_cast<const ArenaHead*>(base)->committed, __ATOMIC_ACQUIRE);
}
}  // namespace

const void* ArenaAddress(const void* holder, ArenaRef ref) {
    if (ref < kFirstPlace) return nullptr;
    const char* base = RangeStart(holder);
    return ref < CommittedBytes(base) ? base + ref : nullptr;
}

ArenaRef ArenaRefOf(const void* holder, const void* address) {
    if (!address || RangeStart(holder) != RangeStart(address)) return 0;
    const auto ref = static_cast<ArenaRef>(reinterpret_cast<uintptr_t>(address) & (kArenaSpan - 1));
    return ref < kFirstPlace ? 0 : ref;
}

bool ArenaHolds(const void* holder, const void* address, size_t bytes) {
    const ArenaRef ref = ArenaRefOf(holder, address);
    return ref != 0 && bytes <= CommittedBytes(RangeStart(holder)) - ref;
}

// A bump allocator in one address range reserved for the store's life and
// aligned to its size, so that a record's fields can refer to texts with 32
// bits. Memory is made usable in steps as it is needed, and the system is
// asked to use large pages: a large log fills hundreds of MiB at once, and
// faulting them in page by page would cost more than decoding the log.
// Everything handed out is zero-filled and lives until Release().
struct RecordStore::Arena {
    char* base = nullptr;  // null when no range could be reserved
    size_t committed = 0;  // usable bytes from base (the thread that allocates)
    std::atomic<size_t> used{kFirstPlace};
    std::atomic<uint32_t> recordSize{0};  // of every record since the last Release; 0 = none yet

    Arena() {
        // Twice the span is reserved so that an aligned span lies inside it; the rest goes back.
        void* mapping = mmap(nullptr, 2 * kArenaSpan, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (mapping == MAP_FAILED) return;
        const uintptr_t at = reinterpret_cast<uintptr_t>(mapping);
        const uintptr_t start = (at + kArenaSpan - 1) & ~(kArenaSpan - 1);
        if (start > at) munmap(mapping, start - at);
        if (start + kArenaSpan < at + 2 * kArenaSpan)
            munmap(reinterpret_cast<void*>(start + kArenaSpan), at + 2 * kArenaSpan - start - kArenaSpan);
        base = reinterpret_cast<char*>(start);
    }
    ~Arena() {
        if (base) munmap(base, kArenaSpan);
    }

    void* Take(size_t bytes, size_t alignment) {
        if (!base) return nullptr;
        const size_t at = (used.load(std::memory_order_relaxed) + alignment - 1) & ~(alignment - 1);
        // The last usable byte is never handed out: it stays zero, so a text
        // that begins in the arena ends in it.
        if (bytes >= kArenaLimit - at) return nullptr;
        if (at + bytes + 1 > committed && !Commit(at + bytes + 1)) return nullptr;
        used.store(at + bytes, std::memory_order_release);
        return base + at;
    }

    bool Commit(size_t needed) {
        const size_t size = (needed + kCommitStep - 1) & ~(kCommitStep - 1);
        if (mprotect(base + committed, size - committed, PROT_READ | PROT_WRITE) != 0) return false;
        madvise(base + committed, size - committed, MADV_HUGEPAGE);
        committed = size;
        __atomic_store_n(&reinterpret_cast<ArenaHead*>(base)->committed, static_cast<uint32_t>(size),
                         __ATOMIC_RELEASE);
        return true;
    }

    // Gives the memory back and keeps the range: fresh zero pages, none usable.
    void Release() {
        if (base && committed > 0)
            mmap(base, committed, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED, -1, 0);
        committed = 0;
        used.store(kFirstPlace);
        recordSize.store(0);
    }
};

RecordStore::RecordStore() : arena_(std::make_unique<Arena>()), base_(arena_->base) {}
RecordStore::~RecordStore() = default;

RecordHeader* RecordStore::Allocate(size_t recordSize, uint32_t count) {
    if (count == 0 || recordSize < sizeof(RecordHeader) || recordSize > UINT32_MAX) return nullptr;
    recordSize = (recordSize + 3) & ~size_t{3};
    uint32_t size = 0;
    if (!arena_->recordSize.compare_exchange_strong(size, static_cast<uint32_t>(recordSize)) &&
        size != recordSize)
        return nullptr;
    if (recordSize > SIZE_MAX / count) return nullptr;
    // Fresh arena memory is zero already.
    return static_cast<RecordHeader*>(arena_->Take(recordSize * count, alignof(RecordHeader)));
}

void RecordStore::Insert(RecordHeader* first, uint32_t count) {
    const size_t size = arena_->recordSize.load();
    if (!first || count == 0 || size == 0) return;
    const ArenaRef at = ArenaRefOf(base_, first);
    const size_t used = arena_->used.load(std::memory_order_acquire);
    if (at == 0 || at >= used) return;
    // The observer is told exactly the records that lie in the arena.
    const auto available = static_cast<uint32_t>(std::min<size_t>(count, (used - at) / size));
    if (available == 0) return;
    const uint32_t start = Count();
    if (observer_) observer_->RecordsAboutToBeInserted(start, available);
    // Room for the whole run at once, growing geometrically: reserving the exact
    // size for every run would copy the whole order again for each block.
    if (order_.capacity() < order_.size() + available)
        order_.reserve(std::max<size_t>(order_.size() + available, order_.capacity() * 2));
    for (uint32_t i = 0; i < available; ++i) {
        const auto ref = static_cast<ArenaRef>(at + i * size);
        RecordAt(ref)->position = static_cast<uint32_t>(order_.size());
        order_.push_back(ref);
    }
    if (observer_) observer_->RecordsInserted();
}

void* RecordStore::AllocText(size_t bytes, size_t alignment) {
    if (alignment == 0 || alignment > 8 || (alignment & (alignment - 1)) != 0) return nullptr;
    return arena_->Take(bytes, alignment);
}

char* RecordStore::CopyText(std::string_view text) {
    char* copy = static_cast<char*>(arena_->Take(text.size() + 1, 1));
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
    const auto less = [this, comparator, user](ArenaRef a, ArenaRef b) {
        return comparator(RecordAt(a), RecordAt(b), user) < 0;
    };
    // A log is mostly read in the order it is shown in: an order that already
    // holds stays as it is, which is what the stable sort would leave.
    if (!std::is_sorted(order_.begin(), order_.end(), less)) {
        std::stable_sort(order_.begin(), order_.end(), less);
        for (uint32_t i = 0; i < order_.size(); ++i) RecordAt(order_[i])->position = i;
    }
    if (observer_) observer_->OrderChanged();
}

namespace {
// A record's key and its place in the arena; packed, since a large log sorts
// a million of them and they are the sort's whole memory. Keys that differ
// only in 32 bits (once the low bytes already in order are left out) are
// sorted in the narrow form.
#pragma pack(push, 4)
struct KeyedRecord {
    uint64_t key;
    ArenaRef record;
};
#pragma pack(pop)
static_assert(sizeof(KeyedRecord) == 12);
struct NarrowKeyedRecord {
    uint32_t key;
    ArenaRef record;
};

// The memory of one sort, fresh from the system and given back after it: in
// large pages where the system has them, since a million keys faulted in page
// by page cost more than sorting them.
struct SortMemory {
    void* data = nullptr;
    size_t bytes = 0;
    explicit SortMemory(size_t size) : bytes(size) {
        if (bytes == 0) return;
        void* mapping = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping == MAP_FAILED) return;
        madvise(mapping, bytes, MADV_HUGEPAGE);
        data = mapping;
    }
    ~SortMemory() { Release(); }
    void Release() {
        if (data) munmap(data, bytes);
        data = nullptr;
    }
    SortMemory(const SortMemory&) = delete;
    SortMemory& operator=(const SortMemory&) = delete;
};

// Where the records of a store lie.
struct Records {
    const char* base;  // of the arena
    size_t size;       // of each record
};

// The records of an order one after another, each read a little ahead: in an
// order a sort made, records lie scattered over the arena, and a key that
// waits for each of them in turn costs more than the sort itself.
template <typename Visit>
void ForEachRecord(const ArenaRef* order, size_t count, Records records, Visit visit) {
    constexpr size_t kAhead = 32;
    for (size_t i = 0; i < count; ++i) {
        if (i + kAhead < count) {
            const char* ahead = records.base + order[i + kAhead];
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + records.size - 1);  // records need not begin a cache line
        }
        visit(i, order[i]);
    }
}

// What a sort of the keys may leave out: the bits in which all keys agree,
// and the low bytes by which the keys are in order already or in reverse
// order (a log read in time order, grouped by a rank above its time stamps,
// oldest or newest first).
struct KeyShape {
    uint64_t varying = 0;
    unsigned sortedBytes = 0;    // the keys rise or stay by their low bytes
    unsigned reversedBytes = 0;  // the keys fall or stay by their low bytes
};

template <typename KeyOf>
KeyShape ShapeOfKeys(const ArenaRef* order, size_t count, Records records, KeyOf keyOf) {
    uint64_t all = ~uint64_t{0}, any = 0, previous = 0;
    // Bit b (1-7): the keys are in order (in reverse order) by their low b bytes.
    unsigned inOrder = 0xFE, inReverse = 0xFE;
    ForEachRecord(order, count, records, [&](size_t i, ArenaRef record) {
        const uint64_t key = keyOf(record);
        all &= key;
        any |= key;
        if (i > 0 && (inOrder | inReverse) != 0) {
            for (unsigned bytes = 1; bytes < 8; ++bytes) {
                const uint64_t low = (uint64_t{1} << (8 * bytes)) - 1;
                if ((previous & low) > (key & low)) inOrder &= ~(1u << bytes);
                if ((previous & low) < (key & low)) inReverse &= ~(1u << bytes);
            }
        }
        previous = key;
    });
    KeyShape shape;
    shape.varying = all ^ any;
    for (unsigned bytes = 7; bytes >= 1 && shape.sortedBytes == 0; --bytes)
        if (inOrder & (1u << bytes)) shape.sortedBytes = bytes;
    for (unsigned bytes = 7; bytes >= 1 && shape.reversedBytes == 0; --bytes)
        if (inReverse & (1u << bytes)) shape.reversedBytes = bytes;
    return shape;
}

// The bits of the keys a counting sort places the records by, when the keys
// vary in no more than kCountingBits of them above their low `lowBytes`: as
// many counters as the key's ranks above those bytes can have (a user, a
// workstation, an event), and no key array at all.
constexpr unsigned kCountingBits = 16;
struct CountedBits {
    unsigned shift = 0;
    unsigned width = 0;  // 0: the keys agree above the low bytes
};

bool CountingFits(uint64_t varying, unsigned lowBytes, CountedBits& bits) {
    const uint64_t above = lowBytes >= 8 ? 0 : varying >> (8 * lowBytes) << (8 * lowBytes);
    bits = CountedBits{};
    if (above == 0) return true;
    bits.shift = static_cast<unsigned>(__builtin_ctzll(above));
    bits.width = 64 - static_cast<unsigned>(__builtin_clzll(above)) - bits.shift;
    return bits.width <= kCountingBits;
}

// Places the records of `order` in `result` by the counted bits of their
// keys, stable: one pass counts, one places. With `backward`, each group is
// filled from its end, so that keys falling by the bits below come out
// rising. False when the counters cannot be had.
template <typename KeyOf>
bool CountingOrder(const ArenaRef* order, size_t count, Records records, KeyOf keyOf, CountedBits bits,
                   bool backward, ArenaRef* result) {
    const size_t groups = size_t{1} << bits.width;
    const uint64_t mask = groups - 1;
    // A group's records of one run of equal bits below the counted ones, in the
    // present order, and so of equal keys: filled backward they come out turned
    // round, and are turned back as the group's next run begins.
    struct TieBlock {
        uint32_t run;  // 0: none yet
        uint32_t top;  // the place of the run's first record
    };
    SortMemory counterMemory(groups * sizeof(uint32_t)),
        blockMemory(backward ? groups * sizeof(TieBlock) : 0);
    if (!counterMemory.data || (backward && !blockMemory.data)) return false;
    auto* const next = static_cast<uint32_t*>(counterMemory.data);
    if (groups > 1)
        ForEachRecord(order, count, records,
                      [&](size_t, ArenaRef record) { ++next[(keyOf(record) >> bits.shift) & mask]; });
    else
        next[0] = static_cast<uint32_t>(count);
    // Where each group's next record goes: its start, or with `backward` its end.
    uint32_t sum = 0;
    for (size_t g = 0; g < groups; ++g) {
        sum += next[g];
        next[g] = backward ? sum : sum - next[g];
    }
    if (!backward) {
        ForEachRecord(order, count, records, [&](size_t, ArenaRef record) {
            result[next[(keyOf(record) >> bits.shift) & mask]++] = record;
        });
        return true;
    }
    auto* const blocks = static_cast<TieBlock*>(blockMemory.data);
    const uint64_t belowMask = bits.width == 0 ? ~uint64_t{0} : (uint64_t{1} << bits.shift) - 1;
    uint32_t run = 0;
    uint64_t runBelow = 0;
    ForEachRecord(order, count, records, [&](size_t i, ArenaRef record) {
        const uint64_t key = keyOf(record);
        if (i == 0 || (key & belowMask) != runBelow) ++run;
        runBelow = key & belowMask;
        TieBlock& block = blocks[(key >> bits.shift) & mask];
        const uint32_t place = --next[(key >> bits.shift) & mask];
        if (block.run != run) {
            if (block.run != 0) std::reverse(result + place + 1, result + block.top + 1);
            block = TieBlock{run, place};
        }
        result[place] = record;
    });
    for (size_t g = 0; g < groups; ++g)
        if (blocks[g].run != 0) std::reverse(result + next[g], result + blocks[g].top + 1);
    return true;
}

// Stable least-significant-digit radix sort by the bytes of the keys from
// `firstShift` on in which `varying` has bits. Returns the buffer that holds the result.
template <typename Item>
Item* RadixSort(Item* items, Item* scratch, size_t count, uint64_t varying, unsigned firstShift) {
    for (unsigned shift = firstShift; shift < 8 * sizeof(Item::key); shift += 8) {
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

// Sorts a group's items by their keys, stable: by insertion when they are
// few, else by radix over `scratch`. Returns the buffer that holds the result.
template <typename Item>
Item* SortGroup(Item* items, Item* scratch, size_t count, uint64_t varying) {
    constexpr size_t kFew = 48;
    if (count > kFew) return RadixSort(items, scratch, count, varying, 0);
    for (size_t i = 1; i < count; ++i) {
        const Item item = items[i];
        size_t j = i;
        for (; j > 0 && items[j - 1].key > item.key; --j) items[j] = items[j - 1];
        items[j] = item;
    }
    return items;
}

enum class SortOutcome { Sorted, NoMemory, TooUneven };

// Keys that vary in more bits above the low `low` bits (which are in order):
// the records are counted into `result` by the kCountingBits from `shift` on,
// the top ones, and each group is then sorted by the bits below over keys of
// its own records only, so that the keys take no more memory than the largest
// group's. TooUneven, nothing done, when a group holds a quarter of the
// records or more: keys for the whole order then cost hardly more.
template <typename Item, typename KeyOf>
SortOutcome GroupedOrder(const ArenaRef* order, size_t count, Records records, KeyOf keyOf, uint64_t varying,
                         unsigned low, unsigned shift, ArenaRef* result) {
    constexpr size_t kGroups = size_t{1} << kCountingBits;
    constexpr uint64_t kMask = kGroups - 1;
    SortMemory counterMemory((kGroups + 1) * sizeof(uint32_t));  // and the end of the last group
    if (!counterMemory.data) return SortOutcome::NoMemory;
    auto* const start = static_cast<uint32_t*>(counterMemory.data);
    ForEachRecord(order, count, records,
                  [&](size_t, ArenaRef record) { ++start[(keyOf(record) >> shift) & kMask]; });
    const size_t largest = *std::max_element(start, start + kGroups);
    if (largest >= count / 4) return SortOutcome::TooUneven;
    SortMemory itemMemory(largest * sizeof(Item)), scratchMemory(largest * sizeof(Item));
    if (!itemMemory.data || !scratchMemory.data) return SortOutcome::NoMemory;
    uint32_t sum = 0;
    for (size_t g = 0; g < kGroups; ++g) {
        const uint32_t n = start[g];
        start[g] = sum;
        sum += n;
    }
    ForEachRecord(order, count, records, [&](size_t, ArenaRef record) {
        result[start[(keyOf(record) >> shift) & kMask]++] = record;
    });
    // start[g] is now where group g + 1 begins.
    std::copy_backward(start, start + kGroups, start + kGroups + 1);
    start[0] = 0;
    auto* const items = static_cast<Item*>(itemMemory.data);
    const uint64_t belowMask = (uint64_t{1} << shift) - 1;
    for (size_t g = 0; g < kGroups; ++g) {
        ArenaRef* const group = result + start[g];
        const size_t n = start[g + 1] - start[g];
        if (n < 2) continue;
        ForEachRecord(group, n, records, [&](size_t i, ArenaRef record) {
            items[i] = Item{static_cast<decltype(Item::key)>((keyOf(record) & belowMask) >> low), record};
        });
        const Item* sorted =
            SortGroup(items, static_cast<Item*>(scratchMemory.data), n, (varying & belowMask) >> low);
        for (size_t i = 0; i < n; ++i) group[i] = sorted[i].record;
    }
    return SortOutcome::Sorted;
}

// Sorts the records of `order` in place over an array of keys of the `Item`
// form; false, the order unchanged, when the memory for the keys cannot be had.
template <typename Item, typename MakeKey>
bool RadixOrder(ArenaRef* order, size_t count, Records records, MakeKey makeKey, uint64_t varying,
                unsigned firstShift) {
    SortMemory itemMemory(count * sizeof(Item)), scratchMemory(count * sizeof(Item));
    if (!itemMemory.data || !scratchMemory.data) return false;
    auto* const items = static_cast<Item*>(itemMemory.data);
    ForEachRecord(order, count, records, [&](size_t i, ArenaRef record) {
        items[i] = Item{makeKey(record), record};
    });
    const Item* sorted = RadixSort(items, static_cast<Item*>(scratchMemory.data), count, varying, firstShift);
    for (size_t i = 0; i < count; ++i) order[i] = sorted[i].record;
    return true;
}

// The records of `order` in key order in `result`, without keys for every
// record: counted by the few bits the keys vary in above bytes in order or in
// reverse order, or else by their top bits, each group then sorted on its own.
template <typename KeyOf>
SortOutcome CountedOrder(const ArenaRef* order, size_t count, Records records, KeyOf keyOf,
                         const KeyShape& shape, ArenaRef* result) {
    CountedBits bits;
    if (CountingFits(shape.varying, shape.sortedBytes, bits))
        return CountingOrder(order, count, records, keyOf, bits, false, result) ? SortOutcome::Sorted
                                                                                : SortOutcome::NoMemory;
    if (shape.reversedBytes > 0 && CountingFits(shape.varying, shape.reversedBytes, bits))
        return CountingOrder(order, count, records, keyOf, bits, true, result) ? SortOutcome::Sorted
                                                                               : SortOutcome::NoMemory;
    // The keys vary in more than kCountingBits above the bytes in order.
    const unsigned low = 8 * shape.sortedBytes;
    const unsigned shift = 64 - static_cast<unsigned>(__builtin_clzll(shape.varying)) - kCountingBits;
    return shift - low <= 32
               ? GroupedOrder<NarrowKeyedRecord>(order, count, records, keyOf, shape.varying, low, shift,
                                                 result)
               : GroupedOrder<KeyedRecord>(order, count, records, keyOf, shape.varying, low, shift, result);
}
}  // namespace

bool RecordStore::SortByKey(RecordKeyFn key, const void* context) {
    if (!key) return false;
    if (observer_) observer_->OrderAboutToChange();
    const size_t count = order_.size();
    const auto keyOf = [this, key, context](ArenaRef record) { return key(RecordAt(record), context); };
    // An order that already holds stays as it is, and costs no memory.
    bool holds = true;
    uint64_t previous = 0;
    for (size_t i = 0; i < count && holds; ++i) {
        const uint64_t current = keyOf(order_[i]);
        holds = i == 0 || previous <= current;
        previous = current;
    }
    if (holds) {
        if (observer_) observer_->OrderChanged();
        return true;
    }
    const Records records{base_, arena_->recordSize.load()};
    const KeyShape shape = ShapeOfKeys(order_.data(), count, records, keyOf);
    SortOutcome outcome = SortOutcome::NoMemory;
    {
        // Counted straight into the new order: with keys of a few ranks above
        // bytes already in order, all the memory the sort needs.
        SortMemory resultMemory(count * sizeof(ArenaRef));
        if (auto* const result = static_cast<ArenaRef*>(resultMemory.data)) {
            outcome = CountedOrder(order_.data(), count, records, keyOf, shape, result);
            if (outcome == SortOutcome::Sorted) std::memcpy(order_.data(), result, count * sizeof(ArenaRef));
        }
    }
    if (outcome == SortOutcome::TooUneven) {
        const unsigned low = 8 * shape.sortedBytes;
        const auto narrowKeyOf = [&keyOf, low](ArenaRef record) {
            return static_cast<uint32_t>(keyOf(record) >> low);
        };
        const bool keyed =
            (shape.varying >> low) <= UINT32_MAX
                ? RadixOrder<NarrowKeyedRecord>(order_.data(), count, records, narrowKeyOf,
                                                shape.varying >> low, 0)
                : RadixOrder<KeyedRecord>(order_.data(), count, records, keyOf, shape.varying, low);
        outcome = keyed ? SortOutcome::Sorted : SortOutcome::NoMemory;
    }
    const bool sorted = outcome == SortOutcome::Sorted;
    if (sorted)
        ForEachRecord(order_.data(), count, records, [this](size_t i, ArenaRef record) {
            RecordAt(record)->position = static_cast<uint32_t>(i);
        });
    if (observer_) observer_->OrderChanged();
    return sorted;
}

namespace {
const TextField& TextFieldAt(const RecordHeader* record, uint32_t offset) {
    return *reinterpret_cast<const TextField*>(reinterpret_cast<const char*>(record) + offset);
}

size_t HashOfRef(ArenaRef text) { return static_cast<size_t>(text * 0x9E3779B97F4A7C15ull >> 20); }
}  // namespace

size_t TextRanks::SlotOf(ArenaRef text) const {
    const size_t mask = slots_.size() - 1;
    size_t at = HashOfRef(text) & mask;
    while (slots_[at].text && slots_[at].text != text) at = (at + 1) & mask;
    return at;
}

bool TextRanks::Grow() {
    return GrowSlots(
        slots_, 256, [](const Slot& slot) { return slot.text != 0; },
        [](const Slot& slot) { return HashOfRef(slot.text); });
}

bool TextRanks::Build(const RecordStore& store, uint32_t fieldOffset, TextComparator compare, uint32_t maxRanks) {
    slots_.assign(256, Slot{0, 0});
    used_ = 0;
    nullRank_ = 0;
    fieldOffset_ = fieldOffset;
    // The distinct texts; records met one after another mostly repeat the last one.
    struct Text {
        ArenaRef ref;
        const char* text;
    };
    ArenaRef last = 0;
    bool anyNull = false;
    std::vector<Text> texts;
    for (uint32_t i = 0; i < store.Count(); ++i) {
        const TextField& field = TextFieldAt(store.At(i), fieldOffset);
        const ArenaRef ref = field.Ref();
        if (ref == last && i > 0) continue;
        last = ref;
        const char* text = field.Get();
        if (!text) {
            anyNull = true;
            continue;
        }
        const size_t at = SlotOf(ref);
        if (slots_[at].text) continue;
        slots_[at] = Slot{ref, 0};
        texts.push_back(Text{ref, text});
        if (++used_ * 2 > slots_.size() && !Grow()) return false;
    }
    if (anyNull) texts.push_back(Text{0, nullptr});
    std::stable_sort(texts.begin(), texts.end(),
                     [compare](const Text& a, const Text& b) { return compare(a.text, b.text) < 0; });
    uint32_t rank = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i > 0 && compare(texts[i - 1].text, texts[i].text) < 0 && ++rank >= maxRanks) return false;
        if (texts[i].text)
            slots_[SlotOf(texts[i].ref)].rank = rank;
        else
            nullRank_ = rank;
    }
    return true;
}

uint32_t TextRanks::RankOf(const RecordHeader* record) const {
    const TextField& field = TextFieldAt(record, fieldOffset_);
    if (!field.Get()) return nullRank_;
    const Slot& slot = slots_[SlotOf(field.Ref())];
    return slot.text ? slot.rank : nullRank_;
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
    const size_t recordSize = arena_->recordSize.load();
    const size_t fieldSize = info.kind == COLUMN_NAMED ? sizeof(uint16_t) : sizeof(uint32_t);
    if (recordSize < fieldSize || info.fieldOffset > recordSize - fieldSize) return {};
    const char* field = reinterpret_cast<const char*>(record) + info.fieldOffset;
    switch (info.kind) {
    case COLUMN_TEXT: {
        const char* text = reinterpret_cast<const TextField*>(field)->Get();
        return text ? std::string(text) : std::string();
    }
    case COLUMN_DATE:
    case COLUMN_TIME: {
        uint32_t timeStamp;
        std::memcpy(&timeStamp, field, sizeof timeStamp);
        RecordDate date;
        RecordTime time;
        SplitRecordTime(timeStamp, date, time);
        if (!g_formatter) return {};
        return info.kind == COLUMN_DATE ? g_formatter(info.kind, &date) : g_formatter(info.kind, &time);
    }
    case COLUMN_NAMED: {
        uint16_t index;
        std::memcpy(&index, field, sizeof index);
        if (!info.names || info.nameCount == 0) return {};
        const char* name = info.names[index < info.nameCount ? index : info.nameCount - 1];
        return name ? std::string(name) : std::string();
    }
    case COLUMN_PLAIN:
        break;
    }
    return {};
}

void RecordStore::SetDateTimeFormatter(DateTimeFormatter formatter) { g_formatter = formatter; }

size_t RecordStore::ArenaBytes() const { return arena_->used.load(std::memory_order_acquire) - kFirstPlace; }

void CivilDateOfDay(uint32_t days, uint32_t& year, uint32_t& month, uint32_t& day) {
    // Eras of 400 years from 0000-03-01; a year of the era runs from March.
    const uint32_t shifted = days + 719468;
    const uint32_t era = shifted / 146097;
    const uint32_t dayOfEra = shifted - era * 146097;
    const uint32_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const uint32_t dayOfMarchYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const uint32_t monthIndex = (5 * dayOfMarchYear + 2) / 153;  // 0 = March
    month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    day = dayOfMarchYear - (153 * monthIndex + 2) / 5 + 1;
}

bool SplitRecordTime(uint32_t timeStamp, RecordDate& date, RecordTime& time) {
    constexpr uint32_t kSecondsPerDay = 86400;
    if (timeStamp > static_cast<uint32_t>(INT32_MAX)) {
        date = RecordDate{1, 1, 80};
        time = RecordTime{0, 0, 0, 0};
        return false;
    }
    const uint32_t seconds = timeStamp % kSecondsPerDay;
    time.hours = static_cast<uint8_t>(seconds / 3600);
    time.minutes = static_cast<uint8_t>(seconds % 3600 / 60);
    time.seconds = static_cast<uint8_t>(seconds % 60);
    time.reserved = 0;
    // Cells are drawn row after row, and neighbouring rows mostly share the day.
    thread_local uint32_t lastDays = UINT32_MAX;
    thread_local RecordDate lastDate{};
    const uint32_t days = timeStamp / kSecondsPerDay;
    if (days != lastDays) {
        uint32_t year = 0, month = 0, day = 0;
        CivilDateOfDay(days, year, month, day);
        lastDate.day = static_cast<uint8_t>(day);
        lastDate.month = static_cast<uint8_t>(month);
        lastDate.year = static_cast<uint16_t>((year - 1900) % 100);
        lastDays = days;
    }
    date = lastDate;
    return true;
}
