/*
 * Runs the viewer shell on scripted log reads and records what the shell does with them. A reader
 * thread takes its results from testKind.reads, and the entries become records either in the
 * decoder on the window thread or, for the built kind, in a build step that leaves inserting them
 * to its caller. Script, counters and logged events are globals shared by these routines, so they
 * must be reset before a viewer is made; CreateTestViewer does this before it creates the frame.
 * DestroyTestViewer undoes the hooks and window handles.
 */
#include "tests/shell/testkind.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <thread>

#include "apps/kinds.h"
#include "resources/ids.h"
#include "resources/resources.h"
#include "server/server.h"
#include "shell/shell.h"
#include "tests/shell/fixture.h"
#include "viewer/viewer.h"

TestKindState testKind;
int closeMessages = 0;
bool holdReadMessages = false;
std::atomic<int> heldReadMessages{0};
std::atomic<int> passesStarted{0};

namespace {
// Byte 0 of an entry holds this size, bytes 1 to 3 are zero, and bytes 4 to 7 hold the value.
constexpr uint32_t kEntrySize = 8;

void Log(const std::string& event) { testKind.events.push_back(event); }

// The position in the log is testKind.readsDone; handle and offset play no part. Once the script
// is used up, a read succeeds with no bytes and nothing available, which lets a pass end.
uint16_t ScriptedReadFn(const char* target, LogReadHandle& handle, uint32_t offset, uint32_t flags,
                        void* buffer, uint32_t size, uint32_t& bytesRead, uint32_t& bytesAvailable) {
    // A read over the network takes a while.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    bytesRead = 0;
    bytesAvailable = 0;
    if (testKind.readsDone >= testKind.reads.size()) return 0;
    const ScriptedRead read = testKind.reads[testKind.readsDone++];
    auto* bytes = static_cast<uint8_t*>(buffer);
    // Delivers whole entries that fit: a 20-byte buffer takes two, since a third would need 24.
    // Entries cut off here are not carried over to the next read.
    for (uint32_t i = 0; i < read.entries && (i + 1) * kEntrySize <= size; ++i) {
        uint8_t* entry = bytes + i * kEntrySize;
        entry[0] = kEntrySize;
        entry[1] = entry[2] = entry[3] = 0;
        // The numbering runs on across reads, so reads of 3 and 2 entries give 1 to 3 and then 4
        // and 5.
        const uint32_t value = testKind.nextValue++;
        std::memcpy(entry + 4, &value, 4);
        bytesRead += kEntrySize;
    }
    // Taken from the script as it stands, not worked out from the reads still to come.
    bytesAvailable = read.available;
    return read.result;
}

uint16_t ScriptedClearFn(const char* target, const char* backupFile) {
    ++testKind.clears;
    return testKind.clearResult;
}

void TestReadThread(void* startBlock) {
    std::string server;
    const uint16_t operation = BeginReaderThread(startBlock, server);
    testKind.servers.push_back(server);
    if (operation != OP_READNEXT) {
        // The operation goes on once the test has seen the progress dialog of
        // the pass open (at most two seconds).
        const int dialog = ++passesStarted;
        // The third such pass waits until three dialogs have been seen. When the time runs out the
        // operation goes on regardless, so a pass without a dialog is slow but does not hang.
        for (int i = 0; i < 400 && progressDialogsSeen.load() < dialog; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    uint32_t available = 0;
    const uint16_t result =
        PerformLogOperation(operation, server, ScriptedReadFn, ScriptedClearFn, available);
    EndReaderThread(operation, result, available);
}

// Hands the first record made by TestSetColumns to TestDecodeBlock; cleared first, so a failed
// set-up leaves no old pointer.
RecordHeader* currentRecord = nullptr;

uint16_t TestSetColumns(RecordStore& store, uint32_t count, bool hasEntries) {
    currentRecord = nullptr;
    // A scripted failure returns before the store is touched.
    if (testKind.setColumnsResult != 0) return testKind.setColumnsResult;
    RecordHeader* first = store.Allocate(sizeof(TestRecord), count);
    if (!first) return ResultCode::NotEnoughMemory;
    store.Insert(first, count);
    currentRecord = first;
    std::vector<ColumnInfo> columns(2);
    columns[0].title = "Wert";
    columns[0].fieldOffset = offsetof(TestRecord, text);
    columns[1].title = "Text";
    columns[1].fieldOffset = offsetof(TestRecord, text);
    store.SetColumns(columns);
    return 0;
}

BlockDecoded TestDecodeBlock(RecordStore& store, const LogBlock& block) {
    Log("decode:" + ProgressStatus());
    uint32_t count = 0;
    // Counts up to the first entry whose size byte is zero, or until fewer than 8 bytes are left.
    for (size_t offset = 0; offset + kEntrySize <= block.size && block.bytes[offset] != 0;
         offset += kEntrySize)
        ++count;
    RecordHeader* record = nullptr;
    if (block.first) {
        // The first block gets its records and the columns together. Whatever code the set-up
        // gives, a failure is reported as NotEnoughMemory.
        if (TestSetColumns(store, count, true) != 0) return BlockDecoded{ResultCode::NotEnoughMemory, count};
        record = currentRecord;
    } else if (count > 0) {
        record = store.Allocate(sizeof(TestRecord), count);
        if (!record) return BlockDecoded{ResultCode::NotEnoughMemory, count};
        store.Insert(record, count);
    }
    for (uint32_t i = 0; i < count && record; ++i) {
        // One allocation holds all records of the block side by side, so they are reached by
        // index.
        auto* test = reinterpret_cast<TestRecord*>(record) + i;
        std::memcpy(&test->value, block.bytes + i * kEntrySize + 4, 4);
        test->text = store.CopyText(std::to_string(test->value));
        block.progress(false);
        // Logs at multiples of ten to keep the event list short; the final count is logged after
        // the loop.
        if (readState.progressCount % 10 == 0 && progressDialog) Log("count:" + ProgressStatus());
    }
    block.progress(true);
    if (progressDialog) Log("count:" + ProgressStatus());
    return BlockDecoded{testKind.decodeResult, count};
}

// The test decoder's records, built without touching what the window thread uses.
BuiltBlock TestBuildBlock(RecordStore& store, const LogBlock& block) {
    BuiltBlock built;
    built.first = block.first;
    uint32_t count = 0;
    for (size_t offset = 0; offset + kEntrySize <= block.size && block.bytes[offset] != 0;
         offset += kEntrySize)
        ++count;
    built.decoded = BlockDecoded{testKind.decodeResult, count};
    // The records are allocated but not inserted, and no columns are set here.
    built.records = count > 0 ? store.Allocate(sizeof(TestRecord), count) : nullptr;
    if (count > 0 && !built.records) {
        built.decoded.result = ResultCode::NotEnoughMemory;
        return built;
    }
    // Also set for a block without entries, where records is null: that is a success, unlike a
    // failed allocation, which returned above.
    built.allocated = true;
    built.recordCount = count;
    for (uint32_t i = 0; i < count; ++i) {
        auto* test = reinterpret_cast<TestRecord*>(built.records) + i;
        std::memcpy(&test->value, block.bytes + i * kEntrySize + 4, 4);
        test->text = store.CopyText(std::to_string(test->value));
    }
    built.entriesStarted = count;
    built.complete = true;
    return built;
}

// The columns in front of records that are already there (the built first block).
uint16_t TestBuiltSetColumns(RecordStore& store, uint32_t count, bool hasEntries) {
    // A count of 0 with hasEntries set means the records exist already, so columns alone are set
    // and setColumnsResult has no effect. Other cases allocate as usual.
    if (count > 0 || !hasEntries) return TestSetColumns(store, count, hasEntries);
    std::vector<ColumnInfo> columns(2);
    columns[0].title = "Wert";
    columns[1].title = "Text";
    columns[0].fieldOffset = columns[1].fieldOffset = offsetof(TestRecord, text);
    store.SetColumns(columns);
    return 0;
}

// Limits the log to the first comparison after ResetTestKind; later sorts add no event.
bool sortLogged = false;
int LargestFirst(const RecordHeader* a, const RecordHeader* b, void*) {
    if (!sortLogged) {
        sortLogged = true;
        Log("sort:" + ProgressStatus());
    }
    const uint32_t x = reinterpret_cast<const TestRecord*>(a)->value;
    const uint32_t y = reinterpret_cast<const TestRecord*>(b)->value;
    // Negative puts a first, so 7 comes before 3. Comparing avoids the wrap-around of an unsigned
    // subtraction.
    return x > y ? -1 : (x < y ? 1 : 0);
}

RecordComparator ComparatorFor(uint8_t) { return LargestFirst; }

MsgResult TestDetailsProc(WinHandle dialog, uint32_t msg, MsgParam p1, MsgParam p2) {
    if (msg == MSG_INITDIALOG) testKind.detailsParam = p2;
    return DefaultDialogProc(dialog, msg, p1, p2);
}

MsgResult TestSortProc(WinHandle dialog, uint32_t msg, MsgParam p1, MsgParam p2) {
    return DefaultDialogProc(dialog, msg, p1, p2);
}

uint16_t TestListing(RecordStore*, const char*) { return 0; }

MsgResult TestClientProc(WinHandle window, uint32_t msg, MsgParam p1, MsgParam p2) {
    // Swallowing the close keeps the main window open for the test to go on with.
    if (msg == MSG_CLOSE) {
        ++closeMessages;
        return 0;
    }
    if (holdReadMessages && (msg == UM_READMORE || msg == UM_READDONE)) {
        ++heldReadMessages;
        return 1;
    }
    return CLIENTWNDPROC(window, msg, p1, p2);
}
}  // namespace

namespace {
// The program's own table with the test routines in place of the log kind's.
LogKindRoutines WithTestRoutines(LogKindRoutines kind) {
    // kind is a copy, so the program's table stays unchanged. Fields not set here, such as
    // titlePatternId and defaultSortMode, keep the program's values.
    kind.comparatorForSortMode = ComparatorFor;
    kind.readThread = TestReadThread;
    kind.decodeBlock = TestDecodeBlock;
    kind.buildBlock = nullptr;  // the test decoder runs on the window thread
    kind.setColumns = TestSetColumns;
    kind.splitLastColumn = 0;
    kind.writeListing = TestListing;
    kind.detailsProc = TestDetailsProc;
    kind.sortProc = TestSortProc;
    return kind;
}
}  // namespace

const LogKindRoutines kTestAuditKind = WithTestRoutines(kTrailviewKind);
const LogKindRoutines kTestErrorKind = WithTestRoutines(kFaultviewKind);
const LogKindRoutines kTestBuiltKind = [] {
    LogKindRoutines kind = WithTestRoutines(kTrailviewKind);
    kind.buildBlock = TestBuildBlock;
    kind.setColumns = TestBuiltSetColumns;
    return kind;
}();

// Leaves closeMessages, holdReadMessages and heldReadMessages alone; CreateTestViewer resets those
// itself.
void ResetTestKind() {
    testKind = TestKindState{};
    passesStarted = 0;
    sortLogged = false;
    currentRecord = nullptr;
}

std::string ModalStatus() {
    WinHandle dialog = CurrentModalDialog();
    if (!dialog) return "(none)";
    return WindowText(dialog) + "|" + ControlText(dialog, ProgressControl::StatusLine);
}

std::string ProgressStatus() {
    if (!progressDialog) return "(none)";
    return ControlText(progressDialog, ProgressControl::StatusLine);
}

void CreateTestViewer(const LogKindRoutines* kind) {
    EnsureWindowSystem();
    InstallRecordingHooks();
    ResetTestKind();
    closeMessages = 0;
    holdReadMessages = false;
    heldReadMessages = 0;
    kindRoutines = kind;
    // The sort mode and its comparator are set from the kind before the frame and view exist.
    sortMode = kind->defaultSortMode;
    currentComparator = kind->comparatorForSortMode(sortMode);
    readState = ReadState{};
    titlePattern = LoadString(kind->titlePatternId);
    // A failed ASSERT leaves this function but not the calling test, which runs on with the
    // failure recorded.
    ASSERT_TRUE(CreateViewerFrame(TestClientProc, "test"));
    SetWindowRect(frameWindow, WinRect{100, 100, 700, 500});
    ShowWindow(frameWindow, true);
    SendMsg(mainWindow, UM_CREATEVIEW);
    ASSERT_NE(recordView, nullptr);
    ProcessPendingMessages();
}

void DestroyTestViewer() {
    // Queued messages run while their windows still exist; the handles are nulled after the frame
    // is destroyed.
    Settle();
    EndHelp();
    if (frameWindow) DestroyWindow(frameWindow);
    frameWindow = mainWindow = recordView = menuBar = progressDialog = nullptr;
    ReleaseReadBuffer();
    SetThreadStartHook(nullptr);
    RemoveRecordingHooks();
}

void Settle() {
    // Handling one message can queue another, hence several rounds.
    for (int i = 0; i < 5; ++i) ProcessPendingMessages();
}

void RunOperation(uint16_t operation) {
    SendMsg(mainWindow, UM_READLOG, operation);
    Settle();
}

std::vector<uint32_t> ViewValues() {
    std::vector<uint32_t> values;
    RecordStore* store = ViewStore();
    // Follows the store's links rather than memory order, so sorted values 1 to 3 come out as 3,
    // 2, 1. The record view must exist.
    for (RecordHeader* record = store->First(); record; record = store->Next(record))
        values.push_back(reinterpret_cast<TestRecord*>(record)->value);
    return values;
}
