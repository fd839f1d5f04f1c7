// Code pages: conversion to and from UTF-8, unmappable characters, the
// lead bytes of the double-byte code pages and the active code page.
#include <gtest/gtest.h>

#include "base/baseenv.h"
#include "platform/base/base.h"

namespace {

TEST(CodePage, ConversionBothWays) {
    struct Case {
        uint16_t codePage;
        std::string bytes, utf8;
    } cases[] = {
        {437, "M\x81ller \x84\x94\x9A\xE1", "Müller äöÜß"},
        {437, "\xC9\xCD\xBB \xB0", "╔═╗ ░"},
        {850,
         "Stra\xE1"
         "e \x8E",
         "Straße Ä"},
        {932, "\x93\xFA\x96\x7B ABC", "日本 ABC"},
        {936, "\xD6\xD0\xCE\xC4", "中文"},
        {949, "\xC7\xD1\xB1\xB9", "한국"},
        {950, "\xA4\xA4\xA4\xE5", "中文"},
        {437, "plain ASCII", "plain ASCII"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage);
        EXPECT_EQ(CodePageToUtf8(c.bytes, c.codePage), c.utf8);
        EXPECT_EQ(Utf8ToCodePage(c.utf8, c.codePage), c.bytes);
    }
}

TEST(CodePage, CharactersWithoutACodePointBecomeQuestionMarks) {
    EXPECT_EQ(Utf8ToCodePage("5 € für ☃", 437), "5 ? f\x81r ?");
    EXPECT_EQ(Utf8ToCodePage("日本", 437), "??");
    EXPECT_EQ(Utf8ToCodePage("bad \xFF byte", 437), "bad ? byte");
    EXPECT_EQ(Utf8ToCodePage("cut \xE2\x82", 437), "cut ?");
    // A double-byte character without a code point is one '?', not two.
    EXPECT_EQ(CodePageToUtf8("A\x85\x40Z", 932), "A?Z");
    // A code page that iconv does not know keeps ASCII only.
    EXPECT_EQ(CodePageToUtf8("ab\x81", 1), "ab?");
}

TEST(CodePage, LeadByteRanges) {
    struct Range {
        uint16_t codePage;
        std::vector<std::pair<int, int>> lead;
    } ranges[] = {
        {932, {{0x81, 0x9F}, {0xE0, 0xFC}}},
        {936, {{0x81, 0xFE}}},
        {949, {{0x81, 0xFE}}},
        {950, {{0x81, 0xFE}}},
        {437, {}},
        {850, {}},
    };
    for (const auto& r : ranges) {
        for (int byte = 0; byte < 256; ++byte) {
            bool expected = false;
            for (auto [low, high] : r.lead) expected |= byte >= low && byte <= high;
            EXPECT_EQ(IsDbcsLeadByte(static_cast<unsigned char>(byte), r.codePage), expected)
                << r.codePage << " " << byte;
        }
    }
}

class ActiveCodePageTest : public testing_support::ConfiguredTest {};

TEST_F(ActiveCodePageTest, ComesFromTheConfigurationWhenTablesAreInitialised) {
    Configure("codepage = 932");
    InitDbcsTables();
    EXPECT_EQ(ActiveCodePage(), 932);
    EXPECT_TRUE(IsDbcsLeadByte(0x93));
    EXPECT_EQ(CharLength("\x93\xFA"), 2u);
    EXPECT_EQ(CharLength("\x93"), 1u);  // a lead byte before the end is a byte of its own
    EXPECT_EQ(CharLength("A"), 1u);
    EXPECT_EQ(CodePageToUtf8("\x93\xFA"), "日");
    Configure("");
    InitDbcsTables();
    EXPECT_EQ(ActiveCodePage(), 437);
    EXPECT_FALSE(IsDbcsLeadByte(0x93));
    EXPECT_EQ(CharLength("\x93\xFA"), 1u);
    EXPECT_EQ(Utf8ToCodePage("ü"), "\x81");
}

}  // namespace
