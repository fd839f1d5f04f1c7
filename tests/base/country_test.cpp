// Country conventions: the configuration first, then the locale's formats,
// then the German defaults.
#include "platform/base/country.h"

#include <gtest/gtest.h>

#include "base/baseenv.h"

namespace {

// The formats go straight into CountryFromLocaleFormats, so no row depends on an installed locale.
// In the fi_FI row "%d.%m.%Y" gives order 1 with '.', and "%H.%M.%S" gives '.' between the times
// as well.
TEST(CountryFormats, FromLocaleFormats) {
    struct Case {
        const char* locale;
        const char* date;
        const char* time;
        const char* ampm;
        const char* am;
        int32_t order;
        // A separator is a single char. The ja_JP row has multi-byte characters between its
        // fields, which do not fit, and the expected values are then '.' and ':'.
        char dateSeparator, timeSeparator;
        // 1 is the 24-hour clock, 0 the 12-hour one. The time format decides before the am/pm
        // format: en_GB has both, and its %T gives 1.
        uint8_t clock;
    } cases[] = {
        {"de_DE", "%d.%m.%Y", "%T", "", "", 1, '.', ':', 1},
        {"en_US", "%m/%d/%Y", "%r", "%I:%M:%S %p", "AM", 0, '/', ':', 0},
        {"en_GB", "%d/%m/%y", "%T", "%l:%M:%S %P %Z", "am", 1, '/', ':', 1},
        {"sv_SE", "%Y-%m-%d", "%H:%M:%S", "", "", 2, '-', ':', 1},
        {"fi_FI", "%d.%m.%Y", "%H.%M.%S", "", "", 1, '.', '.', 1},
        {"POSIX", "%m/%d/%y", "%H:%M:%S", "%I:%M:%S %p", "AM", 0, '/', ':', 1},
        {"ISO", "%F", "%R", "", "", 2, '-', ':', 1},
        {"ja_JP", "%Y\xE5\xB9\xB4%m\xE6\x9C\x88%d\xE6\x97\xA5", "%H\xE6\x99\x82%M", "", "", 2, '.', ':', 1},
        {"12h only", "%D", "", "", "AM", 0, '/', ':', 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        CountryInfo info;
        CountryFromLocaleFormats(c.date, c.time, c.ampm, c.am, info);
        EXPECT_EQ(info.dateOrder, c.order);
        EXPECT_EQ(info.dateSeparator, c.dateSeparator);
        EXPECT_EQ(info.timeSeparator, c.timeSeparator);
        EXPECT_EQ(info.clock, c.clock);
    }
}

class Country : public testing_support::ConfiguredTest {};

TEST_F(Country, ConfigurationThenLocaleThenGerman) {
    CountryInfo info;
    Configure("");
    ASSERT_EQ(QueryCountryInfo(info), 0);  // no locale: German conventions
    EXPECT_EQ(info.dateOrder, 1);
    EXPECT_EQ(info.dateSeparator, '.');
    EXPECT_EQ(info.timeSeparator, ':');
    EXPECT_EQ(info.clock, 1);
    // C.UTF-8 counts as no locale: the date separator stays '.'.
    environment_->environment().Set("LANG", "C.UTF-8");
    ASSERT_EQ(QueryCountryInfo(info), 0);
    EXPECT_EQ(info.dateSeparator, '.');

    Configure("", "[country]\ndateorder = 0\ndateseparator = /\nclock = 12\n");
    ASSERT_EQ(QueryCountryInfo(info), 0);
    EXPECT_EQ(info.dateOrder, 0);
    EXPECT_EQ(info.dateSeparator, '/');
    EXPECT_EQ(info.timeSeparator, ':');  // not set: from the locale or the default
    // The file says 12, CountryInfo holds 0.
    EXPECT_EQ(info.clock, 0);

    // A locale installed on this machine decides what the configuration leaves open.
    environment_->environment().Set("LC_TIME", "en_US.UTF-8");
    // The handle is a probe: newlocale returns null where en_US.UTF-8 is not installed, and the
    // checks are skipped.
    if (locale_t locale = newlocale(LC_TIME_MASK, "en_US.UTF-8", nullptr)) {
        freelocale(locale);
        Configure("", "[country]\ndateseparator = -\n");
        ASSERT_EQ(QueryCountryInfo(info), 0);
        EXPECT_EQ(info.dateOrder, 0);
        // Each value is settled by itself: '-' comes from the configuration, order and clock from
        // the locale.
        EXPECT_EQ(info.dateSeparator, '-');
        EXPECT_EQ(info.clock, 0);
    }
}

}  // namespace
