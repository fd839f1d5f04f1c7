// The record store without any window: allocation in blocks, insertion,
// order, stable sort, first/next/previous, emphasis and the observer.
#include "platform/window/recordstore.h"

#include <gtest/gtest.h>

#include <strings.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

struct TestRecord {
    RecordHeader header;
    TextField text;
    uint32_t timeStamp;
};

TestRecord* AsTest(RecordHeader* header) { return reinterpret_cast<TestRecord*>(header); }

// Appends `count` records whose time stamps are given by `stamp(i)`.
template <typename Stamp>
void AddBlock(RecordStore& store, uint32_t count, Stamp stamp) {
    RecordHeader* first = store.Allocate(sizeof(TestRecord), count);
    ASSERT_NE(first, nullptr);
    for (uint32_t i = 0; i < count; ++i) AsTest(first)[i].timeStamp = stamp(store.Count() + i);
    store.Insert(first, count);
}

int ByTimeStamp(const RecordHeader* a, const RecordHeader* b, void*) {
    const uint32_t x = reinterpret_cast<const TestRecord*>(a)->timeStamp;
    const uint32_t y = reinterpret_cast<const TestRecord*>(b)->timeStamp;
    return x < y ? -1 : x > y ? 1 : 0;
}

class Recorder : public RecordStoreObserver {
public:
    explicit Recorder(RecordStore& store) : store_(store) {}
    std::vector<std::string> events;
    void RecordsAboutToBeInserted(uint32_t first, uint32_t count) override {
        events.push_back("insert " + std::to_string(first) + "+" + std::to_string(count));
    }
    void RecordsInserted() override { events.push_back("inserted " + std::to_string(store_.Count())); }
    void StoreAboutToBeReset() override { events.push_back("reset"); }
    void StoreReset() override { events.push_back("reset done " + std::to_string(store_.Count())); }
    void OrderAboutToChange() override { events.push_back("sort"); }
    void OrderChanged() override { events.push_back("sorted"); }
    void EmphasisChanged(const RecordHeader* record) override {
        // The store's pointers are already right when the observer hears of a change.
        const RecordHeader* selected = store_.FirstWithEmphasis(EMPHASIS_SELECTED);
        events.push_back("emphasis " + std::to_string(record->position) + " selected " +
                         (selected ? std::to_string(selected->position) : std::string("none")));
    }

private:
    RecordStore& store_;
};

TEST(RecordStore, AllocatesZeroFilledRecordsOfOneSize) {
    RecordStore store;
    EXPECT_EQ(store.Allocate(sizeof(TestRecord), 0), nullptr);
    EXPECT_EQ(store.Allocate(sizeof(RecordHeader) - 1, 5), nullptr);
    RecordHeader* first = store.Allocate(sizeof(TestRecord), 400);
    ASSERT_NE(first, nullptr);
    for (uint32_t i = 0; i < 400; ++i) {
        EXPECT_EQ(AsTest(first)[i].text, nullptr);
        EXPECT_EQ(AsTest(first)[i].timeStamp, 0u);
        EXPECT_EQ(AsTest(first)[i].header.emphasis, 0);
    }
    EXPECT_EQ(store.Count(), 0u);  // allocated, not yet inserted
    // Every record of a store has one size, so that the store can step through them.
    EXPECT_EQ(store.Allocate(sizeof(TestRecord) + 4, 1), nullptr);
    EXPECT_NE(store.Allocate(sizeof(TestRecord), 1), nullptr);
    char* text = store.CopyText("Anmeldung");
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "Anmeldung");
    EXPECT_GT(store.ArenaBytes(), 400 * sizeof(TestRecord));
}

TEST(RecordStore, InsertKeepsOrderAndWalksBothWaysWithNullAtTheEnds) {
    RecordStore store;
    AddBlock(store, 3, [](uint32_t i) { return i; });
    AddBlock(store, 2, [](uint32_t i) { return i; });
    ASSERT_EQ(store.Count(), 5u);
    EXPECT_EQ(store.Previous(store.First()), nullptr);
    const RecordHeader* r = store.First();
    for (uint32_t i = 0; i < 5; ++i, r = store.Next(r)) {
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->position, i);
        EXPECT_EQ(AsTest(const_cast<RecordHeader*>(r))->timeStamp, i);
        EXPECT_EQ(store.At(i), r);
    }
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(store.Previous(store.At(4)), store.At(3));
    EXPECT_EQ(store.At(5), nullptr);
    EXPECT_EQ(store.Next(nullptr), nullptr);
    EXPECT_EQ(store.Previous(nullptr), nullptr);
}

TEST(RecordStore, InsertTakesNoMoreRecordsThanTheArenaHolds) {
    RecordStore store;
    Recorder recorder(store);
    store.SetObserver(&recorder);
    RecordHeader* first = store.Allocate(sizeof(TestRecord), 3);
    store.Insert(first, 10);
    EXPECT_EQ(store.Count(), 3u);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"insert 0+3", "inserted 3"}));
    store.SetObserver(nullptr);
}

TEST(RecordStore, SortIsStableAndNextFollowsTheNewOrder) {
    RecordStore store;
    // Stamps 4 3 2 1 0 4 3 2 1 0 ...: equal stamps must keep their insertion order.
    for (int block = 0; block < 4; ++block) AddBlock(store, 25, [](uint32_t i) { return 4 - i % 5; });
    std::vector<const RecordHeader*> before;
    for (const RecordHeader* r = store.First(); r; r = store.Next(r)) before.push_back(r);
    store.Sort(ByTimeStamp, nullptr);
    ASSERT_EQ(store.Count(), 100u);
    const RecordHeader* previous = nullptr;
    uint32_t position = 0;
    for (const RecordHeader* r = store.First(); r; r = store.Next(r), ++position) {
        EXPECT_EQ(r->position, position);
        if (previous) {
            const int order = ByTimeStamp(previous, r, nullptr);
            EXPECT_LE(order, 0);
            if (order == 0) {  // insertion order among equals
                const auto a = std::find(before.begin(), before.end(), previous);
                const auto b = std::find(before.begin(), before.end(), r);
                EXPECT_LT(a, b);
            }
            EXPECT_EQ(store.Previous(r), previous);
        }
        previous = r;
    }
    EXPECT_EQ(position, 100u);
    EXPECT_EQ(store.Next(store.At(99)), nullptr);
}

TEST(RecordStore, SelectedEmphasisIsSingleAndTheObserverSeesTheNewState) {
    RecordStore store;
    AddBlock(store, 3, [](uint32_t i) { return i; });
    Recorder recorder(store);
    store.SetObserver(&recorder);
    store.SetEmphasis(store.At(0), EMPHASIS_SELECTED | EMPHASIS_CURSORED, true);
    store.SetEmphasis(store.At(2), EMPHASIS_SELECTED, true);
    EXPECT_EQ(store.FirstWithEmphasis(EMPHASIS_SELECTED), store.At(2));
    EXPECT_EQ(store.FirstWithEmphasis(EMPHASIS_CURSORED), store.At(0));
    EXPECT_EQ(store.At(0)->emphasis, EMPHASIS_CURSORED);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"emphasis 0 selected 0", "emphasis 0 selected 2",
                                                         "emphasis 2 selected 2"}));
    store.SetEmphasis(store.At(2), EMPHASIS_SELECTED, false);
    EXPECT_EQ(store.FirstWithEmphasis(EMPHASIS_SELECTED), nullptr);
    store.SetObserver(nullptr);
}

TEST(RecordStore, RemovingAllRecordsEmptiesEverything) {
    RecordStore store;
    Recorder recorder(store);
    store.SetColumns({{"Zeit", COLUMN_TIME, offsetof(TestRecord, timeStamp), ALIGN_LEFT, SEPARATOR_HORIZONTAL}});
    AddBlock(store, 10, [](uint32_t i) { return i; });
    store.SetEmphasis(store.At(3), EMPHASIS_SELECTED | EMPHASIS_CURSORED, true);
    store.SetObserver(&recorder);
    store.RemoveAllRecords();
    EXPECT_EQ(store.Count(), 0u);
    EXPECT_EQ(store.First(), nullptr);
    EXPECT_EQ(store.FirstWithEmphasis(EMPHASIS_SELECTED), nullptr);
    EXPECT_EQ(store.FirstWithEmphasis(EMPHASIS_CURSORED), nullptr);
    EXPECT_EQ(store.ArenaBytes(), 0u);
    EXPECT_EQ(store.Columns().size(), 1u);  // columns go separately
    store.RemoveAllColumns();
    EXPECT_TRUE(store.Columns().empty());
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"reset", "reset done 0", "reset", "reset done 0"}));
    // The store is usable again.
    AddBlock(store, 2, [](uint32_t i) { return i; });
    EXPECT_EQ(store.Count(), 2u);
    store.SetObserver(nullptr);
}

std::string FixedFormatter(ColumnKind kind, const void* field) {
    if (kind == COLUMN_DATE) {
        RecordDate date;
        std::memcpy(&date, field, sizeof date);
        return "D" + std::to_string(date.day) + "." + std::to_string(date.month) + "." + std::to_string(date.year);
    }
    RecordTime time;
    std::memcpy(&time, field, sizeof time);
    return "T" + std::to_string(time.hours) + ":" + std::to_string(time.minutes) + ":" + std::to_string(time.seconds);
}

TEST(RecordStore, CellTextsComeFromTheColumnDescriptors) {
    RecordStore store;
    // A named column reads the low half of the time stamp as its index.
    const char* const names[] = {"Null", nullptr, "Letzter"};
    store.SetColumns({{"Text", COLUMN_TEXT, offsetof(TestRecord, text)},
                      {"Datum", COLUMN_DATE, offsetof(TestRecord, timeStamp)},
                      {"Zeit", COLUMN_TIME, offsetof(TestRecord, timeStamp)},
                      {"Leer", COLUMN_PLAIN, 0},
                      {"Draußen", COLUMN_TEXT, sizeof(TestRecord)},  // past the record: nothing
                      {"Name", COLUMN_NAMED, offsetof(TestRecord, timeStamp), ALIGN_LEFT, 0, names, 3},
                      {"Name am Ende", COLUMN_NAMED, sizeof(TestRecord) - 2, ALIGN_LEFT, 0, names, 3}});
    RecordHeader* first = store.Allocate(sizeof(TestRecord), 2);
    AsTest(first)->text = store.CopyText("Kennwortfehler");
    AsTest(first)->timeStamp = 819814199;  // 24.12.1995 14:09:59
    store.Insert(first, 2);
    RecordStore::SetDateTimeFormatter(FixedFormatter);
    EXPECT_EQ(store.CellText(store.At(0), 0), "Kennwortfehler");
    EXPECT_EQ(store.CellText(store.At(1), 0), "");  // null text
    EXPECT_EQ(store.CellText(store.At(0), 1), "D24.12.95");
    EXPECT_EQ(store.CellText(store.At(0), 2), "T14:9:59");
    EXPECT_EQ(store.CellText(store.At(1), 1), "D1.1.70");
    EXPECT_EQ(store.CellText(store.At(0), 3), "");
    EXPECT_EQ(store.CellText(store.At(0), 4), "");
    EXPECT_EQ(store.CellText(store.At(0), 7), "");  // no such column
    EXPECT_EQ(store.CellText(nullptr, 0), "");
    EXPECT_EQ(store.CellText(store.At(1), 5), "Null");
    EXPECT_EQ(store.CellText(store.At(0), 5), "Letzter");  // an index past the names: the last
    EXPECT_EQ(store.CellText(store.At(0), 6), "Letzter");  // the high half of the time stamp: 12509
    EXPECT_EQ(store.CellText(store.At(1), 6), "Null");
    AsTest(store.At(1))->timeStamp = 1;
    EXPECT_EQ(store.CellText(store.At(1), 5), "");  // a null name
    RecordStore::SetDateTimeFormatter(nullptr);
    EXPECT_EQ(store.CellText(store.At(0), 1), "");
}

}  // namespace

// The key sort against the comparator sort: the same order over keys with
// many ties, and ties keep the present order, also one a sort made before.
uint64_t TimeStampKey(const RecordHeader* r, const void*) { return reinterpret_cast<const TestRecord*>(r)->timeStamp; }
uint64_t ThirdKey(const RecordHeader* r, const void*) { return reinterpret_cast<const TestRecord*>(r)->timeStamp % 3; }
int ByThird(const RecordHeader* a, const RecordHeader* b, void*) {
    const uint64_t x = ThirdKey(a, nullptr), y = ThirdKey(b, nullptr);
    return x < y ? -1 : x > y ? 1 : 0;
}
int ByTimeStampNewest(const RecordHeader* a, const RecordHeader* b, void* u) { return ByTimeStamp(b, a, u); }
// A key whose bits span more than 32 (a rank above a time stamp).
uint64_t WideKey(const RecordHeader* r, const void*) {
    const uint32_t stamp = reinterpret_cast<const TestRecord*>(r)->timeStamp;
    return uint64_t{stamp % 3} << 48 | stamp;
}
int ByWide(const RecordHeader* a, const RecordHeader* b, void*) {
    const uint64_t x = WideKey(a, nullptr), y = WideKey(b, nullptr);
    return x < y ? -1 : x > y ? 1 : 0;
}

// The insertion places of the records in the store's order.
std::vector<uint32_t> PlacesOf(const RecordStore& store, const std::vector<RecordHeader*>& inserted) {
    std::map<const RecordHeader*, uint32_t> placeOf;
    for (uint32_t i = 0; i < inserted.size(); ++i) placeOf[inserted[i]] = i;
    std::vector<uint32_t> result;
    for (uint32_t i = 0; i < store.Count(); ++i) {
        EXPECT_EQ(store.At(i)->position, i);
        result.push_back(placeOf.at(store.At(i)));
    }
    return result;
}

TEST(RecordStore, KeySortGivesTheComparatorsStableOrder) {
    struct Case {
        const char* name;
        uint32_t (*stamp)(uint32_t i);
    };
    const Case cases[] = {
        {"ascending", [](uint32_t i) { return i; }},
        {"descending", [](uint32_t i) { return 100000 - i; }},
        {"few distinct", [](uint32_t i) { return (i * 7919u) % 5u; }},
        {"all equal", [](uint32_t) { return 42u; }},
        {"wide", [](uint32_t i) { return i * 2654435761u; }},
        // Groups above stamps in order (as a log read in time order, grouped by user).
        {"grouped, in order below", [](uint32_t i) { return (i * 7919u) % 5u << 24 | i; }},
        {"grouped, one out of order below", [](uint32_t i) { return (i * 7919u) % 5u << 24 | (i == 1700 ? 3u : i); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordStore byComparator, byKey;
        std::vector<RecordHeader*> insertedA, insertedB;
        for (auto [store, inserted] : {std::pair{&byComparator, &insertedA}, std::pair{&byKey, &insertedB}}) {
            AddBlock(*store, 3000, c.stamp);
            AddBlock(*store, 1, c.stamp);
            for (uint32_t i = 0; i < store->Count(); ++i) inserted->push_back(store->At(i));
        }
        byComparator.Sort(ByTimeStamp, nullptr);
        byKey.SortByKey(TimeStampKey, nullptr);
        EXPECT_EQ(PlacesOf(byKey, insertedB), PlacesOf(byComparator, insertedA));
        // Ties of the next sort keep the order of the one before.
        byComparator.Sort(ByTimeStampNewest, nullptr);
        byKey.Sort(ByTimeStampNewest, nullptr);
        byComparator.Sort(ByThird, nullptr);
        byKey.SortByKey(ThirdKey, nullptr);
        EXPECT_EQ(PlacesOf(byKey, insertedB), PlacesOf(byComparator, insertedA));
        byComparator.Sort(ByWide, nullptr);
        byKey.SortByKey(WideKey, nullptr);
        EXPECT_EQ(PlacesOf(byKey, insertedB), PlacesOf(byComparator, insertedA));
    }
    RecordStore empty;
    empty.SortByKey(TimeStampKey, nullptr);
    EXPECT_EQ(empty.Count(), 0u);
}

// Keys of a few ranks above bytes in order or in reverse order (a log read
// in time order, grouped oldest or newest first) are sorted by counting the
// ranks, other keys by counting their top bits and sorting each group; at
// the edges of those forms the order is still the comparator's.
using StampKey = uint64_t (*)(uint32_t stamp);
uint64_t StampKeyOf(const RecordHeader* r, const void* context) {
    return (*static_cast<const StampKey*>(context))(reinterpret_cast<const TestRecord*>(r)->timeStamp);
}
int ByStampKey(const RecordHeader* a, const RecordHeader* b, void* context) {
    const uint64_t x = StampKeyOf(a, context), y = StampKeyOf(b, context);
    return x < y ? -1 : x > y ? 1 : 0;
}

TEST(RecordStore, KeySortByCountedRanksGivesTheComparatorsStableOrder) {
    // A record's time, rising by 97 every fourth record (over more than 16
    // bits), and ranks of pairs of records that spread over 16 or 17 bits.
    static constexpr auto time = [](uint32_t i) { return uint64_t{i / 4 * 97}; };
    static constexpr auto newest = [](uint32_t i) { return uint64_t{~static_cast<uint32_t>(i / 4 * 97)}; };
    static constexpr auto rank16 = [](uint32_t i) { return uint64_t{i / 2 * 7919 % 65536}; };
    static constexpr auto rank17 = [](uint32_t i) { return uint64_t{i / 2 * 7919 % 131072}; };
    struct Case {
        const char* name;
        uint32_t count;
        StampKey key;  // of the record's place of insertion
    };
    const Case cases[] = {
        {"ranks of 16 bits above times in order", 3001, [](uint32_t i) { return rank16(i) << 32 | time(i); }},
        {"ranks of 17 bits above times in order", 3001, [](uint32_t i) { return rank17(i) << 32 | time(i); }},
        {"few ranks above times newest first", 3001,
         [](uint32_t i) { return uint64_t{i / 8 % 5} << 40 | newest(i); }},
        {"one rank, newest first", 3001, [](uint32_t i) { return uint64_t{5} << 40 | newest(i); }},
        {"ranks of 16 bits above times newest first", 3001,
         [](uint32_t i) { return rank16(i) << 32 | newest(i); }},
        {"ranks of 17 bits above times newest first", 3001,
         [](uint32_t i) { return rank17(i) << 32 | newest(i); }},
        // Ranks above times out of order: the records are counted by the top
        // bits of their keys, then each group is sorted on its own.
        {"ranks of 16 bits above times out of order", 3001,
         [](uint32_t i) { return rank16(i) << 32 | uint32_t{i * 2654435761u}; }},
        {"few ranks above times out of order", 3001,
         [](uint32_t i) { return uint64_t{i % 8} << 40 | (i * 2654435761u & 0xFFFFFF); }},
        {"few ranks above wide keys out of order", 3001,
         [](uint32_t i) { return uint64_t{i % 8} << 61 | uint32_t{i * 2654435761u}; }},
        {"one record", 1, newest},
        {"no records", 0, newest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordStore byComparator, byKey;
        std::vector<RecordHeader*> insertedA, insertedB;
        for (auto [store, inserted] : {std::pair{&byComparator, &insertedA}, std::pair{&byKey, &insertedB}}) {
            if (c.count > 0) AddBlock(*store, c.count, [](uint32_t i) { return i; });
            for (uint32_t i = 0; i < store->Count(); ++i) inserted->push_back(store->At(i));
        }
        StampKey key = c.key;
        byComparator.Sort(ByStampKey, &key);
        ASSERT_TRUE(byKey.SortByKey(StampKeyOf, &key));
        EXPECT_EQ(PlacesOf(byKey, insertedB), PlacesOf(byComparator, insertedA));
        EXPECT_EQ(byKey.Count(), c.count);
    }
}

int CompareFoldedAscii(const char* a, const char* b) {
    const std::string x = a ? a : "", y = b ? b : "";
    return strcasecmp(x.c_str(), y.c_str()) < 0 ? -1 : strcasecmp(x.c_str(), y.c_str()) > 0 ? 1 : 0;
}

// Ranks follow the comparison routine: texts it finds equal share a rank,
// null is ranked as the routine places it, and too many texts are refused.
TEST(RecordStore, TextRanksFollowTheComparisonRoutine) {
    RecordStore store;
    const char* texts[] = {"ADMIN", "admin", "ADM", nullptr, "Zeta", "ADMIN", "beta", "ADMINISTRATOR", "adm"};
    AddBlock(store, std::size(texts), [](uint32_t i) { return i; });
    for (uint32_t i = 0; i < store.Count(); ++i)
        AsTest(store.At(i))->text = texts[i] ? store.CopyText(texts[i]) : nullptr;  // each its own copy
    TextRanks ranks;
    ASSERT_TRUE(ranks.Build(store, offsetof(TestRecord, text), CompareFoldedAscii, 100));
    for (uint32_t i = 0; i < store.Count(); ++i) {
        for (uint32_t j = 0; j < store.Count(); ++j) {
            const int order = CompareFoldedAscii(texts[i], texts[j]);
            const uint32_t a = ranks.RankOf(store.At(i)), b = ranks.RankOf(store.At(j));
            EXPECT_EQ(order < 0, a < b) << i << " " << j;
            EXPECT_EQ(order == 0, a == b) << i << " " << j;
        }
    }
    EXPECT_FALSE(ranks.Build(store, offsetof(TestRecord, text), CompareFoldedAscii, 5));  // six ranks
    EXPECT_TRUE(ranks.Build(store, offsetof(TestRecord, text), CompareFoldedAscii, 6));
}

// Records and texts of a store that fills several steps of arena memory: each
// record finds its own text through its 32-bit reference, whatever step
// holds either, and a reference is only ever made to this store's arena.
TEST(RecordStore, TextReferencesHoldAcrossTheArenaAndStayInIt) {
    RecordStore store, other;
    constexpr uint32_t kBlocks = 300, kPerBlock = 1000;  // ~3 MiB of records, ~5 MiB of texts
    for (uint32_t block = 0; block < kBlocks; ++block) {
        RecordHeader* first = store.Allocate(sizeof(TestRecord), kPerBlock);
        ASSERT_NE(first, nullptr);
        for (uint32_t i = 0; i < kPerBlock; ++i) {
            const uint32_t n = block * kPerBlock + i;
            const std::string text = "Eintrag " + std::to_string(n) + std::string(n % 7, '.');
            AsTest(first)[i].text = store.CopyText(text);
            AsTest(first)[i].timeStamp = n;
        }
        store.Insert(first, kPerBlock);
    }
    ASSERT_EQ(store.Count(), kBlocks * kPerBlock);
    EXPECT_GT(store.ArenaBytes(), size_t{8} << 20);
    store.SortByKey([](const RecordHeader* r, const void*) { return uint64_t{~reinterpret_cast<const TestRecord*>(r)->timeStamp}; },
                    nullptr);
    for (uint32_t i = 0; i < store.Count(); ++i) {
        const uint32_t n = kBlocks * kPerBlock - 1 - i;
        const TestRecord* record = reinterpret_cast<const TestRecord*>(store.At(i));
        ASSERT_EQ(record->timeStamp, n);
        ASSERT_STREQ(record->text, ("Eintrag " + std::to_string(n) + std::string(n % 7, '.')).c_str());
    }

    // Texts that do not lie in the record's own arena are not taken.
    TestRecord* record = reinterpret_cast<TestRecord*>(store.At(0));
    const char outside[] = "draußen";
    record->text = outside;
    EXPECT_EQ(record->text, nullptr);
    record->text = other.CopyText("anderswo");
    EXPECT_EQ(record->text, nullptr);
    EXPECT_EQ(ArenaAddress(record, 0), nullptr);
    EXPECT_EQ(ArenaAddress(record, 0xFFFFFFF0u), nullptr);  // past the usable memory
    const char* kept = store.CopyText("bleibt");
    record->text = kept;
    EXPECT_EQ(record->text.Get(), kept);
    EXPECT_TRUE(ArenaHolds(record, kept, 7));
    EXPECT_FALSE(ArenaHolds(record, kept, size_t{1} << 30));
    EXPECT_FALSE(ArenaHolds(record, outside, 1));
}

// A time stamp broken down as the date and time columns show it, at the edges
// of the calendar and of what a signed 32-bit time can hold.
TEST(RecordStore, DateAndTimeOfATimeStamp) {
    struct Case {
        uint32_t stamp;
        RecordDate date;
        RecordTime time;
        bool split;
    };
    const Case cases[] = {
        {0, {1, 1, 70}, {0, 0, 0, 0}, true},
        {315532799, {31, 12, 79}, {23, 59, 59, 0}, true},
        {951782400, {29, 2, 0}, {0, 0, 0, 0}, true},   // leap day 2000
        {946684799, {31, 12, 99}, {23, 59, 59, 0}, true},
        {1709251199, {29, 2, 24}, {23, 59, 59, 0}, true},
        {2147483647, {19, 1, 38}, {3, 14, 7, 0}, true},  // the last signed 32-bit second
        {2147483648u, {1, 1, 80}, {0, 0, 0, 0}, false},  // cannot be broken down: 1.1.80
        {4294967295u, {1, 1, 80}, {0, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stamp);
        RecordDate date{};
        RecordTime time{};
        EXPECT_EQ(SplitRecordTime(c.stamp, date, time), c.split);
        EXPECT_EQ(date, c.date);
        EXPECT_EQ(time, c.time);
    }
}
