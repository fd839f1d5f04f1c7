// The record store behind the record view: records allocated in blocks,
// their current order, sorting with a comparison routine, first/next/previous
// and emphasis. Plain C++ without Qt, so decoders, comparators and listing
// writers run in tests and benchmarks with no window at all. The Qt model of
// the record view only reads it and listens through RecordStoreObserver.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Every record begins with this header; the kind's fields follow it. The
// records of one allocation lie one after another, each the size given to
// Allocate (a multiple of 4 bytes).
struct RecordHeader {
    uint32_t position;  // index in the store's current order
    uint16_t emphasis;  // EMPHASIS_* bits
    uint16_t reserved;
};
static_assert(sizeof(RecordHeader) == 8);

enum : uint16_t { EMPHASIS_SELECTED = 0x0001, EMPHASIS_CURSORED = 0x0002 };

// A place in a store's arena, as a record keeps it: the offset from the start
// of the arena's address range (0: none). The arena is one address range
// aligned to its own size, so the offset and the address of the field that
// holds it give the place, without the store.
using ArenaRef = uint32_t;

// The address of `ref` in the arena that holds `holder`; null for 0 or a
// place outside the arena's memory. A text found there ends inside it.
const void* ArenaAddress(const void* holder, ArenaRef ref);
// The reference of `address` for a field at `holder`: 0 for null or an
// address that does not lie in the same arena.
ArenaRef ArenaRefOf(const void* holder, const void* address);
// True when the `bytes` bytes at `address` lie in the arena memory that holds `holder`.
bool ArenaHolds(const void* holder, const void* address, size_t bytes);

// A field of a record that refers to data in the store's arena: 32 bits in
// the record, read and set as a pointer. It works only where the store put
// it (a record of the store, never a copy), so it cannot be copied; one
// field is set from another as a pointer. Reads and writes are atomic: a
// decoder may still set a field of a record that the view shows.
template <typename T>
class ArenaPtr {
public:
    ArenaPtr() = default;
    ArenaPtr(const ArenaPtr&) = delete;
    ArenaPtr& operator=(const ArenaPtr& other) { return *this = other.Get(); }
    // `data` must lie in the arena that holds this field; anything else is kept as null.
    ArenaPtr& operator=(const T* data) {
        __atomic_store_n(&ref_, ArenaRefOf(this, data), __ATOMIC_RELEASE);
        return *this;
    }
    const T* Get() const { return static_cast<const T*>(ArenaAddress(this, Ref())); }
    operator const T*() const { return Get(); }
    ArenaRef Ref() const { return __atomic_load_n(&ref_, __ATOMIC_ACQUIRE); }

private:
    ArenaRef ref_;
};
// A zero-terminated text of the arena (null shows as empty).
using TextField = ArenaPtr<char>;

// Date and time of a time stamp as date and time columns show them.
struct RecordDate {
    uint8_t day;
    uint8_t month;   // 1-12
    uint16_t year;   // years since 1900, modulo 100
    bool operator==(const RecordDate&) const = default;
};
struct RecordTime {
    uint8_t hours;
    uint8_t minutes;
    uint8_t seconds;
    uint8_t reserved;
    bool operator==(const RecordTime&) const = default;
};
// The calendar date of a day counted from 1 January 1970 (day 0): the year
// (e.g. 1995), month 1-12 and day 1-31.
void CivilDateOfDay(uint32_t days, uint32_t& year, uint32_t& month, uint32_t& day);
// Breaks a time stamp (seconds since 1970, universal time) down. A stamp that
// does not fit a signed 32-bit time gives 1.1.80 00:00:00 and false.
bool SplitRecordTime(uint32_t timeStamp, RecordDate& date, RecordTime& time);

enum ColumnKind : uint8_t {
    COLUMN_TEXT = 1,  // field is a TextField
    COLUMN_DATE = 2,  // field is a time stamp (uint32_t); shows its date
    COLUMN_TIME = 3,  // field is a time stamp (uint32_t); shows its time
    COLUMN_PLAIN = 4,  // names no data kind: shows nothing
    COLUMN_NAMED = 5   // field is a uint16_t index into the column's `names` (past the last: the last)
};
enum ColumnAlign : uint8_t { ALIGN_LEFT = 1, ALIGN_CENTER = 2 };
enum : uint8_t { SEPARATOR_VERTICAL = 0x01, SEPARATOR_HORIZONTAL = 0x02 };

struct ColumnInfo {
    std::string title;     // code page text
    ColumnKind kind = COLUMN_TEXT;
    uint32_t fieldOffset = 0;  // byte offset of the field from the start of the record
    ColumnAlign align = ALIGN_LEFT;
    uint8_t separators = SEPARATOR_HORIZONTAL;
    // COLUMN_NAMED: the names the index chooses from (null shows nothing), kept
    // by the caller for as long as the columns are set; a record then needs no
    // reference of its own to a text its number already names.
    const char* const* names = nullptr;
    uint16_t nameCount = 0;
};

// Returns < 0, 0 or > 0; `user` is passed through unchanged.
using RecordComparator = int (*)(const RecordHeader* a, const RecordHeader* b, void* user);
// The sort key of a record: a record goes before another exactly when its key
// is lower. `context` is passed through unchanged.
using RecordKeyFn = uint64_t (*)(const RecordHeader* record, const void* context);

class RecordStore;

// The ranks of the distinct texts that one text field of the records refers
// to, in the order a comparison routine gives them (texts it finds equal
// share a rank): what a key sort puts in a key in place of the text. Texts
// kept once per pass are few and compared once each here, not at every
// comparison of a sort.
class TextRanks {
public:
    using TextComparator = int (*)(const char* a, const char* b);  // null is a text too
    // Collects the texts of the field at `fieldOffset` (a TextField) of
    // every record and ranks them. False when they need more than `maxRanks` ranks
    // or memory runs out.
    bool Build(const RecordStore& store, uint32_t fieldOffset, TextComparator compare, uint32_t maxRanks);
    // The rank of a text that Build met (of the field of `record`).
    uint32_t RankOf(const RecordHeader* record) const;

private:
    struct Slot {
        ArenaRef text;
        uint32_t rank;
    };
    size_t SlotOf(ArenaRef text) const;
    bool Grow();  // false when memory runs out
    std::vector<Slot> slots_;  // open addressing by the text's reference; 0 marks a free slot
    size_t used_ = 0;
    uint32_t nullRank_ = 0;
    uint32_t fieldOffset_ = 0;
};

class RecordStoreObserver {
public:
    virtual ~RecordStoreObserver() = default;
    virtual void RecordsAboutToBeInserted(uint32_t firstPosition, uint32_t count) = 0;
    virtual void RecordsInserted() = 0;
    virtual void StoreAboutToBeReset() = 0;
    virtual void StoreReset() = 0;               // records or columns removed, or columns set
    virtual void OrderAboutToChange() = 0;
    virtual void OrderChanged() = 0;             // after Sort
    virtual void EmphasisChanged(const RecordHeader* record) = 0;
};

class RecordStore {
public:
    RecordStore();
    ~RecordStore();
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    // One request for `count` zero-filled records of `recordSize` bytes (header
    // included, rounded up to 4), one after another. Every record of a store has
    // the size of the first request after the store was emptied. Null when
    // memory runs out, count is 0 or the size differs.
    RecordHeader* Allocate(size_t recordSize, uint32_t count);
    // Appends `count` records from Allocate, the one at `first` and those after
    // it, after the last record (no more than the arena holds).
    void Insert(RecordHeader* first, uint32_t count);
    // Memory that lives until RemoveAllRecords, aligned to `alignment` (a power
    // of two up to 8); null when it runs out.
    void* AllocText(size_t bytes, size_t alignment = 1);
    // Copies a zero-terminated copy of `text` into the arena; null when memory runs out.
    char* CopyText(std::string_view text);
    void RemoveAllRecords();

    void SetColumns(std::vector<ColumnInfo> columns);
    void RemoveAllColumns();
    const std::vector<ColumnInfo>& Columns() const { return columns_; }

    void Sort(RecordComparator comparator, void* user);  // stable
    // The same over one 64-bit key per record: records with equal keys keep
    // their present order. Much faster than a comparator that reads the
    // records, which lie scattered in memory, again at every comparison.
    // False, the order unchanged, when the memory for the keys cannot be had.
    bool SortByKey(RecordKeyFn key, const void* context);

    uint32_t Count() const { return static_cast<uint32_t>(order_.size()); }
    RecordHeader* At(uint32_t position) const {
        return position < order_.size() ? RecordAt(order_[position]) : nullptr;
    }
    RecordHeader* First() const { return At(0); }
    RecordHeader* Next(const RecordHeader* record) const;
    RecordHeader* Previous(const RecordHeader* record) const;

    // Emphasis: SELECTED is single (setting it on one record clears it on the others).
    void SetEmphasis(RecordHeader* record, uint16_t bits, bool on);
    RecordHeader* FirstWithEmphasis(uint16_t bits) const;

    // Text of a column for a record, as the view shows it (date and time in the
    // country's conventions through the formatter set below).
    std::string CellText(const RecordHeader* record, uint32_t column) const;
    // `field` is the RecordDate (COLUMN_DATE) or RecordTime (COLUMN_TIME) of the record's time stamp.
    using DateTimeFormatter = std::string (*)(ColumnKind kind, const void* field);
    static void SetDateTimeFormatter(DateTimeFormatter formatter);

    void SetObserver(RecordStoreObserver* observer) { observer_ = observer; }
    size_t ArenaBytes() const;  // handed out since the store was last emptied

private:
    struct Arena;
    RecordHeader* RecordAt(ArenaRef ref) const { return reinterpret_cast<RecordHeader*>(base_ + ref); }
    std::vector<ArenaRef> order_;  // the records by their place in the arena
    std::vector<ColumnInfo> columns_;
    std::unique_ptr<Arena> arena_;
    char* base_ = nullptr;  // start of the arena's address range (fixed for the store's life)
    RecordStoreObserver* observer_ = nullptr;
    RecordHeader* selected_ = nullptr;
    RecordHeader* cursored_ = nullptr;
};
