// The table of shared texts behind program names and message texts.
#include "errorlog/textcache.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks a bounded table that maps text keys to C strings: a lookup matches the whole key, a full
// table drops new keys, and Clear empties it. Find hands the stored pointer out through its second
// argument and reports success by its result, so value is compared just after a Find that returned
// true.
TEST(TextCache, FindsWhatWasAddedByTheWholeKey) {
    TextCache cache(100);
    const char* value = nullptr;
    EXPECT_FALSE(cache.Find("SERVER", value));
    cache.Add("SERVER", "s");
    cache.Add("SERVER2", "s2");
    cache.Add(std::string("A\0B", 3), "a0b");
    ASSERT_TRUE(cache.Find("SERVER", value));
    EXPECT_STREQ(value, "s");
    ASSERT_TRUE(cache.Find("SERVER2", value));
    EXPECT_STREQ(value, "s2");
    EXPECT_FALSE(cache.Find("SERVE", value));
    EXPECT_FALSE(cache.Find("A", value));  // a key with a zero byte is kept whole
    ASSERT_TRUE(cache.Find(std::string("A\0B", 3), value));
    EXPECT_STREQ(value, "a0b");
    cache.Clear();
    EXPECT_FALSE(cache.Find("SERVER", value));
    EXPECT_EQ(cache.Size(), 0u);
}

TEST(TextCache, AFullTableKeepsItsKeysAndTakesNoMore) {
    TextCache cache(1000);
    static const char* values[1500];
    for (int i = 0; i < 1500; ++i) {
        values[i] = "v";
        cache.Add("key" + std::to_string(i), values[i]);
    }
    // key0 to key999 fill the capacity of 1000. The 500 later calls to Add are dropped and push
    // out none of the keys already held.
    EXPECT_EQ(cache.Size(), 1000u);
    const char* value = nullptr;
    for (int i = 0; i < 1000; ++i) EXPECT_TRUE(cache.Find("key" + std::to_string(i), value)) << i;
    for (int i = 1000; i < 1500; ++i) EXPECT_FALSE(cache.Find("key" + std::to_string(i), value)) << i;
    cache.Add("", "empty");  // empty keys are never kept
    EXPECT_FALSE(cache.Find("", value));
}

}  // namespace
