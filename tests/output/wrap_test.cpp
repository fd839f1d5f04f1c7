/*
 * Runs a table of texts through WrapListingText and compares each whole result, so line ends and
 * indents count as much as the words. The cases lie around the limit of 80 characters, in which a
 * closing CR LF is counted: 78 characters with it stay whole, 79 are broken.
 */
#include <gtest/gtest.h>

#include <string>

#include "output/output.h"

namespace {

struct WrapCase {
    const char* what;
    std::string text;
    size_t indent;
    std::string expected;
};

// In the third case 70 + 1 + 8 characters and CR LF make 81. The last blank among the first 80 is
// at position 70; it is replaced by CR LF and two blanks. The indent itself is not counted: after
// three blanks, 80 letters z still fit.
TEST(WrapListingText, CutsAtTheLastBlankOfEvery80Characters) {
    const std::string eighty(80, 'a');
    const WrapCase cases[] = {
        {"80 characters stay", eighty, 2, eighty},
        {"78 characters and CR LF stay", std::string(78, 'a') + "\r\n", 2, std::string(78, 'a') + "\r\n"},
        {"79 characters and CR LF: the last word moves", std::string(70, 'm') + " lastword\r\n", 2,
         std::string(70, 'm') + "\r\n  lastword\r\n"},
        {"no blank: cut after 80", std::string(85, 'x') + "\r\n", 2,
         std::string(80, 'x') + "\r\n  xxxxx\r\n"},
        {"blank at position 80 is beyond the piece", std::string(80, 'a') + " b", 2,
         std::string(80, 'a') + "\r\n   b"},
        {"blank at position 79 ends the piece", std::string(79, 'a') + " bc", 2,
         std::string(79, 'a') + "\r\n  bc"},
        {"blank at the start gives an empty line", " " + std::string(85, 'z'), 3,
         "\r\n   " + std::string(85, 'z').substr(0, 80) + "\r\n   zzzzz"},
        {"indent 0", std::string(40, 'a') + " " + std::string(45, 'b'), 0,
         std::string(40, 'a') + "\r\n" + std::string(45, 'b')},
        {"continuation lines are wrapped again with their indent",
         std::string(50, 'a') + " " + std::string(50, 'b') + " " + std::string(50, 'c') + "\r\n", 2,
         std::string(50, 'a') + "\r\n  " + std::string(50, 'b') + "\r\n  " + std::string(50, 'c') + "\r\n"},
        {"carriage returns inside are ordinary characters",
         std::string(40, 'a') + "\r" + std::string(45, 'b'), 2,
         std::string(40, 'a') + "\r" + std::string(39, 'b') + "\r\n  " + std::string(6, 'b')},
    };
    for (const WrapCase& wrapCase : cases) {
        // The function changes its argument, so it gets a copy of the constant case.
        std::string text = wrapCase.text;
        WrapListingText(text, wrapCase.indent);
        EXPECT_EQ(text, wrapCase.expected) << wrapCase.what;
    }
}

}  // namespace
