// The requester configuration: keys, defaults, relative paths, refusals,
// and reading it again when it changes.
#include "platform/base/requester.h"

#include <gtest/gtest.h>

#include "base/baseenv.h"
#include "platform/netservice/domainwriter.h"

namespace {

class Requester : public testing_support::ConfiguredTest {};

TEST_F(Requester, KeysDefaultsAndRelativePaths) {
    // Relative paths are taken from the directory of requester.conf, and the slash at the end of
    // "product/" is dropped.
    Configure("started = no\nproductroot = product/\ncodepage = 850",
              "[country]\ndateorder = 2\ntimeseparator = .\nclock = 24\n[drives]\nd = /srv/nws\nE = share\n");
    RequesterConfig config = CurrentRequesterConfig();
    ASSERT_TRUE(config.valid) << config.problem;
    EXPECT_EQ(config.path, dir_ / "requester.conf");
    EXPECT_FALSE(config.started);
    EXPECT_EQ(config.computerName, "PC1");
    EXPECT_EQ(config.userName, "ANNA");
    EXPECT_EQ(config.domainDir, dir_ / "dom");
    EXPECT_EQ(config.productRoot, dir_ / "product");
    EXPECT_EQ(config.codePage, 850);
    EXPECT_EQ(config.dateOrder, 2);
    // A key that is not set stays empty here and gets no default, so QueryCountryInfo can still
    // turn to the locale.
    EXPECT_EQ(config.dateSeparator, std::nullopt);
    EXPECT_EQ(config.timeSeparator, '.');
    // Kept as written in the file; CountryInfo uses 0 and 1 instead.
    EXPECT_EQ(config.clock, 24);
    EXPECT_EQ(config.drives, (std::map<char, std::string>{{'D', "/srv/nws"}, {'E', dir_ / "share"}}));

    Configure("");
    // No reload is requested: the next call has to notice the rewritten file by itself, and values
    // from the earlier one, such as the drives, must be gone.
    config = CurrentRequesterConfig();
    ASSERT_TRUE(config.valid) << config.problem;
    EXPECT_TRUE(config.started);
    EXPECT_EQ(config.codePage, 437);
    EXPECT_EQ(config.productRoot, "");
    EXPECT_TRUE(config.drives.empty());
}

TEST_F(Requester, UnusableConfigurations) {
    // These four lines are complete, so in the rows that append to them the added line is the
    // reason for the refusal.
    const std::string required = "[requester]\ncomputername = PC1\nusername = ANNA\ndomain = dom\n";
    const std::string cases[] = {
        "",
        "[requester]\nusername = ANNA\ndomain = dom\n",
        "[requester]\ncomputername = PC1\ndomain = dom\n",
        "[requester]\ncomputername = PC1\nusername = ANNA\n",
        "[requester]\ncomputername = ABCDEFGHIJKLMNOP\nusername = ANNA\ndomain = dom\n",
        "[requester]\ncomputername = PC1\nusername = A/B\ndomain = dom\n",
        required + "started = vielleicht\n",
        required + "codepage = 0\n",
        required + "codepage = 437x\n",
        required + "[country]\ndateorder = 3\n",
        required + "[country]\ndateseparator = ..\n",
        required + "[country]\nclock = 13\n",
        required + "[drives]\nDD = /x\n",
        "not an ini file\n",
    };
    for (const auto& text : cases) {
        testing_support::WriteText(dir_ / "requester.conf", text);
        RequesterConfig config = CurrentRequesterConfig();
        EXPECT_FALSE(config.valid) << text;
        EXPECT_FALSE(config.problem.empty());
    }
    // A configuration named by the environment that does not exist: no demo domain instead.
    environment_->environment().Set("CORVID_REQUESTER_CONF", dir_ / "missing.conf");
    EXPECT_FALSE(CurrentRequesterConfig().valid);
    // Falling back to a demo domain would hide a mistyped path in the variable, so the call fails
    // and creates nothing.
    EXPECT_FALSE(EnsureDemoDomain());
    EXPECT_FALSE(std::filesystem::exists(dir_ / "data"));
}

TEST_F(Requester, ConfigurationInTheUsersConfigDirectory) {
    // The variable takes precedence over the user's directory, so it has to be unset for this
    // lookup.
    environment_->environment().Set("CORVID_REQUESTER_CONF", std::nullopt);
    std::filesystem::create_directories(dir_ / "config/corvid");
    testing_support::WriteText(dir_ / "config/corvid/requester.conf",
                               "[requester]\ncomputername = OWN\nusername = U\ndomain = /d\n");
    EXPECT_EQ(RequesterConfigPath(), dir_ / "config/corvid/requester.conf");
    EXPECT_EQ(CurrentRequesterConfig().computerName, "OWN");
    EXPECT_TRUE(EnsureDemoDomain());
    EXPECT_FALSE(std::filesystem::exists(dir_ / "data"));  // no demo when there is a configuration
}

TEST_F(Requester, IsValidComputerAndUserNames) {
    // The longest name here has 15 characters; the same letters with a P added make 16 and are
    // refused below.
    for (const char* good : {"A", "SERVER1", "ABCDEFGHIJKLMNO", "WS-VERTRIEB_1", "a.b", "$X"}) {
        EXPECT_TRUE(IsValidComputerName(good)) << good;
    }
    // A station's files lie in a directory named after the computer, as in domain/HOST, so "..",
    // "." or a slash would lead to another directory.
    for (const char* bad : {"", "ABCDEFGHIJKLMNOP", ".", "..", "A B", "A/B", "A\\B", "A:B",
                            "\xC4"
                            "X"}) {
        EXPECT_FALSE(IsValidComputerName(bad)) << bad;
    }
    // Letters outside ASCII are allowed in user names, here an Ü in UTF-8.
    EXPECT_TRUE(IsValidUserName("J\xC3\x9CRGENS"));
    // 21 letters, one of the lengths that are too long.
    EXPECT_FALSE(IsValidUserName("ABCDEFGHIJKLMNOPQRSTU"));
    // Users are keys in station.conf, as in "ADMIN = 2", where a '=' in the name would split the
    // line in the wrong place.
    EXPECT_FALSE(IsValidUserName("A=B"));
}

}  // namespace
