// The hexadecimal dump of raw data.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "errorlog/errorlog.h"

namespace {

// Checks the layout of FormatHexDump, first on short exact texts and then by computed length for
// sizes up to 65535. Only a full line of 16 bytes gets a character part and a line feed; a shorter
// last line ends after its digits.
std::string Dump(const std::vector<uint8_t>& bytes) { return FormatHexDump(bytes.data(), bytes.size()); }

std::vector<uint8_t> Ascending(uint8_t first, size_t count) {
    std::vector<uint8_t> bytes(count);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

TEST(FormatHexDump, FourBytesHaveNoCharacterPartAndNoLineFeed) {
    EXPECT_EQ(Dump({0x05, 0x00, 0x41, 0x7F}), "  05 00 41 7F ");
}

TEST(FormatHexDump, SixteenBytesMakeOneFullLine) {
    const std::string line = Dump(Ascending(0x30, 16));
    EXPECT_EQ(line, "  30 31 32 33 34 35 36 37 38 39 3A 3B 3C 3D 3E 3F        0123456789:;<=>?\n");
    // 2 blanks, 16 times 3 for the digits, 7 blanks, 16 characters and the line feed make 74.
    EXPECT_EQ(line.size(), 74u);
}

TEST(FormatHexDump, SeventeenBytesAddAShortLine) {
    std::vector<uint8_t> bytes = Ascending(0x41, 17);
    EXPECT_EQ(Dump(bytes),
              "  41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50        ABCDEFGHIJKLMNOP\n  51 ");
}

TEST(FormatHexDump, OnlyPrintableAsciiStandsForItself) {
    // Holds both edges of the printable range, 0x20 and 0x7E, with their outer neighbours. A 0x0A
    // in the data becomes a dot, so it cannot break the line.
    std::vector<uint8_t> bytes = {0x1F, 0x20, 0x7E, 0x7F, 0x80, 0x9A, 0xE1, 0xFF,
                                  0x00, 0x0A, 0x0D, 0x21, 0x41, 0x7A, 0xB0, 0x25};
    EXPECT_EQ(Dump(bytes), "  1F 20 7E 7F 80 9A E1 FF 00 0A 0D 21 41 7A B0 25        . ~........!Az.%\n");
}

TEST(FormatHexDump, EveryLengthHasTheWholeDump) {
    for (size_t length : {1u, 15u, 31u, 32u, 33u, 4096u, 65535u}) {
        std::vector<uint8_t> bytes(length);
        for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(i * 7);
        const std::string dump = Dump(bytes);
        const size_t rest = length % 16;
        // For 33 bytes: two full lines are 148 characters, and the remaining byte adds 2 + 3,
        // giving 153.
        EXPECT_EQ(dump.size(), length / 16 * 74 + (rest ? 2 + 3 * rest : 0)) << length;
        EXPECT_EQ(dump.back() == '\n', rest == 0) << length;
        // The last byte's digits are the last ones written.
        char last[4];
        std::snprintf(last, sizeof last, "%02X", bytes.back());
        // Steps back over the line feed, the characters, the gap and the last digit group.
        const size_t at = rest ? dump.size() - 3 : dump.size() - 1 - 16 - 7 - 3;
        EXPECT_EQ(dump.substr(at, 2), last) << length;
    }
}

}  // namespace
