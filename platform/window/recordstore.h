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

// Every record begins with this header; the kind's fields follow it.
struct RecordHeader {
    RecordHeader* next;  // next record of the same allocation (the decoder's walk)
    uint32_t position;   // index in the store's current order
    uint16_t emphasis;   // EMPHASIS_* bits
    uint16_t reserved;
};

enum : uint16_t { EMPHASIS_SELECTED = 0x0001, EMPHASIS_CURSORED = 0x0002 };

// Layout of the date and time fields that date and time columns read.
struct RecordDate {
    uint8_t day;
    uint8_t month;   // 1-12
    uint16_t year;   // years since 1900, modulo 100
};
struct RecordTime {
    uint8_t hours;
    uint8_t minutes;
    uint8_t seconds;
    uint8_t reserved;
};

enum ColumnKind : uint8_t {
    COLUMN_TEXT = 1,  // field is `const char*` (null shows as empty)
    COLUMN_DATE = 2,  // field is RecordDate
    COLUMN_TIME = 3,  // field is RecordTime
    COLUMN_PLAIN = 4  // names no data kind: shows nothing
};
enum ColumnAlign : uint8_t { ALIGN_LEFT = 1, ALIGN_CENTER = 2 };
enum : uint8_t { SEPARATOR_VERTICAL = 0x01, SEPARATOR_HORIZONTAL = 0x02 };

struct ColumnInfo {
    std::string title;     // code page text
    ColumnKind kind = COLUMN_TEXT;
    uint32_t fieldOffset = 0;  // byte offset of the field from the start of the record
    ColumnAlign align = ALIGN_LEFT;
    uint8_t separators = SEPARATOR_HORIZONTAL;
};

// Returns < 0, 0 or > 0; `user` is passed through unchanged.
using RecordComparator = int (*)(const RecordHeader* a, const RecordHeader* b, void* user);
// The sort key of a record: a record goes before another exactly when its key
// is lower. `context` is passed through unchanged.
using RecordKeyFn = uint64_t (*)(const RecordHeader* record, const void* context);

class RecordStore;

// The ranks of the distinct texts that one text field of the records points
// to, in the order a comparison routine gives them (texts it finds equal
// share a rank): what a key sort puts in a key in place of the text. Texts
// kept once per pass are few and compared once each here, not at every
// comparison of a sort.
class TextRanks {
public:
    using TextComparator = int (*)(const char* a, const char* b);  // null is a text too
    // Collects the texts of the field at `fieldOffset` (a `const char*`) of
    // every record and ranks them. False when they need more than `maxRanks` ranks.
    bool Build(const RecordStore& store, uint32_t fieldOffset, TextComparator compare, uint32_t maxRanks);
    // The rank of a text that Build met (of the field of `record`).
    uint32_t RankOf(const RecordHeader* record) const;

private:
    struct Slot {
        const char* text;
        uint32_t rank;
    };
    size_t SlotOf(const char* text) const;
    void Grow();
    std::vector<Slot> slots_;  // open addressing by the text's address; null marks a free slot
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
    // included), linked through `next`. Null when memory runs out or count is 0.
    RecordHeader* Allocate(size_t recordSize, uint32_t count);
    // Appends a run of `count` records from Allocate, in their `next` order, after the last record.
    void Insert(RecordHeader* first, uint32_t count);
    // Memory that lives until RemoveAllRecords; null when it runs out.
    void* AllocText(size_t bytes);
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
    void SortByKey(RecordKeyFn key, const void* context);

    uint32_t Count() const { return static_cast<uint32_t>(order_.size()); }
    RecordHeader* At(uint32_t position) const { return position < order_.size() ? order_[position] : nullptr; }
    RecordHeader* First() const { return At(0); }
    RecordHeader* Next(const RecordHeader* record) const;
    RecordHeader* Previous(const RecordHeader* record) const;

    // Emphasis: SELECTED is single (setting it on one record clears it on the others).
    void SetEmphasis(RecordHeader* record, uint16_t bits, bool on);
    RecordHeader* FirstWithEmphasis(uint16_t bits) const;

    // Text of a column for a record, as the view shows it (date and time in the
    // country's conventions through the formatter set below).
    std::string CellText(const RecordHeader* record, uint32_t column) const;
    using DateTimeFormatter = std::string (*)(ColumnKind kind, const void* field);
    static void SetDateTimeFormatter(DateTimeFormatter formatter);

    void SetObserver(RecordStoreObserver* observer) { observer_ = observer; }
    size_t ArenaBytes() const;

private:
    struct Arena;
    std::vector<RecordHeader*> order_;
    std::vector<ColumnInfo> columns_;
    std::unique_ptr<Arena> arena_;
    RecordStoreObserver* observer_ = nullptr;
    RecordHeader* selected_ = nullptr;
    RecordHeader* cursored_ = nullptr;
};
