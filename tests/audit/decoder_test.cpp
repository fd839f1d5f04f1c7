// The block decoder: records per block in read order across blocks, the
// columns of both forms, and entries that are damaged or shorter than their type.
#include "auditfixture.h"

#include "apps/kinds.h"

namespace audittest {
namespace {

// The tests feed bytes to the fixture's store and read state through Decode. Decode adds to what
// is there, so a test that needs a fresh pass within its body has to reset both itself.
class DecoderTest : public DetachedPass {};

// The 2 goes into the word at 4 of the type data, the logon code, and selects message 4941. The
// damage test below expects that text, so the two must change together.
Entry Logon(uint32_t time, const std::string& user) { return Entry(1, time).Names("WS01", user).Word(4, 2); }

TEST_F(DecoderTest, BlocksAppendRecordsInReadOrder) {
    ASSERT_EQ(0, Decode({Logon(10, "A"), Logon(20, "B"), Logon(30, "C")}));
    EXPECT_EQ(3u, readState.entryCount);
    ASSERT_EQ(0, Decode({Logon(40, "D"), Logon(50, "E")}));
    ASSERT_EQ(0, Decode(std::vector<uint8_t>{}));  // a block without entries adds nothing
    ASSERT_EQ(5u, Count());
    EXPECT_EQ(5u, readState.entryCount);
    EXPECT_EQ(5u, readState.progressCount);
    const char* users[] = {"A", "B", "C", "D", "E"};
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_STREQ(users[i], Record(i)->userId);
        EXPECT_EQ(10u * (i + 1), Record(i)->timeStamp);
        EXPECT_EQ(1, Record(i)->eventType);
    }
    // Three blocks were decoded and there are still five columns: the set must not be appended
    // again for each block, which would give 15 here.
    EXPECT_EQ(5u, store_->Columns().size());
}

TEST_F(DecoderTest, ColumnsOfTheNormalForm) {
    ASSERT_EQ(0, Decode({Logon(10, "A")}));
    const std::vector<ColumnInfo>& columns = store_->Columns();
    ASSERT_EQ(5u, columns.size());
    const uint16_t titles[] = {354, 367, 355, 356, 357};
    const ColumnKind kinds[] = {COLUMN_TEXT, COLUMN_TEXT, COLUMN_NAMED, COLUMN_DATE, COLUMN_TIME};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(LoadString(titles[i]), columns[i].title);
        EXPECT_EQ(kinds[i], columns[i].kind);
        EXPECT_EQ(ALIGN_LEFT, columns[i].align);
        EXPECT_EQ(SEPARATOR_HORIZONTAL, columns[i].separators);
    }
    EXPECT_EQ("A", store_->CellText(store_->At(0), 0));
    EXPECT_EQ("WS01", store_->CellText(store_->At(0), 1));
    EXPECT_EQ(LoadString(401), store_->CellText(store_->At(0), 2));  // "Sitzungsanmeldung"
    // The index counts from 0, so 3 is the COLUMN_DATE entry above and the time opens the right
    // pane. A column put in before it has to move this value too.
    EXPECT_EQ(3, kTrailviewKind.splitLastColumn);  // "Datum" ends the left pane
}

TEST_F(DecoderTest, TheEmptyFormIsOneBlankRow) {
    ASSERT_EQ(0, SetAuditColumns(*store_, 1, false));
    ASSERT_EQ(1u, Count());
    EXPECT_EQ(nullptr, Description(Record(0)));
    const std::vector<ColumnInfo>& columns = store_->Columns();
    ASSERT_EQ(5u, columns.size());
    const uint8_t both = SEPARATOR_VERTICAL | SEPARATOR_HORIZONTAL;
    // The columns read the description field, which is null in the blank row, so the cells come
    // out empty. The last two are plain here, since a time stamp of 0 would show as 1.1.70.
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(offsetof(AuditRecord, descriptionBase), columns[i].fieldOffset);
        EXPECT_EQ(i < 3 ? COLUMN_TEXT : COLUMN_PLAIN, columns[i].kind);
        EXPECT_EQ(i < 4 ? both : uint8_t{SEPARATOR_HORIZONTAL}, columns[i].separators);
        EXPECT_EQ("", store_->CellText(store_->At(0), static_cast<uint32_t>(i)));
    }
    EXPECT_EQ(LoadString(354), columns[0].title);
}

TEST_F(DecoderTest, DamagedEntriesEndTheBlockAfterTheGoodOnes) {
    const std::vector<uint8_t> good = Block({Logon(10, "A"), Logon(20, "B")});
    auto withTail = [&](std::vector<uint8_t> tail) {
        std::vector<uint8_t> block = good;
        block.insert(block.end(), tail.begin(), tail.end());
        return block;
    };
    std::vector<uint8_t> outside = Logon(30, "C").Bytes();
    outside[12 + 2] = 200;  // user text offset past the entry
    std::vector<uint8_t> unterminated = Entry(3, 30).Names("WS01", "SMITH").Bytes();
    unterminated.pop_back();  // the last text loses its zero
    // The length is lowered along with the bytes. Otherwise the entry would run past the bytes
    // read and fail for that reason, not for the missing zero.
    unterminated[0] = static_cast<uint8_t>(unterminated.size());
    std::vector<uint8_t> tooShort = {8, 0, 0, 0, 1, 0, 0, 0, 1, 0, 12, 0};
    std::vector<uint8_t> pastTheEnd = Logon(30, "C").Bytes();
    pastTheEnd[0] = static_cast<uint8_t>(pastTheEnd.size() + 4);
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"text offset outside", withTail(outside)},
        {"text without zero", withTail(unterminated)},
        {"length below 12", withTail(tooShort)},
        {"runs past the bytes read", withTail(pastTheEnd)},
        {"a stray byte", withTail({7})},
    };
    for (const auto& [what, block] : cases) {
        SCOPED_TRACE(what);
        store_->RemoveAllRecords();
        // Each case starts a new pass, so the buffer pointer and the first block mark are set
        // again by hand. If the counts ran on, the second case would find four entries instead of
        // two.
        readState = ReadState{};
        readState.readBuffer = buffer_.data();
        readState.firstBlock = true;
        EXPECT_EQ(ResultCode::LogDamaged, Decode(block));
        ASSERT_EQ(2u, Count());
        EXPECT_EQ(2u, readState.entryCount);
        EXPECT_STREQ("B", Record(1)->userId);
        EXPECT_EQ(Message(4941), Text(Description(Record(1))));
    }
}

TEST_F(DecoderTest, ADamagedFirstEntryLeavesColumnsWithoutRecords) {
    EXPECT_EQ(ResultCode::LogDamaged, Decode(std::vector<uint8_t>{4, 0, 0, 0}));
    EXPECT_EQ(0u, Count());
    EXPECT_EQ(5u, store_->Columns().size());
    ASSERT_EQ(0, Decode({Logon(10, "A")}));  // the next block of the pass still comes in
    EXPECT_EQ(1u, Count());
}

TEST_F(DecoderTest, TheTypeDataAlwaysBeginsAtTwelve) {
    std::vector<uint8_t> bytes = Logon(10, "SMITH").Bytes();
    // Bytes 10 and 11 hold 12 in the headers written out below. With 40 there, the text offsets
    // are still taken from bytes 12 and 14.
    bytes[10] = 40;
    ASSERT_EQ(0, Decode(bytes));
    EXPECT_STREQ("SMITH", Record(0)->userId);
    EXPECT_STREQ("WS01", Record(0)->workstation);
}

TEST_F(DecoderTest, WordsBeyondAShortEntryAreAbsent) {
    // Header only: a logoff without code and names, a close without object and code.
    std::vector<uint8_t> logoff = {12, 0, 0, 0, 100, 0, 0, 0, 2, 0, 12, 0};
    std::vector<uint8_t> close = {16, 0, 0, 0, 100, 0, 0, 0, 9, 0, 12, 0, 0, 0, 0, 0};
    // With the logoff first, a read past its 12 bytes would land in the close entry: the word at
    // 12 would give 16 as a text offset, and the word at 16 would give 100 as the code.
    std::vector<uint8_t> block = logoff;
    block.insert(block.end(), close.begin(), close.end());
    ASSERT_EQ(0, Decode(block));
    ASSERT_EQ(2u, Count());
    EXPECT_STREQ("***", Record(0)->userId);
    EXPECT_EQ("***:  Unbekannte Dauer.", Text(Description(Record(0))));
    EXPECT_EQ(":  Unbekannte Dauer.", Text(Description(Record(1))));
}

}  // namespace
}  // namespace audittest
