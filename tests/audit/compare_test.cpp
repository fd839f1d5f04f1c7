// The eight sort orders over a small view: grouping by user ID and event name
// without regard to case, then the time stamp oldest or newest first.
#include <iterator>
#include <string>
#include <vector>

#include "audit/texts.h"
#include "auditfixture.h"

namespace audittest {
namespace {

struct Row {
    const char* user;
    uint16_t type;  // names the event
    uint32_t time;
};

class CompareTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureRequester();
        detachedStore = &store_;
    }
    void TearDown() override { detachedStore = nullptr; }

    void Fill(const std::vector<Row>& rows) {
        RecordHeader* first = store_.Allocate(sizeof(AuditRecord), static_cast<uint32_t>(rows.size()));
        AuditRecord* next = AsAuditRecord(first);
        for (const Row& row : rows) {
            AuditRecord& record = *next++;
            record.userId = store_.CopyText(row.user);
            record.eventType = row.type;
            record.timeStamp = row.time;
        }
        store_.Insert(first, static_cast<uint32_t>(rows.size()));
    }

    // Times in the view's order after sorting with the routine of `mode`.
    std::vector<uint32_t> SortedTimes(uint8_t mode) {
        store_.Sort(AuditComparatorFor(mode), nullptr);
        std::vector<uint32_t> times;
        for (RecordHeader* r = store_.First(); r; r = store_.Next(r))
            times.push_back(AsAuditRecord(r)->timeStamp);
        return times;
    }

    RecordStore store_;
};

TEST_F(CompareTest, EveryModeOrdersByItsKeys) {
    // 3 "Kennwortfehler", 14 "Anmeldung am Netzwerk", 15 "Abmeldung vom Netzwerk".
    Fill({
        {"smith", 3, 5},
        {"SMITH", 14, 3},
        {"***", 3, 8},
        {"Jones", 15, 1},
        {"jones", 14, 2147483648u},
        {"SMITH", 3, 4},
        {"0815", 14, 7},
    });
    using T = std::vector<uint32_t>;
    EXPECT_EQ((T{1, 3, 4, 5, 7, 8, 2147483648u}), SortedTimes(13));
    EXPECT_EQ((T{2147483648u, 8, 7, 5, 4, 3, 1}), SortedTimes(23));
    EXPECT_EQ((T{8, 7, 1, 2147483648u, 3, 4, 5}), SortedTimes(1));
    EXPECT_EQ((T{8, 7, 2147483648u, 1, 5, 4, 3}), SortedTimes(2));
    EXPECT_EQ((T{8, 7, 1, 2147483648u, 3, 4, 5}), SortedTimes(11));
    EXPECT_EQ((T{8, 7, 1, 2147483648u, 3, 5, 4}), SortedTimes(21));
    EXPECT_EQ((T{1, 3, 7, 2147483648u, 4, 5, 8}), SortedTimes(12));
    EXPECT_EQ((T{1, 2147483648u, 7, 3, 8, 5, 4}), SortedTimes(22));
    // Unknown codes sort like 13.
    EXPECT_EQ(SortedTimes(13), SortedTimes(5));
    EXPECT_EQ(AuditComparatorFor(13), AuditComparatorFor(0));
}

TEST_F(CompareTest, RoutinesReturnMinusOneZeroOne) {
    Fill({{"A", 3, 1}, {"a", 3, 1}, {"B", 3, 0}});
    const RecordHeader* a = store_.At(0);
    const RecordHeader* b = store_.At(1);
    const RecordHeader* c = store_.At(2);
    for (uint8_t mode : {1, 11, 12, 13, 2, 21, 22, 23}) {
        SCOPED_TRACE(static_cast<int>(mode));
        EXPECT_EQ(0, AuditComparatorFor(mode)(a, b, nullptr));
    }
    EXPECT_EQ(-1, CompareAuditUserOldest(a, c, nullptr));
    EXPECT_EQ(1, CompareAuditOldest(a, c, nullptr));
    EXPECT_EQ(-1, CompareAuditNewest(a, c, nullptr));
    EXPECT_EQ(-1, CompareAuditUserNewest(a, c, nullptr));
}

// Decoded entries carry the program's own event names: grouping by them
// gives the same order as comparing the texts.
class DecodedCompareTest : public DetachedPass {};

TEST_F(DecodedCompareTest, EventGroupsFollowTheNames) {
    std::vector<Entry> entries;
    for (uint16_t type = 0; type <= 25; ++type)
        entries.push_back(Entry(type, 1000 - type).Names("WS01", "SMITH"));
    ASSERT_EQ(0, Decode(entries));
    for (uint8_t mode : {12, 22, 11, 21}) {
        SCOPED_TRACE(static_cast<int>(mode));
        store_->Sort(AuditComparatorFor(mode), nullptr);
        for (uint32_t i = 1; i < Count(); ++i) {
            const int users =
                mode % 10 == 1 ? CompareAuditTexts(Record(i - 1)->userId, Record(i)->userId) : 0;
            ASSERT_LE(users, 0);
            if (users < 0) continue;
            const char* before = AuditEventText(Record(i - 1)->eventType);
            const char* after = AuditEventText(Record(i)->eventType);
            const int order = CompareAuditTexts(before, after);
            ASSERT_LE(order, 0) << Text(before) << " / " << Text(after);
            if (order == 0) {
                const bool newest = mode > 20;
                EXPECT_TRUE(newest ? Record(i - 1)->timeStamp >= Record(i)->timeStamp
                                   : Record(i - 1)->timeStamp <= Record(i)->timeStamp);
            }
        }
    }
    // Types 7 and 18, 10 and 20 and above: one group each.
    store_->Sort(CompareAuditEventOldest, nullptr);
    std::vector<uint16_t> access, unknown;
    for (uint32_t i = 0; i < Count(); ++i) {
        const uint16_t type = Record(i)->eventType;
        if (type == 7 || type == 18) access.push_back(static_cast<uint16_t>(i));
        if (type == 10 || type >= 20) unknown.push_back(static_cast<uint16_t>(i));
    }
    ASSERT_EQ(2u, access.size());
    EXPECT_EQ(access[0] + 1, access[1]);
    ASSERT_EQ(7u, unknown.size());
    EXPECT_EQ(unknown.front() + 6, unknown.back());
    EXPECT_EQ(25, Record(unknown.front())->eventType);  // the oldest of the group first
}

TEST_F(CompareTest, TextsFoldOnlyAToZ) {
    EXPECT_EQ(0, CompareAuditTexts("SMITH", "smith"));
    EXPECT_EQ(0, CompareAuditTexts(nullptr, ""));
    EXPECT_EQ(-1, CompareAuditTexts(nullptr, "a"));
    EXPECT_EQ(-1, CompareAuditTexts("***", "0815"));
    EXPECT_EQ(-1, CompareAuditTexts("***", "ADAM"));
    EXPECT_EQ(-1, CompareAuditTexts("SMIT", "smith"));
    EXPECT_EQ(1, CompareAuditTexts("Z", "a"));
    EXPECT_EQ(-1, CompareAuditTexts("_", "A"));  // '_' lies between the capitals and the small letters
    EXPECT_EQ(1, CompareAuditTexts("Z", "["));
    EXPECT_EQ(1, CompareAuditTexts("\x8E", "\x84"));  // other letters keep their case (code page 437: Ä, ä)
    EXPECT_EQ(1, CompareAuditTexts("\x81", "z"));     // bytes compare unsigned
}

}  // namespace
// The key sort against the routines, which define the orders: every mode,
// from an order a sort made before, over names that differ in case only,
// names that begin another, event types that share a name (7 and 18; 10 and
// 20 and above), equal times and records equal in every key.
TEST_F(CompareTest, KeySortGivesEachRoutinesOrder) {
    const char* users[] = {"smith", "SMITH", "Smith", "SMI", "SMITHERS", "***", "0815", "jones", "Jones", ""};
    // Each record's place of insertion in duration, which no order reads.
    const auto fill = [&](RecordStore& store) {
        const uint32_t count = 700;
        RecordHeader* first = store.Allocate(sizeof(AuditRecord), count);
        for (uint32_t i = 0; i < count; ++i) {
            AuditRecord& record = AsAuditRecord(first)[i];
            record.userId = store.CopyText(users[(i * 7) % std::size(users)]);
            record.eventType = static_cast<uint16_t>(i % 3 == 0 ? 65535 - i % 5 : (i * 5) % 26);
            record.timeStamp = i == 5 ? 0xFFFFFFFFu : i == 6 ? 2147483648u : (i * 37) % 11;
            record.duration = i;
        }
        store.Insert(first, count);
    };
    const auto places = [](const RecordStore& store) {
        std::vector<uint32_t> result;
        for (uint32_t i = 0; i < store.Count(); ++i) result.push_back(AsAuditRecord(store.At(i))->duration);
        return result;
    };
    for (const uint8_t mode : {1, 11, 12, 13, 2, 21, 22, 23}) {
        SCOPED_TRACE(static_cast<int>(mode));
        RecordStore byRoutine, byKey;
        fill(byRoutine);
        fill(byKey);
        byRoutine.Sort(AuditComparatorFor(22), nullptr);
        byKey.Sort(AuditComparatorFor(22), nullptr);
        byRoutine.Sort(AuditComparatorFor(mode), nullptr);
        ASSERT_TRUE(SortAuditByKey(byKey, AuditComparatorFor(mode)));
        EXPECT_EQ(places(byKey), places(byRoutine));
    }
    RecordStore other;
    fill(other);
    const std::vector<uint32_t> before = places(other);
    EXPECT_FALSE(SortAuditByKey(other, [](const RecordHeader*, const RecordHeader*, void*) { return 0; }));
    EXPECT_EQ(places(other), before);
}

}  // namespace audittest
