// The tables of texts kept once in a record store's arena.
#include "platform/window/textpool.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextTable, FindsWhatWasAddedByTheWholeText) {
    RecordStore store;
    TextTable<int> table;
    EXPECT_EQ(table.Find("SERVER"), nullptr);
    bool added = false;
    // FindOrAdd hands back the entry and says through its last argument whether it is new. The
    // value is set by the caller, here through the returned pointer.
    table.FindOrAdd(store, "SERVER", added)->value = 1;
    EXPECT_TRUE(added);
    table.FindOrAdd(store, "SERVER2", added)->value = 2;
    // The length is given because a plain literal would end at the zero byte and become "A", which
    // must stay unknown.
    table.FindOrAdd(store, std::string("A\0B", 3), added)->value = 3;
    ASSERT_NE(table.Find("SERVER"), nullptr);
    EXPECT_EQ(table.Find("SERVER")->value, 1);
    EXPECT_EQ(table.Find("SERVER2")->value, 2);
    EXPECT_EQ(table.Find("SERVE"), nullptr);
    EXPECT_EQ(table.Find("A"), nullptr);  // a text with a zero byte is kept whole
    ASSERT_NE(table.Find(std::string("A\0B", 3)), nullptr);
    EXPECT_EQ(table.Find(std::string("A\0B", 3))->value, 3);
    EXPECT_EQ(table.FindOrAdd(store, "SERVER", added)->value, 1);
    EXPECT_FALSE(added);
    table.Clear();
    EXPECT_EQ(table.Find("SERVER"), nullptr);
    EXPECT_EQ(table.Size(), 0u);
}

TEST(TextTable, ABoundedTableKeepsItsTextsAndTakesNoMore) {
    RecordStore store;
    TextTable<int> table(1000);
    bool added = false;
    for (int i = 0; i < 1500; ++i) {
        auto* entry = table.FindOrAdd(store, "key" + std::to_string(i), added);
        // Entries 0 to 999 fit. From the 1001st different text on, the result is null, so a caller
        // of a bounded table has to check it before using the entry.
        EXPECT_EQ(entry != nullptr, i < 1000) << i;
    }
    EXPECT_TRUE(table.Full());
    EXPECT_EQ(table.Size(), 1000u);
    for (int i = 0; i < 1000; ++i) EXPECT_NE(table.Find("key" + std::to_string(i)), nullptr) << i;
    for (int i = 1000; i < 1500; ++i) EXPECT_EQ(table.Find("key" + std::to_string(i)), nullptr) << i;
    EXPECT_NE(table.FindOrAdd(store, "key7", added), nullptr);  // a kept text is still found
}

TEST(TextPool, EqualTextsShareOneCopyInTheArena) {
    RecordStore store;
    TextPool pool;
    const char* first = pool.Intern(store, "NETWKSTA");
    // A separate string with its own buffer: the same pointer can come back only if the pool
    // compares contents, not addresses.
    const std::string again = "NETWKSTA";
    EXPECT_EQ(pool.Intern(store, again), first);
    EXPECT_STREQ(first, "NETWKSTA");
    EXPECT_NE(pool.Intern(store, "SERVER"), first);
    EXPECT_STREQ(pool.Intern(store, ""), "");
}

TEST(TextTable, AKeysOnlyTableFindsItsTextsAcrossChunksOfItsOwnMemory) {
    TextTable<int> table;
    bool added = false;
    // More than one chunk of packed memory, and one text longer than a chunk.
    for (int i = 0; i < 5000; ++i) table.FindOrAdd("object " + std::to_string(i) + std::string(20, 'x'), added)->value = i;
    const std::string huge(100000, 'h');
    table.FindOrAdd(huge, added)->value = -1;
    // Every seventh key is looked up again. The value shows that the entry found is the one made
    // in round i, not merely one with a similar text.
    for (int i = 0; i < 5000; i += 7) {
        auto* entry = table.FindOrAdd("object " + std::to_string(i) + std::string(20, 'x'), added);
        ASSERT_NE(entry, nullptr);
        EXPECT_FALSE(added);
        EXPECT_EQ(entry->value, i);
    }
    ASSERT_NE(table.Find(huge), nullptr);
    EXPECT_EQ(table.Find(huge)->value, -1);
    table.Clear();
    EXPECT_EQ(table.Find(huge), nullptr);
}

TEST(NumberTable, FindsEachValueByItsWholeNumber) {
    NumberTable<uint32_t> table;
    EXPECT_EQ(table.Find(7), nullptr);
    // Add refuses the number 0 and reports it by returning false.
    EXPECT_FALSE(table.Add(0, 1));  // 0 is no number
    // Numbers that differ only in their high half, and enough of them to grow the table.
    for (uint64_t i = 1; i <= 3000; ++i) {
        ASSERT_TRUE(table.Add(i, static_cast<uint32_t>(i)));
        // The shift binds before the or, so i = 1 gives 1 in the high half and 5 in the low one.
        // These 3000 numbers share their low half, also with the plain 5 of the line above, and a
        // table looking at 32 bits would mix them up.
        ASSERT_TRUE(table.Add(i << 32 | 5, static_cast<uint32_t>(i + 100000)));
    }
    EXPECT_EQ(table.Size(), 6000u);
    for (uint64_t i = 1; i <= 3000; ++i) {
        ASSERT_NE(table.Find(i), nullptr);
        EXPECT_EQ(*table.Find(i), i);
        ASSERT_NE(table.Find(i << 32 | 5), nullptr);
        EXPECT_EQ(*table.Find(i << 32 | 5), i + 100000);
    }
    EXPECT_EQ(table.Find(3001), nullptr);
    // The high half 1 and the low half 6 both occur in the table, but not together in one number.
    EXPECT_EQ(table.Find(uint64_t{1} << 32 | 6), nullptr);
    table.Clear();
    EXPECT_EQ(table.Find(1), nullptr);
}

}  // namespace
