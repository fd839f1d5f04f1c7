// Read passes through the main window with the test log kind: the thread
// chain, the progress texts, the end of a pass with success, 2379 and errors,
// the empty form, the clear, failed thread starts, and the sort-wait dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "resources/ids.h"
#include "resources/resources.h"
#include "server/server.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "tests/shell/fixture.h"
#include "tests/shell/testkind.h"
#include "viewer/viewer.h"

namespace {

// Builds the event that the test kind records for a progress text: a prefix, a colon and the text
// itself. The two constants below have the same form, so a whole pass can be compared as one list
// of strings.
std::string Count(uint32_t n) { return "count:Eintrag " + std::to_string(n) + " wird verarbeitet."; }
const std::string kDecodeReading = "decode:Protokoll wird gelesen.";
const std::string kSortSorting = "sort:Protokoll wird sortiert.";

// The test kind numbers its entries upwards as they are read, and the sorted view shows the
// highest first. The unsigned counter stops on reaching 0, so a `from` of 0 gives an empty list.
std::vector<uint32_t> Descending(uint32_t from) {
    std::vector<uint32_t> values;
    for (uint32_t v = from; v >= 1; --v) values.push_back(v);
    return values;
}

class ReadPassTest : public ::testing::Test {
protected:
    void SetUp() override { CreateTestViewer(&kTestAuditKind); }
    void TearDown() override { DestroyTestViewer(); }

    // Holds for every way a pass can end, good or bad: the dialog is gone, the read buffer is
    // released and the pointer is the arrow again. Tests of failures call it as well as tests of
    // success.
    void ExpectPassEnded() {
        EXPECT_EQ(progressDialog, nullptr);
        EXPECT_EQ(readState.readBuffer, nullptr);
        EXPECT_EQ(CurrentPointer(), POINTER_ARROW);
    }
    // After a good pass the first row in sorted order carries both the cursor and the selection.
    // The ASSERT_NE leaves only this helper, not the calling test, but it keeps a null record from
    // being dereferenced below.
    void ExpectViewShowsSorted(const std::vector<uint32_t>& values) {
        EXPECT_EQ(ViewValues(), values);
        EXPECT_TRUE(IsWindowVisible(recordView));
        RecordHeader* first = ViewStore()->First();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->emphasis & (EMPHASIS_SELECTED | EMPHASIS_CURSORED),
                  EMPHASIS_SELECTED | EMPHASIS_CURSORED);
        EXPECT_EQ(ViewStore()->FirstWithEmphasis(EMPHASIS_SELECTED), first);
    }
    // The match must start at the beginning of the text, and the full stop closes the number, so
    // that code 5 does not also count a box for code 53.
    size_t BoxesWithCode(uint16_t code) {
        size_t n = 0;
        for (const MessageBoxRecord& box : shownBoxes)
            if (box.text.find("Unerwarteter Fehler " + std::to_string(code) + ".") == 0) ++n;
        return n;
    }
};

TEST_F(ReadPassTest, OneBlockPassIsOneThreadAndEndsSorted) {
    // A scripted read is the result code, the number of entries delivered and the bytes still
    // available. Nothing available means that no continuation follows.
    testKind.reads = {{0, 25, 0}};
    RunOperation(OP_READ);
    // The kind notes a server name once per reader thread, so the size of this list is the number
    // of threads started.
    EXPECT_EQ(testKind.servers.size(), 1u);
    // A count is shown at each multiple of ten and again at the end of the block, which gives 10,
    // 20 and 25 here.
    EXPECT_EQ(testKind.events,
              (std::vector<std::string>{kDecodeReading, Count(10), Count(20), Count(25), kSortSorting}));
    ExpectPassEnded();
    ExpectViewShowsSorted(Descending(25));
    EXPECT_TRUE(shownBoxes.empty());
    EXPECT_EQ(openedDialogs, std::vector<uint16_t>{DialogId::Progress});
    EXPECT_FALSE(readState.logEmpty);
    const RecordViewSettings settings = RecordViewCurrentSettings(recordView);
    EXPECT_TRUE(settings.detailWithTitles);
    EXPECT_EQ(settings.splitLastColumn, 0);
    EXPECT_EQ(settings.splitBarPosition, 200);
}

TEST_F(ReadPassTest, ThreeBlockPassShowsProgressTextsInOrder) {
    testKind.reads = {{0, 15, 100}, {0, 15, 100}, {0, 5, 0}};
    RunOperation(OP_READ);
    EXPECT_EQ(testKind.servers.size(), 3u);
    // The count runs on across blocks. Count 30 appears twice because it is both a multiple of ten
    // and the end of the second block (15 + 15). Sorting is announced once, after the last block.
    EXPECT_EQ(testKind.events,
              (std::vector<std::string>{kDecodeReading, Count(10), Count(15), kDecodeReading, Count(20),
                                        Count(30), Count(30), kDecodeReading, Count(35), kSortSorting}));
    ExpectPassEnded();
    ExpectViewShowsSorted(Descending(35));
    EXPECT_EQ(openedDialogs, std::vector<uint16_t>{DialogId::Progress});  // one progress dialog for the pass
}

// A 16-bit counter would end at 68000 - 65536 = 2464 and would pass through 0 on the way, which is
// what the last loop looks for.
TEST_F(ReadPassTest, ProgressCountGoesOnPast65535) {
    // 17 blocks of 4000 entries: 68000 in all.
    for (int i = 0; i < 16; ++i) testKind.reads.push_back({0, 4000, 100});
    testKind.reads.push_back({0, 4000, 0});
    RunOperation(OP_READ);
    ExpectPassEnded();
    EXPECT_EQ(ViewStore()->Count(), 68000u);
    ASSERT_GE(testKind.events.size(), 2u);
    // The sort text is the last event of the pass, so the final count is the one before it.
    EXPECT_EQ(testKind.events[testKind.events.size() - 2], Count(68000));
    for (const std::string& event : testKind.events) EXPECT_NE(event, Count(0)) << "the count wrapped";
}

TEST_F(ReadPassTest, NoFurtherEntriesIsShownOnceAndTreatedAsSuccess) {
    // The first block says that more is available, so a continuation runs. Its success with no
    // entries is turned into 2379, which gives a box but does not discard the 15 entries already
    // shown.
    testKind.reads = {{0, 15, 100}, {0, 0, 100}};  // the continuation delivers nothing
    RunOperation(OP_READ);
    EXPECT_EQ(BoxesWithCode(2379), 1u);
    EXPECT_EQ(shownBoxes.size(), 1u);
    ExpectPassEnded();
    ExpectViewShowsSorted(Descending(15));
}

TEST_F(ReadPassTest, FirstReadWith2379AndEntriesShowsThem) {
    // Code 2379 does not make the read a failure: the box appears and the 12 entries delivered
    // with it are decoded, sorted and shown.
    testKind.reads = {{2379, 12, 0}};
    RunOperation(OP_READ);
    EXPECT_EQ(BoxesWithCode(2379), 1u);
    ExpectPassEnded();
    ExpectViewShowsSorted(Descending(12));
}

TEST_F(ReadPassTest, FirstReadFailureHidesAndEmptiesTheView) {
    testKind.reads = {{0, 8, 0}};
    RunOperation(OP_READ);
    ASSERT_EQ(ViewStore()->Count(), 8u);

    // The script goes on where the previous pass stopped, so an entry for the second pass is
    // appended. Assigning a new list would not fit the count of reads already done.
    testKind.reads.push_back({5, 0, 0});  // access denied
    RunOperation(OP_READ);
    EXPECT_EQ(BoxesWithCode(5), 1u);
    EXPECT_EQ(shownBoxes.size(), 1u);
    // One progress dialog for each of the two passes, as the list is not emptied between them.
    EXPECT_EQ(openedDialogs, (std::vector<uint16_t>{DialogId::Progress, DialogId::Progress}));
    ExpectPassEnded();
    EXPECT_FALSE(IsWindowVisible(recordView));
    EXPECT_EQ(ViewStore()->Count(), 0u);
    // The columns go too, not just the rows, so nothing of the earlier successful pass is left in
    // the view.
    EXPECT_TRUE(ViewStore()->Columns().empty());
}

TEST_F(ReadPassTest, DecoderFailureInTheMiddleEndsThePass) {
    testKind.reads = {{0, 15, 100}, {0, 15, 0}};
    // The read itself succeeds and announces 100 more bytes. The decoder's result alone has to
    // stop the chain before the second scripted block is asked for.
    testKind.decodeResult = 8;
    RunOperation(OP_READ);
    EXPECT_EQ(testKind.servers.size(), 1u);  // no continuation after the failed block
    EXPECT_EQ(BoxesWithCode(8), 1u);
    ExpectPassEnded();
    EXPECT_FALSE(IsWindowVisible(recordView));
    EXPECT_EQ(ViewStore()->Count(), 0u);
}

TEST_F(ReadPassTest, EmptyLogShowsTheEmptyFormAndDisablesItems) {
    // Success with no entries and nothing available is how an empty log looks. It is not an error,
    // so no box is expected.
    testKind.reads = {{0, 0, 0}};
    RunOperation(OP_READ);
    EXPECT_TRUE(shownBoxes.empty());
    EXPECT_TRUE(readState.logEmpty);
    ExpectPassEnded();
    EXPECT_EQ(ViewStore()->Count(), 1u);  // one blank row
    EXPECT_TRUE(IsWindowVisible(recordView));
    // The empty form is told from the normal list by this value: -1 here, 0 after a pass with
    // entries.
    EXPECT_EQ(RecordViewCurrentSettings(recordView).splitLastColumn, -1);
}

TEST_F(ReadPassTest, FirstReadOfNothingWithBytesAvailableIs2379) {
    // Differs from the empty log only in the 500 bytes available: entries exist but none came, so
    // the log must not be marked as empty.
    testKind.reads = {{0, 0, 500}};
    RunOperation(OP_READ);
    EXPECT_EQ(BoxesWithCode(2379), 1u);
    EXPECT_FALSE(readState.logEmpty);
    ExpectPassEnded();
}

TEST_F(ReadPassTest, ClearShowsTheEmptyForm) {
    testKind.reads = {{0, 20, 0}};
    // The view is filled first, so that the single blank row at the end proves that the 20 rows
    // were removed.
    RunOperation(OP_READ);
    PostMsg(mainWindow, UM_RESETVIEW, OP_CLEAR);  // as the confirmed clear command does
    Settle();
    EXPECT_EQ(testKind.clears, 1);
    EXPECT_TRUE(readState.logEmpty);
    ExpectPassEnded();
    EXPECT_EQ(ViewStore()->Count(), 1u);
    EXPECT_TRUE(IsWindowVisible(recordView));
    EXPECT_EQ(RecordViewCurrentSettings(recordView).splitLastColumn, -1);
}

TEST_F(ReadPassTest, MenuItemsFollowLogEmpty) {
    for (bool empty : {true, false}) {
        readState.logEmpty = empty;
        // The items are brought up to date when their pull-down opens, so each pull-down is opened
        // after the flag changes. The round with false comes second and shows that disabled items
        // are enabled again.
        for (uint16_t pullDown : {2, 6, 8, 11, 14}) SendMsg(mainWindow, MSG_MENUOPEN, pullDown);
        for (uint16_t item : {4, 5, 7, 9}) EXPECT_EQ(MenuItemEnabled(menuBar, item), !empty) << item;
        for (uint16_t item : {3, 10, 12, 13}) EXPECT_TRUE(MenuItemEnabled(menuBar, item)) << item;
    }
}

bool failEveryStart() { return false; }
int startsAllowed = 0;
// Lets the first startsAllowed starts through and refuses the rest. With 1, the first call sees 1
// and passes, the second sees 0 and fails. The counter keeps falling below zero, so each test sets
// it anew before installing the hook.
bool allowCountedStarts() { return startsAllowed-- > 0; }

TEST_F(ReadPassTest, ThreadStartFailureShowsTheBoxAndNoDialog) {
    SetThreadStartHook(failEveryStart);
    RunOperation(OP_READ);
    ASSERT_EQ(shownBoxes.size(), 1u);
    EXPECT_EQ(shownBoxes[0].text, LoadString(211));
    EXPECT_EQ(shownBoxes[0].title, LoadString(212));
    EXPECT_EQ(shownBoxes[0].helpId, 123);
    // The thread is started before the progress dialog is opened, so a refused start leaves no
    // dialog to close.
    EXPECT_TRUE(openedDialogs.empty());
}

TEST_F(ReadPassTest, ThreadStartFailureOnAContinuationEndsThePass) {
    // The one start allowed goes to the first block. The continuation needs a second thread with
    // this kind, and its refusal counts as a failed pass: the 15 rows already decoded are dropped
    // and the view is hidden.
    startsAllowed = 1;
    SetThreadStartHook(allowCountedStarts);
    testKind.reads = {{0, 15, 100}, {0, 15, 0}};
    RunOperation(OP_READ);
    ASSERT_EQ(shownBoxes.size(), 1u);
    EXPECT_EQ(shownBoxes[0].helpId, 123);
    ExpectPassEnded();
    EXPECT_FALSE(IsWindowVisible(recordView));
    EXPECT_EQ(ViewStore()->Count(), 0u);
}

// A kind that builds its records on the reader thread keeps one reader for
// the pass, which reads each block while the window thread shows the one before.
class ReadAheadTest : public ReadPassTest {
protected:
    // Only the kind differs. The checks and the TearDown are those of the base fixture.
    void SetUp() override { CreateTestViewer(&kTestBuiltKind); }
};

TEST_F(ReadAheadTest, APassIsOneReaderThread) {
    for (int i = 0; i < 6; ++i) testKind.reads.push_back({0, 15, 100});
    testKind.reads.push_back({0, 5, 0});
    startsAllowed = 1;  // a second thread start would show the 211 box
    SetThreadStartHook(allowCountedStarts);
    RunOperation(OP_READ);
    EXPECT_TRUE(shownBoxes.empty());
    EXPECT_EQ(testKind.servers.size(), 1u);
    EXPECT_EQ(testKind.readsDone, 7u);
    ExpectPassEnded();
    // Six blocks of 15 and one of 5 make 95 entries, read in seven reads by the single thread.
    ExpectViewShowsSorted(Descending(95));
    EXPECT_EQ(readState.progressCount, 95u);
}

TEST_F(ReadAheadTest, BlocksReadAheadEndAsBlocksReadOneByOne) {
    // The same scripts with the decoder on the window thread and one reader
    // thread per block: the same rows, boxes and end of the pass.
    struct Case {
        const char* name;
        std::vector<ScriptedRead> reads;
        uint16_t decodeResult;
    };
    const std::vector<Case> cases = {
        {"damaged block after sound ones", {{0, 15, 100}, {0, 15, 100}, {2379, 10, 100}}, 0},
        {"read failure after sound ones", {{0, 15, 100}, {0, 15, 100}, {53, 0, 0}}, 0},
        {"nothing more after a full block", {{0, 15, 100}, {0, 0, 0}}, 0},
        {"decoder failure", {{0, 15, 100}, {0, 15, 100}, {0, 5, 0}}, 8},
    };
    // Each script runs twice, at index 0 with the decoder on the window thread and at index 1 with
    // the records built on the reader thread. The runs are compared with each other, not with
    // fixed values, so a change to both kinds passes here.
    for (const Case& c : cases) {
        std::vector<uint32_t> values[2];
        std::vector<std::string> boxes[2];
        bool visible[2] = {};
        for (int built = 0; built < 2; ++built) {
            // SetUp has already created a viewer, and each round needs a fresh one with its own
            // kind and script. The viewer of the last round is left to TearDown.
            DestroyTestViewer();
            CreateTestViewer(built ? &kTestBuiltKind : &kTestAuditKind);
            testKind.reads = c.reads;
            testKind.decodeResult = c.decodeResult;
            RunOperation(OP_READ);
            ExpectPassEnded();
            values[built] = ViewValues();
            for (const MessageBoxRecord& box : shownBoxes) boxes[built].push_back(box.text);
            visible[built] = IsWindowVisible(recordView);
        }
        EXPECT_EQ(values[0], values[1]) << c.name;
        EXPECT_EQ(boxes[0], boxes[1]) << c.name;
        EXPECT_EQ(visible[0], visible[1]) << c.name;
    }
}

TEST_F(ReadAheadTest, AReaderLetGoEndsAfterTheBlockItReadAhead) {
    // As when the window closes during a pass: the window thread does not take
    // the block the reader posted and lets the reader go.
    holdReadMessages = true;
    testKind.reads = {{0, 15, 100}, {0, 15, 100}, {0, 5, 0}};
    ++progressDialogsSeen;  // the test reader waits for the progress dialog of a pass
    // The reader is started directly, without RunOperation, because that would wait for a pass
    // that does not end here.
    ReaderStartBlock block;
    block.operation = OP_READ;
    ASSERT_TRUE(StartReader(block));
    // Waits for the first block to be posted, for at least four seconds before giving up. Messages
    // have to be pumped meanwhile, or the posted one would not be counted.
    for (int i = 0; i < 4000 && heldReadMessages == 0; ++i) {
        ProcessPendingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(heldReadMessages, 1);
    StopKeptReader();  // returns when the reader is done with the next block
    // The first block is the one held and the second was read ahead. The third in the script must
    // stay unread.
    EXPECT_EQ(testKind.readsDone, 2u);  // one block ahead, no further
    EXPECT_FALSE(KeptReaderGoesOn());   // no reader is left waiting
    // Allows about 100 ms for a late message to arrive before checking that there was none.
    for (int i = 0; i < 20; ++i) {
        ProcessPendingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(heldReadMessages, 1);  // it posts nothing after it was let go
    EXPECT_EQ(ViewStore()->Count(), 0u);
    // The pass does not reach its normal end, so the pointer saved at its start is put back by
    // hand. The hold flag is global and would stall the passes of later tests.
    SetPointer(readState.savedPointer);
    holdReadMessages = false;
}

TEST_F(ReadPassTest, ReaderAddressesTheLocalStationByTheEmptyName) {
    localComputerName = "\\\\WS1";
    // When the selected server equals the local computer name exactly, the reader is given the
    // empty name. Any other name is passed on as it is.
    selectedServer = "\\\\WS1";
    testKind.reads = {{0, 1, 0}};
    RunOperation(OP_READ);
    selectedServer = "\\\\SRV1";
    testKind.reads.push_back({0, 1, 0});
    RunOperation(OP_READ);
    selectedServer = "\\\\ws1";  // other letter case: another name
    testKind.reads.push_back({0, 1, 0});
    RunOperation(OP_READ);
    EXPECT_EQ(testKind.servers, (std::vector<std::string>{"", "\\\\SRV1", "\\\\ws1"}));
    // Both names are globals, so they are emptied for the tests that follow.
    localComputerName.clear();
    selectedServer.clear();
}

std::vector<std::string> sortWaitSeen;
// Serves as the sort order and as a probe: its first call notes the status of the modal dialog,
// which shows what was on screen while sorting ran. The cast relies on the header being at the
// start of the test kind's record. The values are compared and not subtracted, because a
// difference of two 32-bit values need not fit an int.
int SmallestFirst(const RecordHeader* a, const RecordHeader* b, void*) {
    if (sortWaitSeen.empty()) sortWaitSeen.push_back(ModalStatus());
    const uint32_t x = reinterpret_cast<const TestRecord*>(a)->value;
    const uint32_t y = reinterpret_cast<const TestRecord*>(b)->value;
    return x < y ? -1 : (x > y ? 1 : 0);
}

TEST_F(ReadPassTest, SortWaitDialogSortsAndClosesItself) {
    testKind.reads = {{0, 5, 0}};
    RunOperation(OP_READ);
    // The list is emptied so that the next comparison records the dialog. At least two rows are
    // needed for a comparison to take place, and here there are five.
    sortWaitSeen.clear();
    // Value 5 is selected in the first row and moves to the last when the order is reversed. The
    // same pointer afterwards shows that the selection went with the record and not with the
    // position.
    RecordHeader* selected = ViewStore()->FirstWithEmphasis(EMPHASIS_SELECTED);
    currentComparator = SmallestFirst;
    RunSortWaitDialog(mainWindow);
    Settle();
    EXPECT_EQ(ViewValues(), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(ViewStore()->FirstWithEmphasis(EMPHASIS_SELECTED), selected);  // selection unchanged
    // The sort ran while the dialog was up, and the dialog closed by itself.
    EXPECT_EQ(sortWaitSeen, std::vector<std::string>{"Datei wird gelesen|Protokoll wird sortiert."});
    EXPECT_EQ(CurrentModalDialog(), nullptr);
    EXPECT_EQ(CurrentPointer(), POINTER_ARROW);
}

TEST_F(ReadPassTest, ResetViewEmptiesAndStartsTheOperation) {
    testKind.reads = {{0, 7, 0}, {0, 3, 0}};
    RunOperation(OP_READ);
    PostMsg(mainWindow, UM_RESETVIEW, OP_READ);
    Settle();
    // The kind's numbering goes on across passes: the first used 1 to 7, so the three new entries
    // are 8 to 10 and none of the old rows remain.
    EXPECT_EQ(ViewValues(), (std::vector<uint32_t>{10, 9, 8}));
    // Operation 0 only empties the view. The unchanged count of two reads shows that no reader was
    // started.
    PostMsg(mainWindow, UM_RESETVIEW, 0);
    Settle();
    EXPECT_EQ(ViewStore()->Count(), 0u);
    EXPECT_EQ(testKind.readsDone, 2u);
}

}  // namespace

// The reader operation rules shared by both kinds, without any window.
namespace {

// For each case, `read` is what the log call reports, while `result` and `logEmpty` are what the
// reader operation must make of it.
struct RuleCase {
    const char* what;
    uint16_t operation;
    ScriptedRead read;
    uint16_t result;
    bool logEmpty;
};

ScriptedRead currentRead;
// Takes the place of the log read call. Each entry is 8 bytes of 0xAB, so data can be told from
// zeroed buffer: 3 entries fill 24 bytes. The amount is capped at the size requested, which must
// be 32668 for first reads and continuations alike.
uint16_t RuleRead(const char*, LogReadHandle& handle, uint32_t, uint32_t, void* buffer, uint32_t size,
                  uint32_t& bytesRead, uint32_t& bytesAvailable) {
    EXPECT_EQ(size, 32668u);
    bytesRead = std::min<uint32_t>(currentRead.entries * 8, size);
    std::memset(buffer, 0xAB, bytesRead);
    bytesAvailable = currentRead.available;
    return currentRead.result;
}
uint16_t RuleClear(const char*, const char* backup) {
    EXPECT_EQ(backup, nullptr);
    return currentRead.result;
}

TEST(ReaderRulesTest, ResultsAndEmptyFlag) {
    // A first read without entries is 2379 only if bytes are waiting, otherwise the log is empty.
    // A continuation without entries is 2379 whatever the call returned, while 2378 with entries
    // counts as success. A clear marks the log as empty even when refused. An unknown operation
    // returns 0 although the scripted call would give 5, so neither call is consulted.
    const RuleCase cases[] = {
        {"first read with entries", OP_READ, {0, 10, 0}, 0, false},
        {"first read of an empty log", OP_READ, {0, 0, 0}, 0, true},
        {"empty log reported as 2379", OP_READ, {2379, 0, 0}, 2379, true},
        {"first read of nothing while bytes wait", OP_READ, {0, 0, 80}, 2379, false},
        {"first read refused", OP_READ, {5, 0, 0}, 5, false},
        {"continuation of nothing", OP_READNEXT, {0, 0, 0}, 2379, false},
        {"continuation of nothing with an error", OP_READNEXT, {5, 0, 0}, 2379, false},
        {"continuation after the log changed", OP_READNEXT, {2378, 4, 0}, 0, false},
        {"continuation failing with data", OP_READNEXT, {53, 4, 0}, 53, false},
        {"clear", OP_CLEAR, {0, 0, 0}, 0, true},
        {"clear refused", OP_CLEAR, {5, 0, 0}, 5, true},
        {"unknown operation", 4098, {5, 0, 0}, 0, false},
    };
    for (const RuleCase& c : cases) {
        readState = ReadState{};
        if (c.operation == OP_READNEXT) {
            // A continuation works on the buffer of the block before it, so one is provided.
            // firstBlock is set to true so that its being switched off can be seen.
            readState.readBuffer = static_cast<uint8_t*>(std::calloc(kReadBufferSize, 1));
            readState.firstBlock = true;
        }
        currentRead = c.read;
        uint32_t available = 99;
        const uint16_t result = PerformLogOperation(c.operation, "", RuleRead, RuleClear, available);
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(readState.logEmpty, c.logEmpty) << c.what;
        if (c.operation == OP_READNEXT) {
            EXPECT_FALSE(readState.firstBlock) << c.what;
        }
        // Must come before the next round overwrites readState, or the pointer to the buffer would
        // be lost.
        ReleaseReadBuffer();
    }
}

TEST(ReaderRulesTest, FirstReadResetsTheStateAndZeroesAfterTheData) {
    readState = ReadState{};
    // These leftovers of an earlier pass must all be replaced by the first read. A continuation
    // that started from them would use a stale position and a wrong count.
    readState.readHandle = LogReadHandle{{1, 2, 3, 4}};
    readState.entryCount = 77;
    readState.progressCount = 70000;
    currentRead = {0, 3, 0};
    uint32_t available = 0;
    ASSERT_EQ(PerformLogOperation(OP_READ, "", RuleRead, RuleClear, available), 0);
    EXPECT_TRUE(readState.firstBlock);
    EXPECT_EQ(readState.readHandle.words[2], 0xFFFFFFFFu);
    EXPECT_EQ(readState.readHandle.words[0], 0u);
    EXPECT_EQ(readState.entryCount, 0u);
    EXPECT_EQ(readState.progressCount, 0u);
    ASSERT_NE(readState.readBuffer, nullptr);
    // Three entries are 24 bytes, so index 23 is the last byte of data and everything from 24 on
    // must be zero.
    EXPECT_EQ(readState.readBuffer[23], 0xAB);
    for (size_t i = 24; i < kReadBufferSize; ++i) ASSERT_EQ(readState.readBuffer[i], 0) << i;

    // A continuation reuses the buffer and zeroes what the earlier block left.
    std::memset(readState.readBuffer, 0xCD, kRequestSize);
    currentRead = {0, 1, 0};
    ASSERT_EQ(PerformLogOperation(OP_READNEXT, "", RuleRead, RuleClear, available), 0);
    EXPECT_EQ(readState.readBuffer[7], 0xAB);
    // One entry is 8 bytes. The 0xCD pattern must be gone from the rest of the requested range, or
    // remains of the earlier block could be decoded as entries.
    for (size_t i = 8; i < kRequestSize; ++i) ASSERT_EQ(readState.readBuffer[i], 0) << i;
    ReleaseReadBuffer();
}

}  // namespace
