// Explanations of error codes: the help message files in their order.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "errorlog/errorlog.h"
#include "msgfixture.h"
#include "shell/state.h"

namespace {

// Looks up explanations and message texts by code, first in fixture files of known content and
// then in the installed help files. The caller supplies the buffer, and a code found in neither
// file yields a single blank.
std::string Description(uint16_t code) {
    std::array<char, 1024> buffer;
    buffer.fill('#');  // the lookup clears it first
    LookUpErrorDescription(code, buffer);
    return std::string(buffer.data());
}

TEST_F(FixtureMessageFiles, DescriptionFromNetworkHelpFileFirstThenSystemHelpFile) {
    // 3000 stands in both help files with different texts, so this shows which one wins; 3003 is
    // only in the system file.
    EXPECT_EQ(Description(3000), "Erklaerung aus dem Netzfile.");
    EXPECT_EQ(Description(3003), "Erklaerung aus dem Systemfile.");
    EXPECT_EQ(Description(9999), " ");
}

TEST_F(FixtureMessageFiles, DescriptionParagraphsAreJoined) {
    EXPECT_EQ(Description(3002), "Erster Absatz.  Zweiter. \rDritter.");
}

TEST_F(FixtureMessageFiles, MessageTextGoesToTheCallersBuffer) {
    const char* insertions[] = {"eins", "zwei"};
    std::array<char, 1024> buffer{};
    LookUpErrorMessage(3003, insertions, 2, buffer);
    EXPECT_STREQ(buffer.data(), "Nur im Systemfile eins.");
    // The same buffer is reused, so the blank also proves that the earlier text is replaced.
    LookUpErrorMessage(9999, nullptr, 0, buffer);
    EXPECT_STREQ(buffer.data(), " ");
}

TEST(Description, RealHelpFiles) {
    // This test has no fixture, so it selects the real files itself.
    SetMessageFileDirectory(CORVID_DATA_DIR);
    const std::string network = Description(2103);
    EXPECT_EQ(network.rfind("Ursache: Ein Programm hat versucht", 0), 0u) << network;
    EXPECT_EQ(network.find('\n'), std::string::npos);
    EXPECT_EQ(Description(5).rfind("Ursache: Sie haben nicht die Berechtigung", 0), 0u);
    EXPECT_EQ(Description(9999), " ");
}

}  // namespace
