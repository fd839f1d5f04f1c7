// The block decoder: records, message texts, raw data, dates, the checked walk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/kinds.h"
#include "entries.h"
#include "msgfixture.h"

namespace {

// ---- Message texts with exact insertions (fixture message files)

struct MessageCase {
    // Becomes the last part of the generated test name, so it has to be unique in its table and
    // made of letters and digits.
    const char* name;
    uint16_t code;
    std::vector<std::string> strings;
    const char* expected;  // null: no message text
};

// FixtureMessageFiles is already a test fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class DecoderMessages : public FixtureMessageFiles, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(DecoderMessages, StoresTheCleanedTextOrNull) {
    const MessageCase& c = GetParam();
    DecoderRun run;
    EXPECT_EQ(run.Decode(BuildBlock({{.code = c.code, .strings = c.strings}}), true), 0);
    ASSERT_EQ(run.store.Count(), 1u);
    const ErrorRecord& record = run.Record(0);
    EXPECT_EQ(record.errorCode, c.code);
    // The null case is kept apart so that a missing text is checked as a null pointer and not as
    // an empty string.
    if (c.expected) {
        EXPECT_EQ(Text(record.messageText), c.expected);
    } else {
        EXPECT_EQ(record.messageText, nullptr) << Text(record.messageText);
    }
}

// More strings than a message can take: only "a" to "i" may appear in the result, "j", "k" and "l"
// are dropped.
const std::vector<std::string> kTwelve = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"};

// An insertion that is not supplied becomes empty and leaves its two neighbouring blanks, as in
// "Eins  zwei". Message 3001 shows the lower limit for a stored text: with "x" the result has one
// character and is dropped to null, with "xy" it has two and is kept.
INSTANTIATE_TEST_SUITE_P(
    Table, DecoderMessages,
    ::testing::Values(
        MessageCase{
            "NoInsertions", 3000, {}, "Eins  zwei  drei  vier  fuenf  sechs  sieben  acht  neun  Ende"},
        MessageCase{"OneInsertion",
                    3000,
                    {"\\\\SRV1"},
                    "Eins \\\\SRV1 zwei  drei  vier  fuenf  sechs  sieben  acht  neun  Ende"},
        MessageCase{"NineInsertions", 3000, std::vector<std::string>(kTwelve.begin(), kTwelve.begin() + 9),
                    "Eins a zwei b drei c vier d fuenf e sechs f sieben g acht h neun i Ende"},
        MessageCase{"TwelveInsertionsUseNine", 3000, kTwelve,
                    "Eins a zwei b drei c vier d fuenf e sechs f sieben g acht h neun i Ende"},
        MessageCase{"NetworkFileFirst",
                    3000,
                    {"x"},
                    "Eins x zwei  drei  vier  fuenf  sechs  sieben  acht  neun  Ende"},
        MessageCase{"OnlyInSystemFile", 3003, {"X"}, "Nur im Systemfile X."},
        MessageCase{"InNeitherFile", 9999, {}, nullptr},
        MessageCase{"CleansToOneCharacter", 3001, {"x"}, nullptr},
        MessageCase{"CleansToNothing", 3001, {}, nullptr},
        MessageCase{"TwoCharactersKept", 3001, {"xy"}, "xy"},
        MessageCase{"LinesAndParagraphsJoined",
                    3002,
                    {},
                    "Erste Zeile zweite Zeile.  Zweiter Absatz. \rDritter Absatz."}),
    [](const ::testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

// Entries with the same code and insertions share one text; others do not.
TEST_F(FixtureMessageFiles, EqualMessagesAreKeptOnceAndDifferentOnesApart) {
    // Sharing is checked by comparing pointers, not contents. Record 3 has an extra insertion that
    // the message does not use: its text must be the same, but whether it is the shared copy is
    // left open.
    DecoderRun run;
    ASSERT_EQ(run.Decode(BuildBlock({{.code = 3003, .strings = {"A"}},
                                     {.code = 3003, .strings = {"B"}},
                                     {.code = 3003, .strings = {"A"}},
                                     {.code = 3003, .strings = {"A", "ignored"}}}),
                         true),
              0);
    EXPECT_EQ(Text(run.Record(0).messageText), "Nur im Systemfile A.");
    EXPECT_EQ(Text(run.Record(1).messageText), "Nur im Systemfile B.");
    EXPECT_EQ(run.Record(2).messageText, run.Record(0).messageText);
    EXPECT_EQ(Text(run.Record(3).messageText), "Nur im Systemfile A.");
}

// More different messages than the table of shared texts keeps: every record
// still gets its own text.
TEST_F(FixtureMessageFiles, MessagesBeyondTheSharedTableAreStillRight) {
    DecoderRun run;
    // 25 blocks of 800 entries give 19000 different texts; the last 1000 entries repeat the
    // numbers 0 to 999. Only the first block is decoded as the start of a pass.
    const uint32_t total = 20000, perBlock = 800;
    for (uint32_t first = 0; first < total; first += perBlock) {
        std::vector<EntrySpec> specs;
        for (uint32_t i = first; i < first + perBlock; ++i)
            specs.push_back({.code = 3003, .strings = {std::to_string(i % 19000)}});
        ASSERT_EQ(run.Decode(BuildBlock(specs), first == 0), 0);
    }
    ASSERT_EQ(run.store.Count(), total);
    // Every seventh record is checked, which still reaches the last one: 19999 is 7 * 2857, and
    // its text ends in 999.
    for (uint32_t i = 0; i < total; i += 7) {
        ASSERT_EQ(Text(run.Record(i).messageText), "Nur im Systemfile " + std::to_string(i % 19000) + ".")
            << i;
    }
}

// ---- Message texts from our real message files

TEST(DecoderRealMessages, NetworkFileThenSystemFileThenNone) {
    SetMessageFileDirectory(CORVID_DATA_DIR);
    DecoderRun run;
    ASSERT_EQ(
        run.Decode(BuildBlock({{.code = 2103}, {.code = 5}, {.code = 32}, {.code = 9999}, {.code = 2242}}),
                   true),
        0);
    // Only code 5 is compared word for word. For the other known codes it is enough that a text
    // was found, while 9999 must give none.
    EXPECT_NE(run.Record(0).messageText, nullptr);
    EXPECT_EQ(Text(run.Record(1).messageText), "Zugriff verweigert.");
    EXPECT_NE(run.Record(2).messageText, nullptr);
    EXPECT_EQ(run.Record(3).messageText, nullptr);
    EXPECT_NE(run.Record(4).messageText, nullptr);
}

// ---- Raw data

struct DataCase {
    const char* name;
    size_t bytes;
    // Empty leaves the offset to BuildEntry. A delta of 0 would name the same place explicitly.
    std::optional<int> dataOffsetDelta;  // added to the true data offset
    uint16_t expectedLength;
};

class DecoderRawData : public ::testing::TestWithParam<DataCase> {};

TEST_P(DecoderRawData, HeldInPlaceOrCopied) {
    const DataCase& c = GetParam();
    std::vector<uint8_t> data(c.bytes);
    // Rising byte values make a copy that starts at the wrong offset visible.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(0x30 + i);
    EntrySpec desc{.code = 9999, .strings = {"abc"}, .data = data};
    // The true offset is 34: 30 bytes of fixed part and "abc" with its zero. The largest delta,
    // 60000, gives 60034 and still fits in 16 bits.
    if (c.dataOffsetDelta) desc.dataOffset = static_cast<uint16_t>(30 + 4 + *c.dataOffsetDelta);
    const std::vector<uint8_t> entry = BuildEntry(desc);
    DecoderRun run;
    // A second entry follows, so the count also shows that an odd data offset does not disturb the
    // step to the next entry.
    ASSERT_EQ(run.Decode(BuildBlock({desc, {.code = 9999}}), true), 0);
    ASSERT_EQ(run.store.Count(), 2u);
    const ErrorRecord& record = run.Record(0);
    EXPECT_EQ(record.dataLength, c.expectedLength);
    const uint8_t* held = ErrorRecordData(record);
    if (c.expectedLength == 0) {
        EXPECT_EQ(held, nullptr);
        EXPECT_EQ(record.rawData.copy, nullptr);
        return;
    }
    const size_t offset = static_cast<size_t>(30 + 4 + c.dataOffsetDelta.value_or(0));
    // The expected bytes are cut from a separately built copy of the entry, so the case that
    // points into the fixed part is compared with real header bytes.
    EXPECT_EQ(std::vector<uint8_t>(held, held + record.dataLength),
              std::vector<uint8_t>(entry.begin() + offset, entry.begin() + offset + c.expectedLength));
    // Up to four bytes are held inside the record itself; from five on they are a separate copy.
    if (c.expectedLength <= 4) {
        EXPECT_EQ(held, record.rawData.bytes);
    }
    if (c.expectedLength > 4) {
        EXPECT_NE(held, record.rawData.bytes);
        // The copy must not point into the read buffer: the record has to own its data apart from
        // the block it was decoded from.
        EXPECT_FALSE(held >= readState.readBuffer && held < readState.readBuffer + kReadBufferSize);
    }
}

// The raw data length is entry length - data offset - 2. With three data bytes the entry has 39
// bytes: offset 34 gives 3, offset 37 gives 0, offset 38 would give -1 and counts as no data, and
// offset 4 gives 33.
INSTANTIATE_TEST_SUITE_P(
    Table, DecoderRawData,
    ::testing::Values(DataCase{"None", 0, std::nullopt, 0}, DataCase{"Three", 3, std::nullopt, 3},
                      DataCase{"Four", 4, std::nullopt, 4}, DataCase{"Five", 5, std::nullopt, 5},
                      DataCase{"Sixteen", 16, std::nullopt, 16},
                      // data offset + 2 equal to the length: the trailer follows at once
                      DataCase{"OffsetAtTrailer", 3, 3, 0},
                      // data offset + 2 beyond the length: no raw data, no wrap-around copy
                      DataCase{"OffsetPastTrailer", 3, 4, 0}, DataCase{"OffsetFarOutside", 3, 60000, 0},
                      // an offset into the fixed part is still inside the entry
                      DataCase{"OffsetIntoHeader", 3, -30, 33}),
    [](const ::testing::TestParamInfo<DataCase>& info) { return std::string(info.param.name); });

// ---- Dates and times

struct TimeCase {
    const char* name;
    uint32_t time;
    RecordDate date;
    RecordTime clock;
};

class DecoderTimes : public ::testing::TestWithParam<TimeCase> {};

TEST_P(DecoderTimes, UniversalTimeWithTwoDigitYear) {
    const TimeCase& c = GetParam();
    DecoderRun run;
    ASSERT_EQ(run.Decode(BuildBlock({{.time = c.time, .code = 9999}}), true), 0);
    const ErrorRecord& record = run.Record(0);
    // The record keeps the time as it was read, even where the date shown is a substitute.
    EXPECT_EQ(record.timeStamp, c.time);
    // What the date and time columns show of the record.
    RecordDate date{};
    RecordTime clock{};
    // Date and clock are not stored in the record but split from the time stamp when needed.
    SplitRecordTime(record.timeStamp, date, clock);
    EXPECT_EQ(date, c.date);
    EXPECT_EQ(clock, c.clock);
}

// Times with the top bit set do not wrap or go negative: they show as 1.1.80, 0:00. The year is
// kept modulo 100, so 2000 gives 0, 2003 gives 3 and 2038 gives 38.
INSTANTIATE_TEST_SUITE_P(Table, DecoderTimes,
                         ::testing::Values(TimeCase{"Zero", 0, {1, 1, 70}, {0, 0, 0, 0}},
                                           TimeCase{"TopBitSet", 0x80000000u, {1, 1, 80}, {0, 0, 0, 0}},
                                           TimeCase{"AllBitsSet", 0xFFFFFFFFu, {1, 1, 80}, {0, 0, 0, 0}},
                                           TimeCase{"Year1999", 946684799, {31, 12, 99}, {23, 59, 59, 0}},
                                           TimeCase{"Year2003", 1055680496, {15, 6, 3}, {12, 34, 56, 0}},
                                           TimeCase{"LeapDay2000", 951782400, {29, 2, 0}, {0, 0, 0, 0}},
                                           TimeCase{"Largest", 0x7FFFFFFFu, {19, 1, 38}, {3, 14, 7, 0}}),
                         [](const ::testing::TestParamInfo<TimeCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- Records, columns and counts

TEST(Decoder, FirstBlockMakesColumnsAndLaterBlocksAppend) {
    DecoderRun run;
    ASSERT_EQ(
        run.Decode(BuildBlock({{.program = "SERVER", .code = 9999}, {.program = "NETWKSTA", .code = 9999}}),
                   true),
        0);
    ASSERT_EQ(run.store.Columns().size(), 4u);
    EXPECT_EQ(run.store.Columns()[0].title, "Programm");
    EXPECT_EQ(run.store.Columns()[1].kind, COLUMN_DATE);
    EXPECT_EQ(run.store.Columns()[2].kind, COLUMN_TIME);
    EXPECT_EQ(run.store.Columns()[3].title, "Nachricht");
    EXPECT_EQ(kFaultviewKind.splitLastColumn, 2);  // "Zeit" ends the left pane
    // entryCount runs over the whole pass: 2 after this block, 14 after the next.
    EXPECT_EQ(readState.entryCount, 2u);

    std::vector<EntrySpec> second(12, EntrySpec{.program = "server", .code = 9999});
    // The last of the twelve becomes record 13 of the store and returns to the spelling of record
    // 0.
    second[11].program = "SERVER";
    ASSERT_EQ(run.Decode(BuildBlock(second), false), 0);
    EXPECT_EQ(run.store.Columns().size(), 4u);  // no second set of columns
    EXPECT_EQ(run.store.Count(), 14u);
    EXPECT_EQ(readState.entryCount, 14u);
    EXPECT_EQ(readState.progressCount, 14u);
    EXPECT_EQ(Text(run.Record(1).programName), "NETWKSTA");
    EXPECT_EQ(Text(run.Record(2).programName), "server");
    // Program names are kept once per pass.
    EXPECT_EQ(run.Record(2).programName, run.Record(3).programName);
    // The shared name is found again across blocks. "server" and "SERVER" remain two names, since
    // sharing goes by exact spelling.
    EXPECT_EQ(run.Record(13).programName, run.Record(0).programName);
    EXPECT_EQ(run.store.CellText(run.store.At(1), 0), "NETWKSTA");
}

TEST(Decoder, ProgramNameOfFifteenCharacters) {
    DecoderRun run;
    // Fifteen characters and the zero fill the 16-byte name field exactly, the longest name that
    // can be read.
    ASSERT_EQ(run.Decode(BuildBlock({{.program = "ABCDEFGHIJKLMNO", .code = 9999}}), true), 0);
    EXPECT_EQ(Text(run.Record(0).programName), "ABCDEFGHIJKLMNO");
}

TEST(Decoder, EmptyFirstBlockDefinesColumnsWithoutRecords) {
    DecoderRun run;
    // A log without entries still needs its columns, so the first block defines them even when it
    // holds no bytes.
    EXPECT_EQ(run.Decode({}, true), 0);
    EXPECT_EQ(run.store.Count(), 0u);
    EXPECT_EQ(run.store.Columns().size(), 4u);
}

TEST(Decoder, ZeroLengthEndsTheBlock) {
    DecoderRun run;
    std::vector<uint8_t> block = BuildBlock({{.code = 9999}});
    // The two zero bytes are read as the length of the next entry. They end the block without an
    // error, and the whole entry behind them must not be decoded.
    block.resize(block.size() + 2, 0);  // a length of 0
    const std::vector<uint8_t> more = BuildEntry({.code = 9999});
    block.insert(block.end(), more.begin(), more.end());
    EXPECT_EQ(run.Decode(block, true), 0);
    EXPECT_EQ(run.store.Count(), 1u);
}

TEST(Columns, EmptyFormHasOneBlankRecordAndMessageColumns) {
    DecoderRun run;
    // The form for an empty log: one record with nothing in it, so that the view has a row to
    // draw.
    ASSERT_EQ(SetErrorColumns(run.store, 1, false), 0);
    ASSERT_EQ(run.store.Count(), 1u);
    EXPECT_EQ(run.Record(0).messageText, nullptr);
    const std::vector<ColumnInfo>& columns = run.store.Columns();
    ASSERT_EQ(columns.size(), 4u);
    const char* titles[] = {"Programm", "Datum", "Zeit", "Nachricht"};
    const ColumnAlign aligns[] = {ALIGN_LEFT, ALIGN_CENTER, ALIGN_CENTER, ALIGN_LEFT};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(columns[i].title, titles[i]);
        EXPECT_EQ(columns[i].kind, COLUMN_TEXT);
        // All four columns are text columns on messageText, which is null, so each cell is blank.
        // With the real date column a time of 0 would show as 1.1.70.
        EXPECT_EQ(columns[i].fieldOffset, offsetof(ErrorRecord, messageText));
        EXPECT_EQ(columns[i].align, aligns[i]);
        EXPECT_EQ(run.store.CellText(run.store.At(0), static_cast<uint32_t>(i)), "");
    }
    // The last column has no vertical separator because no column follows it.
    EXPECT_EQ(columns[3].separators, SEPARATOR_HORIZONTAL);
    EXPECT_EQ(columns[0].separators, SEPARATOR_VERTICAL | SEPARATOR_HORIZONTAL);
}

// ---- Entries the decoder cannot walk

struct DamageCase {
    const char* name;
    // A function rather than a vector, so the bytes are built when the test runs.
    std::vector<uint8_t> (*damaged)();  // the bytes of the damaged entry (and what follows)
};

std::vector<uint8_t> TooShort() {
    std::vector<uint8_t> entry = BuildEntry({.code = 9999});
    // One less than the smallest entry, which is 30 bytes of fixed part and a 2-byte trailer.
    PutU16(entry, 0, 31);
    return entry;
}
// The entry itself is complete, but its length field claims 400 bytes where far fewer follow.
std::vector<uint8_t> RunsPastBytesRead() { return BuildEntry({.code = 9999, .length = 400}); }
std::vector<uint8_t> CutShort() {  // fewer bytes left than the fixed part
    std::vector<uint8_t> entry = BuildEntry({.code = 9999});
    // The length field is still whole, but the fixed part ends after 20 of its 30 bytes, so the
    // decoder must check what is left before it reads further fields.
    entry.resize(20);
    return entry;
}
std::vector<uint8_t> ProgramWithoutZero() {
    std::vector<uint8_t> entry = BuildEntry({.code = 9999});
    // Fills the whole 16-byte name field, so no zero ends the name within it.
    std::memset(entry.data() + 10, 'P', 16);
    return entry;
}
// The limit for a string has to be the entry's own end. A check against the end of the block would
// let this one pass.
std::vector<uint8_t> StringWithoutZero() {
    // Three strings announced, two present: the third would run into the
    // trailer and on into the next entry, which holds zeros.
    std::vector<uint8_t> entry = BuildEntry({.code = 9999, .strings = {"ab", "cd"}, .stringCount = 3});
    const std::vector<uint8_t> next = BuildEntry({.code = 9999});
    entry.insert(entry.end(), next.begin(), next.end());
    return entry;
}

class DecoderDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DecoderDamage, StopsThereShowsTheEntriesBeforeAndReports2379) {
    DecoderRun run;
    std::vector<uint8_t> block =
        BuildBlock({{.program = "ONE", .code = 9999}, {.program = "TWO", .code = 9999}});
    const std::vector<uint8_t> bad = GetParam().damaged();
    block.insert(block.end(), bad.begin(), bad.end());
    // The error and the records are both delivered: the two entries before the damage are in the
    // store although the call reports a failure.
    EXPECT_EQ(run.Decode(block, true), ResultCode::LogDamaged);
    ASSERT_EQ(run.store.Count(), 2u);
    EXPECT_EQ(Text(run.Record(0).programName), "ONE");
    EXPECT_EQ(Text(run.Record(1).programName), "TWO");
    // The damaged entry is not counted.
    EXPECT_EQ(readState.entryCount, 2u);
    EXPECT_EQ(run.store.Columns().size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Table, DecoderDamage,
                         ::testing::Values(DamageCase{"LengthBelow32", TooShort},
                                           DamageCase{"RunsPastBytesRead", RunsPastBytesRead},
                                           DamageCase{"CutShort", CutShort},
                                           DamageCase{"ProgramWithoutZero", ProgramWithoutZero},
                                           DamageCase{"StringWithoutZero", StringWithoutZero}),
                         [](const ::testing::TestParamInfo<DamageCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(Decoder, DamagedFirstEntryGivesColumnsAnd2379) {
    DecoderRun run;
    // The columns have to be there even when not one entry could be read, so that the view can
    // still be built.
    EXPECT_EQ(run.Decode(TooShort(), true), ResultCode::LogDamaged);
    EXPECT_EQ(run.store.Count(), 0u);
    EXPECT_EQ(run.store.Columns().size(), 4u);
}

TEST(Decoder, DamagedLaterBlockKeepsEarlierRecords) {
    DecoderRun run;
    ASSERT_EQ(run.Decode(BuildBlock({{.code = 9999}}), true), 0);
    // A failing block adds nothing here and takes nothing away: the record of the first block
    // stays.
    EXPECT_EQ(run.Decode(ProgramWithoutZero(), false), ResultCode::LogDamaged);
    EXPECT_EQ(run.store.Count(), 1u);
}

}  // namespace
