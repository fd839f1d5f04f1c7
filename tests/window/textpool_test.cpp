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
    table.FindOrAdd(store, "SERVER", added)->value = 1;
    EXPECT_TRUE(added);
    table.FindOrAdd(store, "SERVER2", added)->value = 2;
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
    const std::string again = "NETWKSTA";
    EXPECT_EQ(pool.Intern(store, again), first);
    EXPECT_STREQ(first, "NETWKSTA");
    EXPECT_NE(pool.Intern(store, "SERVER"), first);
    EXPECT_STREQ(pool.Intern(store, ""), "");
}

}  // namespace
