// The four comparison routines and the sort mode that selects them.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "environment.h"
#include "errorlog/errorlog.h"
#include "errorlog/record.h"
#include "platform/base/base.h"
#include "platform/window/recordstore.h"

namespace {

struct Row {
    const char* program;
    uint32_t time;
};

class Comparators : public ::testing::Test {
protected:
    // Records in `store` in the given order; names are separate copies, as
    // they would be for names of different spelling.
    void Fill(const std::vector<Row>& rows) {
        RecordHeader* first = store.Allocate(sizeof(ErrorRecord), static_cast<uint32_t>(rows.size()));
        ErrorRecord* record = AsErrorRecord(first);
        for (const Row& row : rows) {
            record->programName = store.CopyText(row.program);
            record->timeStamp = row.time;
            ++record;
        }
        store.Insert(first, static_cast<uint32_t>(rows.size()));
    }
    std::vector<std::string> Order() const {
        std::vector<std::string> order;
        for (uint32_t i = 0; i < store.Count(); ++i) {
            const ErrorRecord* r = AsErrorRecord(store.At(i));
            order.push_back(std::string(r->programName) + "@" + std::to_string(r->timeStamp));
        }
        return order;
    }
    const RecordHeader* At(uint32_t i) const { return store.At(i); }
    RecordStore store;
};

TEST_F(Comparators, SortModeSelectsTheRoutine) {
    EXPECT_EQ(ErrorComparatorFor(1), CompareProgramOldest);
    EXPECT_EQ(ErrorComparatorFor(2), CompareProgramNewest);
    EXPECT_EQ(ErrorComparatorFor(3), CompareNewest);
    EXPECT_EQ(ErrorComparatorFor(4), CompareOldest);
    EXPECT_EQ(ErrorComparatorFor(0), CompareOldest);
    EXPECT_EQ(ErrorComparatorFor(7), CompareOldest);
    EXPECT_EQ(ErrorComparatorFor(255), CompareOldest);
}

TEST_F(Comparators, TimeStampsCompareUnsigned) {
    Fill({{"A", 0x80000000u}, {"A", 5}, {"A", 0xFFFFFFFFu}, {"A", 0}});
    store.Sort(CompareOldest, nullptr);
    EXPECT_EQ(Order(), (std::vector<std::string>{"A@0", "A@5", "A@2147483648", "A@4294967295"}));
    store.Sort(CompareNewest, nullptr);
    EXPECT_EQ(Order(), (std::vector<std::string>{"A@4294967295", "A@2147483648", "A@5", "A@0"}));
}

TEST_F(Comparators, GroupingFoldsCaseAndPutsAPrefixFirst) {
    Fill(
        {{"Server", 30}, {"NETWKSTA", 20}, {"SERVER", 10}, {"serverx", 5}, {"server", 20}, {"Netwksta", 40}});
    store.Sort(CompareProgramOldest, nullptr);
    EXPECT_EQ(Order(), (std::vector<std::string>{"NETWKSTA@20", "Netwksta@40", "SERVER@10", "server@20",
                                                 "Server@30", "serverx@5"}));
    store.Sort(CompareProgramNewest, nullptr);
    EXPECT_EQ(Order(), (std::vector<std::string>{"Netwksta@40", "NETWKSTA@20", "Server@30", "server@20",
                                                 "SERVER@10", "serverx@5"}));
}

TEST_F(Comparators, OnlyAToZAreFoldedAndBytesCompareUnsigned) {
    // '_' (0x5F) lies between 'Z' and 'a': folded 'A' (0x61) goes after it; 0x81 after every ASCII byte.
    Fill({{"A", 1}, {"_", 2}, {"\x81", 3}, {"\x9A", 4}, {"z", 5}});
    store.Sort(CompareProgramOldest, nullptr);
    EXPECT_EQ(Order(), (std::vector<std::string>{"_@2", "A@1", "z@5", "\x81@3", "\x9A@4"}));
}

TEST_F(Comparators, EqualKeysGiveZero) {
    Fill({{"SERVER", 10}, {"server", 10}, {"SERVER", 10}, {"OTHER", 10}});
    for (RecordComparator compare : {CompareProgramOldest, CompareProgramNewest}) {
        EXPECT_EQ(compare(At(0), At(1), nullptr), 0);
        EXPECT_EQ(compare(At(0), At(2), nullptr), 0);
        EXPECT_GT(compare(At(0), At(3), nullptr), 0);
        EXPECT_LT(compare(At(3), At(0), nullptr), 0);
    }
    for (RecordComparator compare : {CompareNewest, CompareOldest})
        EXPECT_EQ(compare(At(0), At(3), nullptr), 0);
    EXPECT_EQ(CompareOldest(At(0), At(0), nullptr), 0);
}

TEST_F(Comparators, ResultsAreMinusOneOrOne) {
    Fill({{"A", 1}, {"B", 2}});
    EXPECT_EQ(CompareOldest(At(0), At(1), nullptr), -1);
    EXPECT_EQ(CompareOldest(At(1), At(0), nullptr), 1);
    EXPECT_EQ(CompareNewest(At(0), At(1), nullptr), 1);
    EXPECT_EQ(CompareProgramOldest(At(0), At(1), nullptr), -1);
    EXPECT_EQ(CompareProgramNewest(At(1), At(0), nullptr), 1);
}

TEST_F(Comparators, ByteAfterALeadByteIsComparedUnchanged) {
    Fill({{"\x81"
           "Ax",
           1},
          {"\x81"
           "ax",
           2},
          {"\x81\x81"
           "A",
           3},
          {"\x81\x81"
           "a",
           4}});
    // Code page 437 has no double-byte characters: A and a are one letter.
    EXPECT_EQ(CompareProgramOldest(At(0), At(1), nullptr), -1);  // equal names, older first
    EXPECT_EQ(CompareProgramNewest(At(0), At(1), nullptr), 1);

    errorlogtest::WriteRequesterConfig(932);
    InitDbcsTables();
    ASSERT_TRUE(IsDbcsLeadByte(0x81));
    // 0x81 'A' is one character, 0x81 'a' another: the names differ whatever the times.
    EXPECT_EQ(CompareProgramNewest(At(0), At(1), nullptr), -1);
    EXPECT_EQ(CompareProgramNewest(At(1), At(0), nullptr), 1);
    // 0x81 0x81 is one character; the letter after it is folded again.
    EXPECT_EQ(CompareProgramNewest(At(2), At(3), nullptr), 1);
    EXPECT_EQ(CompareProgramOldest(At(2), At(3), nullptr), -1);

    errorlogtest::WriteRequesterConfig(437);
    InitDbcsTables();
    EXPECT_FALSE(IsDbcsLeadByte(0x81));
}

// The key sort against the routines, which define the orders: every mode,
// from an order a sort made before, over names that differ in case only,
// names that begin another, equal times and records equal in every key.
TEST_F(Comparators, KeySortGivesEachRoutinesOrder) {
    const char* names[] = {"SERVER", "server", "Server", "SERV", "SERVERS", "NETLOGON", "", "\x81\x41"};
    // Each record's place of insertion in errorCode, which no order reads.
    const auto fill = [&](RecordStore& target) {
        const uint32_t count = 500;
        RecordHeader* first = target.Allocate(sizeof(ErrorRecord), count);
        for (uint32_t i = 0; i < count; ++i) {
            ErrorRecord& record = AsErrorRecord(first)[i];
            record.programName = target.CopyText(names[(i * 5) % std::size(names)]);
            record.timeStamp = i == 3 ? 0xFFFFFFFFu : (i * 13) % 7;
            record.errorCode = static_cast<uint16_t>(i);
        }
        target.Insert(first, count);
    };
    const auto places = [](const RecordStore& from) {
        std::vector<uint16_t> result;
        for (uint32_t i = 0; i < from.Count(); ++i) result.push_back(AsErrorRecord(from.At(i))->errorCode);
        return result;
    };
    for (const uint8_t mode : {1, 2, 3, 4}) {
        SCOPED_TRACE(static_cast<int>(mode));
        RecordStore byRoutine, byKey;
        fill(byRoutine);
        fill(byKey);
        byRoutine.Sort(CompareProgramNewest, nullptr);
        byKey.Sort(CompareProgramNewest, nullptr);
        byRoutine.Sort(ErrorComparatorFor(mode), nullptr);
        ASSERT_TRUE(SortErrorsByKey(byKey, ErrorComparatorFor(mode)));
        EXPECT_EQ(places(byKey), places(byRoutine));
    }
}

}  // namespace
