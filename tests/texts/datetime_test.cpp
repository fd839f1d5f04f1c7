// Date and time texts of log entries: splitting the seconds into calendar
// fields, and the text in the country's conventions.
#include "output/datetime.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "msgfile/testenv.h"
#include "output/output.h"

namespace {

// Checks how a signed 32-bit count of seconds becomes calendar fields and how those fields become
// text under different country settings. The split tests compare whole field sets, first with a
// table of edge values and then with gmtime_r. The text tests write a requester configuration and
// then call FormatLogTime, mostly through Format, which keeps guard characters behind the buffer
// to catch overruns. The configuration and the message file directory outlast a single call, so
// the fixture sets both again after each of its tests.
constexpr const char* kGerman = "dateorder = 1\ndateseparator = .\ntimeseparator = :\nclock = 24\n";
// Differs from kGerman in the clock alone, so a different text for the same value comes from the
// 12-hour rule and from nothing else.
constexpr const char* kGerman12 = "dateorder = 1\ndateseparator = .\ntimeseparator = :\nclock = 12\n";

// One value with the fields it must give. Fields count as in struct tm: months from 0, years from
// 1900, weekdays from Sunday as 0, so 24.12.1995 is day 24, month 11, year 95.
struct SplitCase {
    int32_t value;
    LogTimeFields expected;  // seconds, minutes, hours, day, month, year, weekday, dayOfYear, daylight
    // The expected return value: false for a value before 1980, whose fields are then those of
    // 01.01.1980 00:00:00. 315532799 is one second too early and gives the same fields as
    // 315532800, but not exactly.
    bool exact;
};

// Compares member by member, so a field added to LogTimeFields must be added here and in Show, or
// a difference in it goes unnoticed.
bool SameFields(const LogTimeFields& a, const LogTimeFields& b) {
    return a.seconds == b.seconds && a.minutes == b.minutes && a.hours == b.hours && a.day == b.day &&
           a.month == b.month && a.year == b.year && a.weekday == b.weekday && a.dayOfYear == b.dayOfYear &&
           a.daylight == b.daylight;
}

// Prints the raw field values for failure messages, so 24.12.1995 appears as 95-11-24.
std::string Show(const LogTimeFields& f) {
    char text[96];
    std::snprintf(text, sizeof text, "%d-%d-%d %d:%d:%d wd %d yd %d dst %d", f.year, f.month, f.day, f.hours,
                  f.minutes, f.seconds, f.weekday, f.dayOfYear, f.daylight);
    return text;
}

TEST(SplitLogTime, GivesTheCalendarFieldsInUniversalTime) {
    const LogTimeFields first1980 = {0, 0, 0, 1, 0, 80, 2, 0, 0};
    const std::vector<SplitCase> cases = {
        {315532800, first1980, true},
        {315532799, first1980, false},
        {0, first1980, false},
        {-1, first1980, false},
        {INT32_MIN, first1980, false},
        {951782400, {0, 0, 0, 29, 1, 100, 2, 59, 0}, true},        // 29.02.2000, a Tuesday
        {2147483647, {7, 14, 3, 19, 0, 138, 2, 18, 0}, true},      // 19.01.2038 03:14:07
        {819828309, {9, 5, 18, 24, 11, 95, 0, 357, 0}, true},      // 24.12.1995 18:05:09, a Sunday
        {946684799, {59, 59, 23, 31, 11, 99, 5, 364, 0}, true},    // 31.12.1999 23:59:59
        {1104537599, {59, 59, 23, 31, 11, 104, 5, 365, 0}, true},  // 31.12.2004, last day of a leap year
        {1041379200, {0, 0, 0, 1, 0, 103, 3, 0, 0}, true},         // 01.01.2003
    };
    for (const SplitCase& c : cases) {
        // Starts from zeroed fields in each round, so a field left unset cannot pass with the
        // value of the case before.
        LogTimeFields fields{};
        EXPECT_EQ(SplitLogTime(&c.value, fields), c.exact) << c.value;
        EXPECT_TRUE(SameFields(fields, c.expected)) << c.value << ": " << Show(fields);
    }
}

TEST(SplitLogTime, AgreesWithTheCalendarForEveryDayFrom1980To2038) {
    // The fixed seed gives the same times of day in each run, so a failure can be repeated.
    std::mt19937 random(1234);
    // Runs from day 3652, the first of 1980, to day 24855, on which the 32-bit range ends. That
    // last day has just 11648 seconds in range, so the sum is made in 64 bits and capped at
    // INT32_MAX before it is narrowed.
    for (int64_t day = 315532800 / 86400; day * 86400 <= INT32_MAX; ++day) {
        const int32_t value = static_cast<int32_t>(
            std::min<int64_t>(day * 86400 + static_cast<int64_t>(random() % 86400), INT32_MAX));
        LogTimeFields fields{};
        ASSERT_TRUE(SplitLogTime(&value, fields));
        // gmtime_r reads a time_t, which can be wider than int32_t, so the value is copied and its
        // address is not reinterpreted.
        const time_t seconds = value;
        std::tm expected{};
        gmtime_r(&seconds, &expected);
        const LogTimeFields want = {expected.tm_sec,  expected.tm_min,  expected.tm_hour,
                                    expected.tm_mday, expected.tm_mon,  expected.tm_year,
                                    expected.tm_wday, expected.tm_yday, 0};
        ASSERT_TRUE(SameFields(fields, want)) << value << ": " << Show(fields) << " != " << Show(want);
    }
}

// A 22-byte buffer with guard bytes behind it, for the text of `value`.
struct Formatted {
    uint16_t result;
    std::string text;
    bool guardIntact;
};

// Runs FormatLogTime on a buffer of its own. `length` is what the callee is told and must not
// exceed the 40 bytes really there.
Formatted Format(int32_t value, size_t length = 22, uint16_t style = 1) {
    std::array<char, 40> buffer;
    buffer.fill('#');
    // An empty text to begin with, so a call that writes nothing yields "" and not a run of guard
    // characters.
    buffer[0] = '\0';
    const uint16_t result = FormatLogTime(&value, buffer.data(), length, style);
    bool intact = true;
    for (size_t i = length; i < buffer.size(); ++i) intact = intact && buffer[i] == '#';
    // strnlen stops at `length`, so a missing terminating zero gives a text that is too long and
    // fails the comparison, without the guard bytes being read as text.
    return {result, std::string(buffer.data(), strnlen(buffer.data(), length)), intact};
}

struct FormatCase {
    const char* country;
    int32_t value;
    const char* expected;
};

class FormatLogTimeTest : public ::testing::Test {
protected:
    void TearDown() override {
        SetMessageFileDirectory("");
        testenv::UseRequesterConfig(437);
    }
};

TEST_F(FormatLogTimeTest, WritesTheDateAndTimeInTheCountrysConventions) {
    // 315534600 lies 1800 seconds after the start of 1980, so 00:30 reads 12:30am; 315576300 lies
    // 43500 seconds after it, so 12:05 reads 12:05pm. Years show their last two digits, so field
    // value 100 becomes 00.
    const std::vector<FormatCase> cases = {
        {kGerman, 315532800, "01.01.80 00:00:00"},
        {kGerman, 0, "01.01.80 00:00:00"},
        {kGerman, -5, "01.01.80 00:00:00"},
        {kGerman, 951782400, "29.02.00 00:00:00"},
        {kGerman, 2147483647, "19.01.38 03:14:07"},
        {kGerman, 819828309, "24.12.95 18:05:09"},
        {kGerman, 1136214245, "02.01.06 15:04:05"},
        {"dateorder = 0\ndateseparator = /\ntimeseparator = :\nclock = 24\n", 819828309, "12/24/95 18:05:09"},
        {"dateorder = 2\ndateseparator = -\ntimeseparator = .\nclock = 24\n", 819828309, "95-12-24 18.05.09"},
        // The 12-hour clock: no seconds, 0 and 12 as 12, the suffix of the message file.
        {kGerman12, 819828309, "24.12.95 06:05pm"},
        {kGerman12, 315534600, "01.01.80 12:30am"},
        {kGerman12, 315576300, "01.01.80 12:05pm"},
        {kGerman12, 315579600, "01.01.80 01:00pm"},
        {kGerman12, 315575999, "01.01.80 11:59am"},
        {kGerman12, 315619199, "01.01.80 11:59pm"},
        {"dateorder = 0\ndateseparator = /\ntimeseparator = :\nclock = 12\n", 0, "01/01/80 12:00am"},
    };
    for (const FormatCase& c : cases) {
        testenv::UseRequesterConfig(437, c.country);
        const Formatted formatted = Format(c.value);
        EXPECT_EQ(formatted.result, 0) << c.value;
        EXPECT_EQ(formatted.text, c.expected) << c.value;
        EXPECT_TRUE(formatted.guardIntact) << c.value;
    }
}

TEST_F(FormatLogTimeTest, AShortBufferOrAnUnknownStyleWritesNothing) {
    testenv::UseRequesterConfig(437, kGerman);
    // The length must be at least 22 even where the text is shorter: the German text needs 18
    // bytes with its zero, yet 21 is refused. Styles above 2 are refused at any of the lengths
    // tried.
    for (auto [length, style] : {std::pair<size_t, uint16_t>{21, 1}, {0, 1}, {22, 3}, {30, 65535}}) {
        std::array<char, 32> buffer;
        buffer.fill('#');
        const int32_t value = 819828309;
        EXPECT_EQ(FormatLogTime(&value, buffer.data(), length, style), 2) << length << " " << style;
        // Compares all 32 bytes, so even a lone terminating zero would be noticed.
        EXPECT_EQ(std::string(buffer.data(), buffer.size()), std::string(32, '#'));
    }
    for (uint16_t style : {0, 1, 2}) {
        EXPECT_EQ(Format(819828309, 22, style).text, "24.12.95 18:05:09") << style;
    }
}

TEST_F(FormatLogTimeTest, AnUnknownDateOrderLeavesTheFallbackText) {
    LogTimeFields fields{};
    const int32_t value = 819828309;
    SplitLogTime(&value, fields);
    CountryInfo country;
    country.dateOrder = 3;
    std::array<char, 22> buffer{};
    // Calls the assembling step directly with an order outside 0 to 2. The result is 3, and the
    // buffer holds a fixed text that has nothing to do with the value passed.
    EXPECT_EQ(AssembleLogTime(fields, country, buffer.data(), buffer.size()), 3);
    EXPECT_STREQ(buffer.data(), "01/01/70 12:00am");
    country.dateOrder = -1;
    EXPECT_EQ(AssembleLogTime(fields, country, buffer.data(), buffer.size()), 3);
}

TEST_F(FormatLogTimeTest, WithoutTheSuffixTextTheTimeEndsAfterTheMinutes) {
    testenv::UseRequesterConfig(437, kGerman12);
    SetMessageFileDirectory(testenv::Home().string());  // no NWS.MSG there
    EXPECT_EQ(Format(819828309).text, "24.12.95 06:05");
    // A missing suffix is no error: the text is shorter, the result still 0.
    EXPECT_EQ(Format(819828309).result, 0);
}

TEST_F(FormatLogTimeTest, ALongSuffixIsCutAtTheBufferAndNeverSplitsACharacter) {
    const std::filesystem::path directory = testenv::Home() / "longsuffix";
    std::filesystem::create_directories(directory);
    // Before noon: 9 single-byte characters; after noon: double-byte characters
    // of code page 932 (UTF-8 of U+65E5 U+672C U+8A9E U+3067 U+3059).
    std::ofstream(directory / "NWS.MSG") << "CORVID-MSG 1 UTF-8\n4322:\nvormittag\n4324:\n"
                                         << "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xA7\xE3\x81\x99\n";
    SetMessageFileDirectory(directory.string());
    testenv::UseRequesterConfig(437, kGerman12);
    Formatted formatted = Format(315534600);
    EXPECT_EQ(formatted.text, "01.01.80 12:30vormitt");  // 21 characters and the zero
    EXPECT_TRUE(formatted.guardIntact);
    // With 30 bytes the 14 characters of date and time, the 9 of the suffix and the zero all fit,
    // so the cut above came from the length alone.
    formatted = Format(315534600, 30);
    EXPECT_EQ(formatted.text, "01.01.80 12:30vormittag");

    testenv::UseRequesterConfig(932, kGerman12);
    // 46800 seconds into the day is 13:00, which selects the second message. The text ends after
    // 20 bytes and leaves the 21st unused, since half a character must not fill it.
    formatted = Format(315579600);
    // Three whole double-byte characters fit after "01.01.80 01:00" (14 bytes); the fourth would not.
    EXPECT_EQ(formatted.text, "01.01.80 01:00\x93\xfa\x96\x7b\x8c\xea");
    EXPECT_TRUE(formatted.guardIntact);
}

TEST_F(FormatLogTimeTest, TheCountryIsAskedOnEveryCall) {
    testenv::UseRequesterConfig(437, kGerman);
    EXPECT_EQ(Format(819828309).text, "24.12.95 18:05:09");
    // Nothing but the configuration changes between the two calls, so country settings kept from
    // the first call would fail here.
    testenv::UseRequesterConfig(437, kGerman12);
    EXPECT_EQ(Format(819828309).text, "24.12.95 06:05pm");
}

}  // namespace
