// Whole read passes of faultview through the main window, the reader threads
// and the network service, over the error log of a fixture station.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "apps/kinds.h"
#include "entries.h"
#include "environment.h"
#include "viewrows.h"
#include "output/output.h"
#include "resources/ids.h"
#include "resources/resources.h"
#include "server/server.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "viewer/viewer.h"

namespace {

using namespace errorlogtest;

// Drives complete read passes through the real main window: a test writes the station's log file,
// sends or posts a read, clear or refresh message, lets the pending messages run and then inspects
// the view's store. Message boxes are answered by a hook and collected here, so an unexpected
// error shows up as an entry in this list instead of stopping the run. The fixture resets the
// shell's global state for each test, because the window, the sort order and the read state are
// shared by all of them.
std::vector<MessageBoxRecord> boxes;
// Yes is the answer where a question is asked, so a confirmation lets the operation go on.
uint32_t RecordBox(const MessageBoxRecord& box) {
    boxes.push_back(box);
    return (box.style & MessageBoxStyle::YesNoHelp) ? MessageBoxButton::Yes : MessageBoxButton::Ok;
}

// A log of `count` entries: three programs in varying case, times out of
// order, codes from both message files and from neither, some raw data.
std::vector<EntrySpec> MixedEntries(uint32_t count) {
    // Programs and codes are both picked by i % 5, so a program always comes with the same code,
    // for example ALERTER with 32.
    const char* programs[] = {"SERVER", "NETWKSTA", "server", "Netwksta", "ALERTER"};
    const uint16_t codes[] = {2103, 5, 9999, 3170, 32};
    std::vector<EntrySpec> entries;
    for (uint32_t i = 0; i < count; ++i) {
        EntrySpec desc;
        // 7919 is prime, so the minutes do not repeat unless count is a multiple of it. With 3000
        // entries, entry 1 gets minute 7919 % 3000 = 1919, that is 900115140.
        desc.time = 900000000u + (i * 7919u) % count * 60u;  // a permutation of the minutes
        desc.program = programs[i % 5];
        desc.code = codes[i % 5];
        if (desc.code == 2103) desc.strings = {"\\\\SRV" + std::to_string(i % 7)};
        // Lengths run from 0 to 24 in steps of 3, which covers entries without data and entries
        // with more than 16 bytes.
        desc.data.resize(i % 9 * 3);
        for (size_t b = 0; b < desc.data.size(); ++b) desc.data[b] = static_cast<uint8_t>(i + b);
        entries.push_back(desc);
    }
    return entries;
}

class ErrorPass : public ::testing::Test {
protected:
    void SetUp() override {
        boxes.clear();
        SetMessageBoxAnswerHook(RecordBox);
        kindRoutines = &kFaultviewKind;
        // Mode and comparator are separate globals and have to be set as a matching pair.
        sortMode = 4;
        currentComparator = CompareOldest;
        readState = ReadState{};
        localComputerName = kStation;
        selectedServer = kStation;
        ASSERT_TRUE(CreateViewerFrame(CLIENTWNDPROC, "faultview"));
        SetWindowRect(frameWindow, WinRect{100, 100, 800, 500});
        ShowWindow(frameWindow, true);
        SendMsg(mainWindow, UM_CREATEVIEW);
        ASSERT_NE(recordView, nullptr);
        ProcessPendingMessages();
    }
    void TearDown() override {
        // Messages still waiting are handled while the windows and the box hook exist.
        Settle();
        onDialogOpened = nullptr;
        SendMsg(mainWindow, UM_RESETVIEW, 0);
        DestroyWindow(frameWindow);
        // These globals would otherwise keep handles of destroyed windows into the next test.
        frameWindow = mainWindow = recordView = menuBar = progressDialog = nullptr;
        ReleaseReadBuffer();
        SetMessageBoxAnswerHook(nullptr);
    }
    // Several rounds, so that messages posted while others are being handled are delivered too.
    static void Settle() {
        for (int i = 0; i < 5; ++i) ProcessPendingMessages();
    }
    static void Read(uint16_t operation = OP_READ) {
        SendMsg(mainWindow, UM_READLOG, operation);
        Settle();
    }
    static const ErrorRecord& At(uint32_t position) { return *AsErrorRecord(ViewStore()->At(position)); }
    static std::vector<uint32_t> Times() {
        std::vector<uint32_t> times;
        for (uint32_t i = 0; i < ViewStore()->Count(); ++i) times.push_back(At(i).timeStamp);
        return times;
    }
    static size_t BoxesWithCode(uint16_t code) {
        return std::count_if(boxes.begin(), boxes.end(), [code](const MessageBoxRecord& box) {
            // The full stop after the number keeps code 237 from matching a text about 2379.
            return box.text.rfind("Unerwarteter Fehler " + std::to_string(code) + ".", 0) == 0;
        });
    }
};

TEST_F(ErrorPass, LogOfSeveralBlocksEndsSortedOldestFirst) {
    const std::vector<EntrySpec> entries = MixedEntries(3000);
    const std::vector<uint8_t> log = BuildBlock(entries);
    // Makes sure the log is long enough to need several blocks; with a smaller one the test would
    // pass without exercising the hand-over between them.
    ASSERT_GT(log.size(), 3u * kRequestSize);
    WriteStation(log);
    Read();

    // The streamed text is evaluated only when the check fails, and then the list has a first
    // element.
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    ASSERT_EQ(ViewStore()->Count(), 3000u);
    EXPECT_EQ(readState.entryCount, 3000u);
    EXPECT_EQ(readState.progressCount, 3000u);
    EXPECT_EQ(readState.readBuffer, nullptr);
    const std::vector<uint32_t> times = Times();
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
    EXPECT_TRUE(IsWindowVisible(recordView));
    EXPECT_EQ(ViewStore()->FirstWithEmphasis(EMPHASIS_SELECTED), ViewStore()->First());
    const RecordViewSettings settings = RecordViewCurrentSettings(recordView);
    EXPECT_EQ(settings.splitLastColumn, 2);
    EXPECT_EQ(settings.splitBarPosition, 200);

    // Every entry arrived whole: compare each record with the entry of its time.
    std::vector<const ErrorRecord*> byTime(3000);
    // The times are consecutive minutes without gaps, so after the sort a record's position equals
    // its minute.
    for (uint32_t i = 0; i < 3000; ++i) byTime[i] = &At(i);
    for (const EntrySpec& desc : entries) {
        // Entry 1, at minute 1919, must be the record at position 1919.
        const ErrorRecord& record = *byTime[(desc.time - 900000000u) / 60u];
        ASSERT_EQ(record.timeStamp, desc.time);
        EXPECT_EQ(std::string(record.programName), desc.program);
        EXPECT_EQ(record.errorCode, desc.code);
        ASSERT_EQ(record.dataLength, desc.data.size());
        if (!desc.data.empty()) {
            EXPECT_EQ(std::memcmp(ErrorRecordData(record), desc.data.data(), desc.data.size()), 0);
        }
        // 9999 is the only code of the mix without a message text, and the record keeps a null
        // pointer for it.
        EXPECT_EQ(record.messageText == nullptr, desc.code == 9999);
        if (desc.code == 2103) {
            EXPECT_NE(std::string(record.messageText).find(desc.strings[0]), std::string::npos);
        }
    }
    // The cell of a record without text reads as an empty string, hence the substitute for null.
    EXPECT_EQ(ViewStore()->CellText(ViewStore()->First(), 3),
              std::string(At(0).messageText ? At(0).messageText : ""));
}

// The rows of `store` with each record's message text and raw data.
std::vector<std::string> Rows(const RecordStore& store) {
    return testing_support::ViewRows(store, [](const RecordHeader* header) {
        const ErrorRecord& record = *AsErrorRecord(header);
        std::string more = Text(record.messageText) + "|";
        // The length is passed explicitly because raw data may contain zero bytes; a record
        // without data adds nothing.
        if (const uint8_t* data = ErrorRecordData(record))
            more.append(reinterpret_cast<const char*>(data), record.dataLength);
        return more;
    });
}

TEST_F(ErrorPass, APassOverManyBlocksShowsWhatDecodingBlockByBlockShows) {
    // The reader threads decode each block while the window thread inserts the
    // one before; one thread decoding the same entries, in blocks of any size, makes the same rows.
    const std::vector<EntrySpec> entries = MixedEntries(3000);
    WriteStation(BuildBlock(entries));
    Read();
    ASSERT_TRUE(boxes.empty()) << boxes.front().text;
    // Rows are taken as strings now, before a DecoderRun below replaces the detached store and
    // resets the read state.
    const std::vector<std::string> shown = Rows(*ViewStore());
    ASSERT_EQ(shown.size(), 3000u);

    // A limit of 1 puts each entry in a block of its own; the other limit packs as many whole
    // entries as fit in one request.
    for (const size_t blockLimit : {size_t{1}, size_t{kRequestSize}}) {
        DecoderRun run;
        std::vector<uint8_t> block;
        bool first = true;
        for (const EntrySpec& desc : entries) {
            const std::vector<uint8_t> entry = BuildEntry(desc);
            // An entry is never split. The check for an empty block lets an entry larger than the
            // limit stand alone and avoids decoding a block with nothing in it.
            if (!block.empty() && block.size() + entry.size() > blockLimit) {
                ASSERT_EQ(run.Decode(block, first), 0);
                first = false;
                block.clear();
            }
            block.insert(block.end(), entry.begin(), entry.end());
        }
        // The loop decodes a block only when the next entry does not fit, so the last one is still
        // waiting here.
        ASSERT_EQ(run.Decode(block, first), 0);
        // All times differ, so sorting leaves exactly one possible order and the rows can be
        // compared one by one.
        run.store.Sort(CompareOldest, nullptr);
        EXPECT_EQ(Rows(run.store), shown) << "blocks of at most " << blockLimit << " bytes";
    }
}

TEST_F(ErrorPass, DamagedEntryAfterSomeBlocksShowsTheEntriesBeforeIt) {
    std::vector<uint8_t> log = BuildBlock(MixedEntries(2000));
    const size_t good = log.size();
    std::vector<uint8_t> bad = BuildEntry({.code = 5});
    // Only the length field is changed; the entry still occupies its full 32 bytes, and the fixed
    // part alone is 30.
    PutU16(bad, 0, 12);  // a length below the fixed part
    log.insert(log.end(), bad.begin(), bad.end());
    // Intact entries behind the damaged one must not appear: the view ends with 2000 records, not
    // 2010.
    const std::vector<uint8_t> after = BuildBlock(MixedEntries(10));
    log.insert(log.end(), after.begin(), after.end());
    ASSERT_GT(good, 2u * kRequestSize);
    WriteStation(log);
    Read();

    EXPECT_EQ(BoxesWithCode(2379), 1u);
    // Together with the line above: the error is reported once, and no other box appears.
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(ViewStore()->Count(), 2000u);
    EXPECT_TRUE(IsWindowVisible(recordView));
}

TEST_F(ErrorPass, EmptyLogShowsOneBlankRow) {
    WriteStation({});
    Read();
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(readState.logEmpty);
    ASSERT_EQ(ViewStore()->Count(), 1u);
    EXPECT_EQ(At(0).messageText, nullptr);
    EXPECT_EQ(ViewStore()->Columns().size(), 4u);
    // The split that a filled view has after column 2 is absent here.
    EXPECT_EQ(RecordViewCurrentSettings(recordView).splitLastColumn, -1);
}

TEST_F(ErrorPass, ClearEmptiesTheLogOnTheStation) {
    WriteStation(BuildBlock(MixedEntries(40)));
    Read();
    ASSERT_EQ(ViewStore()->Count(), 40u);
    PostMsg(mainWindow, UM_RESETVIEW, OP_CLEAR);  // as the confirmed clear command does
    Settle();
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(readState.logEmpty);
    EXPECT_EQ(ViewStore()->Count(), 1u);
    // The file stays in place with no content, so the refresh below reads an empty log rather than
    // a missing one.
    EXPECT_EQ(std::filesystem::file_size(DomainDir() / kStation / "error.log"), 0u);
    PostMsg(mainWindow, UM_RESETVIEW, OP_READ);  // refresh
    Settle();
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(readState.logEmpty);
    EXPECT_EQ(ViewStore()->Count(), 1u);
}

TEST_F(ErrorPass, DetailsAndSortCommandsWorkOnTheView) {
    WriteStation(BuildBlock({{.time = 300, .program = "server", .code = 2103, .strings = {"\\\\A"}},
                             {.time = 100, .program = "NETWKSTA", .code = 5},
                             {.time = 200, .program = "SERVER", .code = 9999, .data = {1, 2, 3}}}));
    Read();
    ASSERT_EQ(Times(), (std::vector<uint32_t>{100, 200, 300}));

    std::vector<std::string> programs;
    // Captures the list by reference, so the hook must not run after the list is gone; it is
    // replaced below and cleared in TearDown.
    onDialogOpened = [&programs](WinHandle dialog, uint16_t id) {
        if (id != DialogId::ErrorDetails) return;
        programs.push_back(ControlText(dialog, ErrorDetailsControl::Program));
        SendMsg(dialog, MSG_COMMAND, ErrorDetailsControl::Next, CommandSource::PushButton);
        programs.push_back(ControlText(dialog, ErrorDetailsControl::Program));
        // Read after the step to SERVER, the only entry of the three with raw data.
        EXPECT_EQ(ControlText(dialog, ErrorDetailsControl::HexData), "  01 02 03 ");
        SendMsg(dialog, MSG_COMMAND, ErrorDetailsControl::Close, CommandSource::PushButton);
    };
    // The dialog is modal, so the command returns only after the hook has closed it and the list
    // is complete.
    DispatchCommand(mainWindow, 7);
    EXPECT_EQ(programs, (std::vector<std::string>{"NETWKSTA", "SERVER"}));

    onDialogOpened = [](WinHandle dialog, uint16_t id) {
        if (id != DialogId::ErrorSort) return;
        SendMsg(dialog, MSG_CONTROL, MakeParam(ErrorSortControl::Newest, NOTIFY_CLICKED), 0);
        SendMsg(dialog, MSG_CONTROL, MakeParam(ErrorSortControl::Grouped, NOTIFY_CLICKED), 0);
        SendMsg(dialog, MSG_COMMAND, ErrorSortControl::Ok, CommandSource::PushButton);
    };
    DispatchCommand(mainWindow, 9);
    Settle();
    EXPECT_EQ(sortMode, 2);
    EXPECT_EQ(Times(), (std::vector<uint32_t>{100, 300, 200}));  // NETWKSTA, then server newest first

    // A refresh keeps the order.
    PostMsg(mainWindow, UM_RESETVIEW, OP_READ);
    Settle();
    EXPECT_EQ(Times(), (std::vector<uint32_t>{100, 300, 200}));
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
