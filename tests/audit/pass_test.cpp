// Whole read passes of trailview's main window over a station of a fixture
// domain, through the network service and the read protocol: several
// blocks, an empty log, a clear, and a damaged log file.
#include "apps/kinds.h"
#include <fstream>

#include "auditfixture.h"
#include "viewrows.h"
#include "server/server.h"

namespace audittest {
namespace {


// Message boxes shown during a test, in order. SetUp empties the list, since it outlives each
// test.
std::vector<MessageBoxRecord> boxes;
// Answering OK at once keeps a box from waiting for a user.
uint32_t RecordBox(const MessageBoxRecord& box) {
    boxes.push_back(box);
    return MessageBoxButton::Ok;
}

class PassTest : public ::testing::Test {
protected:
    // The order matters: the answer hook, the kind's routines and the global state are in place
    // before the frame is made, and UM_CREATEVIEW, which makes recordView, needs the main window
    // of that frame.
    void SetUp() override {
        EnsureRequester();
        EnsureWindows();
        boxes.clear();
        SetMessageBoxAnswerHook(RecordBox);
        kindRoutines = &kTrailviewKind;
        sortMode = 13;
        currentComparator = AuditComparatorFor(13);
        readState = ReadState{};
        localComputerName = "HOST";
        selectedServer = "HOST";
        ASSERT_TRUE(CreateViewerFrame(CLIENTWNDPROC, "trailview"));
        SetWindowRect(frameWindow, WinRect{100, 100, 700, 500});
        ShowWindow(frameWindow, true);
        SendMsg(mainWindow, UM_CREATEVIEW);
        ASSERT_NE(nullptr, recordView);
    }
    // Pending messages run while their windows still exist; the handles are then cleared for the
    // next test. Removing the log matters too: AnEmptyLogShowsTheEmptyForm writes none and relies
    // on finding none.
    void TearDown() override {
        Settle();
        if (frameWindow) DestroyWindow(frameWindow);
        frameWindow = mainWindow = recordView = menuBar = progressDialog = nullptr;
        SetMessageBoxAnswerHook(nullptr);
        std::filesystem::remove(StationDir() + "/audit.log");
    }

    // Handling a message may post another, so the queue is worked off several times.
    static void Settle() {
        for (int i = 0; i < 5; ++i) ProcessPendingMessages();
    }
    // A whole pass: the progress dialog runs until the pass has ended.
    void Run(uint16_t operation) {
        SendMsg(mainWindow, UM_READLOG, operation);
        Settle();
    }
    // Replaces the whole log. The stream closes on return, so the bytes are in the file before a
    // pass opens it.
    void WriteLog(const std::vector<uint8_t>& bytes) {
        std::ofstream out(StationDir() + "/audit.log", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    AuditRecord* Record(uint32_t position) { return AsAuditRecord(ViewStore()->At(position)); }
};

TEST_F(PassTest, ALogOfSeveralBlocksIsReadDecodedAndSorted) {
    // 1500 logons and their logoffs, each logoff 90 entries after its logon,
    // so that many pairs span two blocks; written newest last.
    std::vector<Entry> entries;
    constexpr uint32_t kPairs = 1500;
    // Round i adds logon i and the logoff of pair i - 90. At i = 90 that is the logon of U90 at
    // 1000900 and the logoff of U0 at 1003723. The last 90 rounds add logoffs alone, which gives
    // 3000 entries.
    for (uint32_t i = 0; i < kPairs + 90; ++i) {
        if (i < kPairs)
            entries.push_back(Entry(1, 1000000 + 10 * i).Names("WS01", "U" + std::to_string(i)).Word(4, 1));
        if (i >= 90) {
            const uint32_t pair = i - 90;
            entries.push_back(
                Entry(2, 1000000 + 10 * pair + 3723).Names("WS01", "U" + std::to_string(pair)).Word(4, 0));
        }
    }
    const std::vector<uint8_t> log = Block(entries);
    // More than two requests' worth of bytes, so two reads cannot bring the whole log.
    ASSERT_GT(log.size(), 2u * kRequestSize);
    WriteLog(log);
    sortMode = 23;
    currentComparator = AuditComparatorFor(23);

    Run(OP_READ);
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].text);
    RecordStore* store = ViewStore();
    ASSERT_EQ(2 * kPairs, store->Count());
    EXPECT_FALSE(readState.logEmpty);
    EXPECT_EQ(nullptr, readState.readBuffer);
    EXPECT_TRUE(IsWindowVisible(recordView));
    EXPECT_EQ(3, RecordViewCurrentSettings(recordView).splitLastColumn);
    // The selection sits on the first record in sorted order, here the newest, not on the first
    // one read.
    EXPECT_EQ(store->First(), store->FirstWithEmphasis(EMPHASIS_SELECTED));
    for (uint32_t i = 1; i < store->Count(); ++i) {
        ASSERT_GE(Record(i - 1)->timeStamp, Record(i)->timeStamp);
    }
    const std::string duration = ":  Dauer:  00001:02:03";
    // Logons and logoffs alike must show it, since both ends of a pair carry its 3723 seconds.
    for (uint32_t i = 0; i < store->Count(); ++i) {
        const std::string description = Text(Description(Record(i)));
        ASSERT_EQ(duration, description.substr(description.size() - duration.size())) << i;
    }
    EXPECT_EQ(2 * kPairs, readState.progressCount);
}

// The rows of `store` with each record's description.
std::vector<std::string> Rows(const RecordStore& store) {
    return testing_support::ViewRows(
        store, [](const RecordHeader* record) { return Text(Description(AsAuditRecord(record))); });
}

TEST_F(PassTest, APassOverManyBlocksShowsWhatDecodingInOneBlockShows) {
    // The reader threads decode each block while the window thread inserts the
    // one before. Logons whose logoffs come blocks later, accesses, unknown
    // types and entries without names; decoded by one thread in one block, or
    // one entry per block, the same entries make the same rows.
    std::vector<Entry> entries;
    for (uint32_t i = 0; i < 4000; ++i) {
        const std::string user = "U" + std::to_string(i % 37);
        const std::string station = "WS" + std::to_string(i % 5);
        const uint32_t time = 2000000 + 13 * i;
        switch (i % 8) {
            case 0: entries.push_back(Entry(1, time).Names(station, user).Word(4, 1)); break;
            // (i + 700) % 37 picks the user of the logon 225 entries earlier: the logoff at i =
            // 225 is for U0, as is the logon at i = 0. Such a pair lasts 225 * 13 = 2925 seconds,
            // or 48:45. Logoffs before that find no start.
            case 1: entries.push_back(Entry(2, time).Names(station, "U" + std::to_string((i + 700) % 37)).Word(4, 0)); break;
            case 2: entries.push_back(Entry(7, time).Names(station, user).Word(4, 0x1F).Object("C:\\DATA\\F" + std::to_string(i))); break;
            case 3: entries.push_back(Entry(4, time).Names(station, user).Object("\\\\SRV\\SHARE")); break;
            case 4: entries.push_back(Entry(10, time).Names(station, user)); break;
            case 5: entries.push_back(Entry(3, time).Names("", "")); break;
            case 6: entries.push_back(Entry(5, time).Names(station, user)); break;
            default: entries.push_back(Entry(23, time)); break;
        }
    }
    const std::vector<uint8_t> log = Block(entries);
    ASSERT_GT(log.size(), 3u * kRequestSize);
    WriteLog(log);
    Run(OP_READ);
    // boxes[0] is read just when the assertion fails, and then the list has an entry.
    ASSERT_TRUE(boxes.empty()) << boxes[0].text;
    const std::vector<std::string> shown = Rows(*ViewStore());
    ASSERT_EQ(entries.size(), shown.size());

    // The first round hands over the log as one block and stops after it; the second hands over
    // each entry with its own length. Both feed the same bytes to a fresh store on this thread.
    for (const bool entryByEntry : {false, true}) {
        RecordStore store;
        uint32_t offset = 0;
        for (size_t i = 0; i < entries.size(); ++i) {
            LogBlock block;
            block.bytes = log.data() + offset;
            block.size = static_cast<uint32_t>(log.size() - offset);
            if (entryByEntry) block.size = static_cast<uint32_t>(entries[i].Bytes().size());
            // Set on the first block alone, where it begins a new pass.
            block.first = i == 0;
            const BlockDecoded decoded = DecodeAuditBlock(store, block);
            ASSERT_EQ(0, decoded.result);
            offset += block.size;
            if (!entryByEntry) break;
        }
        ASSERT_EQ(log.size(), offset);
        // 13 is the mode SetUp gave the window's pass, so both sides are in the same order.
        store.Sort(AuditComparatorFor(13), nullptr);
        EXPECT_EQ(shown, Rows(store)) << (entryByEntry ? "one entry per block" : "one block");
        // The store is local to this round, so the pass is reset before it goes away.
        ResetAuditPass(nullptr);
    }
}

// No log is written here. The view still gets one record, whose null description marks it as the
// empty form; column 4 turns plain and the last column is not split.
TEST_F(PassTest, AnEmptyLogShowsTheEmptyForm) {
    Run(OP_READ);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(readState.logEmpty);
    ASSERT_EQ(1u, ViewStore()->Count());
    EXPECT_EQ(nullptr, Description(Record(0)));
    EXPECT_EQ(COLUMN_PLAIN, ViewStore()->Columns().at(4).kind);
    EXPECT_EQ(-1, RecordViewCurrentSettings(recordView).splitLastColumn);
}

// The log holds one entry, and the empty form is one record too, so the count cannot tell them
// apart. The user ID before and the null description after do.
TEST_F(PassTest, ClearEmptiesTheLogAndShowsTheEmptyForm) {
    WriteLog(Block({Entry(3, 100).Names("WS01", "SMITH")}));
    Run(OP_READ);
    ASSERT_EQ(1u, ViewStore()->Count());
    EXPECT_STREQ("SMITH", Record(0)->userId);
    SendMsg(mainWindow, UM_RESETVIEW, OP_CLEAR);
    Settle();
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(readState.logEmpty);
    ASSERT_EQ(1u, ViewStore()->Count());
    EXPECT_EQ(nullptr, Description(Record(0)));
    SendMsg(mainWindow, UM_RESETVIEW, OP_READ);  // refresh: the log on the station is empty now
    Settle();
    EXPECT_TRUE(readState.logEmpty);
    EXPECT_EQ(1u, ViewStore()->Count());
}

// The six bytes follow two complete entries. The error is reported once, and the entries already
// decoded stay in the view, oldest first under mode 13.
TEST_F(PassTest, ADamagedLogShowsTheEntriesBeforeTheDamage) {
    std::vector<uint8_t> log =
        Block({Entry(3, 100).Names("WS01", "SMITH"), Entry(3, 200).Names("WS01", "JONES")});
    const std::vector<uint8_t> damage = {6, 0, 0, 0, 0, 0};
    log.insert(log.end(), damage.begin(), damage.end());
    WriteLog(log);
    Run(OP_READ);
    ASSERT_EQ(1u, boxes.size());
    EXPECT_NE(std::string::npos, boxes[0].text.find("2379"));
    ASSERT_EQ(2u, ViewStore()->Count());
    EXPECT_STREQ("SMITH", Record(0)->userId);
    EXPECT_TRUE(IsWindowVisible(recordView));
}

TEST_F(PassTest, AFirstEntryLargerThanABlockShowsTheEmptyForm) {
    // The service cannot deliver an entry larger than a read's size: the first
    // read brings no entry while bytes are still available.
    WriteLog(Block({Entry(4, 100).Names("WS01", "SMITH").Object(std::string(40000, 'A')),
                    Entry(3, 200).Names("WS01", "SMITH")}));
    // The box names the same number as for a damaged log, but there is nothing to show, so
    // logEmpty is set though the file is not empty. The small second entry does not appear either.
    Run(OP_READ);
    ASSERT_EQ(1u, boxes.size());
    EXPECT_NE(std::string::npos, boxes[0].text.find("2379"));
    EXPECT_TRUE(readState.logEmpty);
    ASSERT_EQ(1u, ViewStore()->Count());
    EXPECT_EQ(nullptr, Description(Record(0)));
    EXPECT_EQ(COLUMN_PLAIN, ViewStore()->Columns().at(3).kind);
    EXPECT_EQ(-1, RecordViewCurrentSettings(recordView).splitLastColumn);
}

}  // namespace
}  // namespace audittest
