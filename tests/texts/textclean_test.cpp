// Cleaning message texts into running text: line joining and blank squeezing,
// in single-byte and double-byte code pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "msgfile/testenv.h"
#include "shell/shell.h"
#include "viewer/viewer.h"

// Checks the two in-place steps that turn a message into running text, JoinMessageLines and
// SqueezeBlanks, each alone, then one after the other, then with double-byte characters. Both
// change a zero-terminated buffer, so the helpers work on copies. The test environment is
// registered during static initialization, before the tests run, and googletest owns and deletes
// it.
static ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new testenv::Environment);

namespace {

struct CleanCase {
    const char* what;
    std::string input;
    std::string expected;
};

// Takes its text by value because the buffer is overwritten. Going through c_str() ends the result
// at the new zero: "zwei\r\nWorte" shrinks from 11 to 10 characters while the string keeps its old
// size.
std::string Joined(std::string text) {
    JoinMessageLines(text.data());
    return text.c_str();
}

std::string Squeezed(std::string text) {
    SqueezeBlanks(text.data());
    return text.c_str();
}

TEST(JoinMessageLines, TurnsLinesIntoRunningText) {
    // The first gap between paragraphs becomes two blanks, later ones a blank and a carriage
    // return, so the result depends on what came earlier in the text.
    const std::vector<CleanCase> cases = {
        {"the empty text", "", ""},
        {"no line ends", "Ein Satz ohne Zeilenende.", "Ein Satz ohne Zeilenende."},
        {"one line end", "zwei\r\nWorte", "zwei Worte"},
        {"a line end at the end", "Text\r\n", "Text "},
        {"three lines", "eins\r\nzwei\r\ndrei", "eins zwei drei"},
        {"two paragraphs", "Erster Absatz.\r\n\r\nZweiter Absatz.", "Erster Absatz.  Zweiter Absatz."},
        {"three paragraphs", "Eins.\r\n\r\nZwei.\r\n\r\nDrei.", "Eins.  Zwei. \rDrei."},
        {"four paragraphs", "A1.\r\n\r\nB2.\r\n\r\nC3.\r\n\r\nD4.", "A1.  B2. \rC3. \rD4."},
        {"a line of one character is a paragraph mark", "aa\r\nb\r\ncc", "aa b cc"},
        {"a one-character line after a paragraph", "aa\r\n\r\nb\r\ncc", "aa  b\rcc"},
        {"tabs already in the text", "a\tb\tc", "a b\rc"},
        {"a carriage return alone", "a\rb", "a b"},
        {"a line feed alone", "a\nb", "ab"},
        {"line ends reversed", "a\n\rb", "a b"},
    };
    for (const CleanCase& c : cases) EXPECT_EQ(Joined(c.input), c.expected) << c.what;
}

TEST(SqueezeBlanks, LeavesOneOrTwoBlanksOfLongRuns) {
    // Odd runs shrink to one blank and even runs to two: 3, 5 and 7 leave one, 4 and 6 leave two.
    const std::vector<CleanCase> cases = {
        {"the empty text", "", ""},         {"one blank", "a b", "a b"},
        {"two blanks", "a  b", "a  b"},     {"three blanks", "a   b", "a b"},
        {"four blanks", "a    b", "a  b"},  {"five blanks", "a     b", "a b"},
        {"six blanks", "a      b", "a  b"}, {"several runs", "   a    b     c  ", " a  b c  "},
        {"only blanks", "       ", " "},    {"other characters are not blanks", "a \t \r  b", "a \t \r  b"},
    };
    for (const CleanCase& c : cases) EXPECT_EQ(Squeezed(c.input), c.expected) << c.what;
}

TEST(CleanedText, JoiningThenSqueezingAMessage) {
    std::string text = "Ursache: Die Datei\r\nfehlt.\r\n\r\nMa\xE1nahme:   Datei\r\nanlegen.\r\n\r\nEnde.";
    JoinMessageLines(text.data());
    // Squeezing has to follow joining, which creates blanks itself. The two blanks between the
    // paragraphs are an even run and stay, while the three after the colon become one.
    SqueezeBlanks(text.data());
    EXPECT_STREQ(text.c_str(), "Ursache: Die Datei fehlt.  Ma\xE1nahme: Datei anlegen. \rEnde.");
}

class DoubleByteCodePage : public ::testing::Test {
protected:
    void SetUp() override { testenv::UseRequesterConfig(932); }
    // Back to the single-byte code page, which the tests outside this fixture expect.
    void TearDown() override { testenv::UseRequesterConfig(437); }
};

TEST_F(DoubleByteCodePage, SecondBytesAreNeverTakenForControlCharactersOrBlanks) {
    // Without this the cases below would run as single-byte text and fail for a misleading reason.
    ASSERT_TRUE(IsDbcsLeadByte(0x81));
    // 0x81 leads a double-byte character, so the byte after it belongs to it.
    EXPECT_EQ(Joined("a\x81\r\nb"), "a\x81\rb");
    // The first line feed is the second byte of the pair and stays; the line end after it becomes
    // a blank.
    EXPECT_EQ(Joined("\x81\n\r\nx"), "\x81\n x");
    // The first tab belongs to the pair, so the second is the one converted.
    EXPECT_EQ(Joined("\x82\t\tz"), "\x82\t z");
    EXPECT_EQ(Squeezed("\x81    x"), "\x81  x");  // after the pair: three blanks in a row
    EXPECT_EQ(Squeezed("\x81   x"), "\x81   x");  // after the pair: only two
    // A lead byte at the very end stands alone.
    EXPECT_EQ(Joined("x\r\n\x81"), "x \x81");
    // Real Shift-JIS text passes unchanged.
    EXPECT_EQ(Squeezed("\x93\xfa\x96\x7b   \x8c\xea"), "\x93\xfa\x96\x7b \x8c\xea");
}

TEST_F(DoubleByteCodePage, TheSameBytesInASingleByteCodePage) {
    testenv::UseRequesterConfig(437);
    // Here 0x81 is a character of its own, so the carriage return after it counts as part of a
    // line end again, and below all three blanks form one run.
    EXPECT_EQ(Joined("a\x81\r\nb"), "a\x81 b");
    EXPECT_EQ(Squeezed("\x81   x"), "\x81 x");
}

}  // namespace
