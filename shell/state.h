// Process-wide state of the viewer shell: the log kind, the read state of the
// current pass, the shared text buffer, the sort mode, the window handles, and
// the routines of the program's log kind.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/base/base.h"
#include "platform/window/recordstore.h"
#include "platform/window/recordview.h"
#include "platform/window/window.h"
#include "services/netapi.h"

// Private window messages and reader operation codes.
enum : uint32_t {
    UM_READLOG = 4101,
    UM_READDONE = 4103,
    UM_CREATEVIEW = 4104,
    UM_APPLYSERVER = 4105,  // server selection dialog only
    UM_RESETVIEW = 4106,
    UM_COPYSELECTION = 4107,  // server selection dialog only
    UM_READMORE = 4108,
    UM_SHOWCOUNT = 4109,
    UM_SHOWREADING = 4110,
    UM_SHOWSORTING = 4111
};
enum : uint16_t { OP_READ = 4097, OP_CLEAR = 4099, OP_READNEXT = 4107 };

// The first parameter of UM_READDONE: the operation and its result.
struct ReadDone {
    uint16_t operation = 0;
    uint16_t result = 0;
};
constexpr MsgParam PackReadDone(ReadDone done) { return MakeParam(done.operation, done.result); }
constexpr ReadDone UnpackReadDone(MsgParam param) { return ReadDone{LowWord(param), HighWord(param)}; }

constexpr size_t kReadBufferSize = 32768;
constexpr uint16_t kRequestSize = 32668;
constexpr size_t kTextBufferSize = 1024;

// Start block of one reader thread, on the starting window thread's stack;
// valid only until `startEvent` is posted.
struct ReaderStartBlock {
    EventSem* startEvent = nullptr;
    uint16_t operation = 0;
};

// One block of log bytes as the reader thread left it, for a block decoder.
struct LogBlock {
    const uint8_t* bytes = nullptr;  // null when the pass has no buffer
    uint32_t size = 0;               // bytes read
    bool first = false;              // the first block of a pass
    // Told after each decoded entry (false) and after the block (true); the
    // shell counts the entries and shows the count. May be null.
    void (*progress)(bool blockDone) = nullptr;
};
// What a block decoder made: 0, 8 when memory runs out, or 2379 when it
// stopped at a damaged entry (the entries before it are in the store); and
// how many whole entries the block holds up to there.
struct BlockDecoded {
    uint16_t result = 0;
    uint32_t entries = 0;
};
using BlockDecoder = BlockDecoded (*)(RecordStore& store, const LogBlock& block);

// The records of one block made without touching what the window thread
// uses: allocated in the store's arena and filled, but not yet in its order,
// and the progress not yet shown. HandOverBlock (shell/records.h) puts them
// into the store as the decoder on the window thread would have.
struct BuiltBlock {
    BlockDecoded decoded;
    RecordHeader* records = nullptr;  // a run from RecordStore::Allocate, `recordCount` long
    uint32_t recordCount = 0;
    bool allocated = false;       // the run was allocated (or there was nothing to allocate)
    bool first = false;           // the first block of a pass: the hand-over defines the columns
    uint32_t entriesStarted = 0;  // entries the decoder began to fill, each counted as progress
    bool complete = false;        // every entry filled: the block's end is counted too
};
// Decodes a block into records without inserting them. It runs on the reader
// thread while the window thread inserts the previous block, so it may use
// the store only to allocate, and the decoder's own state of the pass.
using BlockBuilder = BuiltBlock (*)(RecordStore& store, const LogBlock& block);

// The read state of a pass. The reader thread writes it; the window thread
// reads it only while handling the thread's last message (UM_READMORE or
// UM_READDONE) and before it starts the next reader thread or lets the kept
// one go on (a kept reader reads ahead into a buffer of its own and writes
// here only after that), so the order of those messages keeps the two apart. Only the counts are the window
// thread's own while a pass runs (the reader clears them when it starts one).
struct ReadState {
    uint8_t* readBuffer = nullptr;  // kReadBufferSize bytes, zero-filled, one pass
    uint16_t requestSize = kRequestSize;
    LogReadHandle readHandle = kLogReadStart;
    uint32_t entryCount = 0;     // entries walked since the start of the pass
    uint32_t progressCount = 0;  // entries decoded since the start of the pass (shown in full)
    bool firstBlock = false;
    bool logEmpty = false;
    PointerKind savedPointer = POINTER_ARROW;
    uint32_t bytesRead = 0;  // bytes of readBuffer filled by the last read
    // The store a reader thread builds records for (set before it starts), and
    // the records it built from its block (taken by the window thread).
    RecordStore* store = nullptr;
    BuiltBlock built;
    bool builtReady = false;
};

// The maximum log size a program shows and changes, and its bounds.
struct LogSizeRules {
    uint32_t minimum = 0, maximum = 0;
    uint16_t rangeTextId = 0, rangeHelpId = 0, helpPanel = 0;
    // Reads or writes the size on `target` ("" for this station); a result code.
    uint16_t (*read)(const char* target, uint16_t& size) = nullptr;
    uint16_t (*write)(const char* target, uint16_t size) = nullptr;
};

// The routines and constants of the program's log kind (set by apps/): every
// difference between the two programs is here.
struct LogKindRoutines {
    uint8_t defaultSortMode = 0;
    RecordComparator (*comparatorForSortMode)(uint8_t sortMode) = nullptr;  // unknown -> default
    // Sorts in the order of one of the kind's comparators over one key per
    // record, with the comparator's result; false for any other comparator.
    bool (*sortByKey)(RecordStore& store, RecordComparator comparator) = nullptr;
    ThreadEntry readThread = nullptr;  // AuditReadThread / ErrorReadThread
    BlockDecoder decodeBlock = nullptr;
    // The same decoding in two steps: when given, the reader thread builds the
    // records of its block and the window thread only inserts them, so one
    // block is decoded while the one before goes into the view.
    BlockBuilder buildBlock = nullptr;
    // Allocates and inserts `count` records and defines the columns in front
    // of any existing ones (normal form when `hasEntries`, else the empty form
    // with a blank first record); 0, or 8 when memory runs out.
    uint16_t (*setColumns)(RecordStore& store, uint32_t count, bool hasEntries) = nullptr;
    int32_t splitLastColumn = -1;  // last column of the left pane in the normal form
    // Writes the listing of the records of `store` (null: none) to `fileName`.
    uint16_t (*writeListing)(RecordStore* store, const char* fileName) = nullptr;
    WindowProc detailsProc = nullptr;
    uint16_t detailsDialogId = 0;
    WindowProc sortProc = nullptr;
    uint16_t sortDialogId = 0;
    const LogSizeRules* logSize = nullptr;
    // Per-program constants.
    uint16_t resourceId = 0;            // menu bar, accelerators, icon, frame help id
    uint16_t titlePatternId = 0;        // 351 / 281
    uint16_t plainTitleId = 0;          // 352 / 282
    uint16_t wrongParameterTextId = 0;  // 353 / 283
    uint16_t wrongParameterHelpId = 0;  // 101 / 100
    uint16_t logSizeDialogId = 0;       // 10042 / 10041
    uint16_t aboutDialogId = 0;         // 10091 / 10090
    uint16_t recordViewNameId = 0;      // 254 / 252: table name, then the right pane's
    const char* windowClass = "";       // "cvtrailwin" / "cvfaultwin"
    const char* settingsFileName = "";  // "\\NWSPROG\\CVTRAIL.INI" / "\\NWSPROG\\CVFAULT.INI"
    const char* programName = "";       // "trailview" / "faultview": --help, --version
    const char* usageSubject = "";      // what --help says the program shows (UTF-8)
    bool requesterWaitLoop = false;     // trailview only
    // Only servers keep the log (trailview): the local station must run the
    // server service and the user be its administrator; otherwise a
    // workstation keeps its own log and is always offered (faultview).
    bool serversOnly = false;
    bool waitPointerOverWindow = false;      // the wait pointer shows over the main window during a pass
    bool focusViewAfterServerDialog = false;  // the record view takes the focus after server selection
};

extern const LogKindRoutines* kindRoutines;
extern ReadState readState;
extern std::array<char, kTextBufferSize> textBuffer;
extern uint8_t sortMode;
extern RecordComparator currentComparator;

extern WinHandle frameWindow;
extern WinHandle mainWindow;
extern WinHandle recordView;
extern WinHandle menuBar;
extern WinHandle progressDialog;
extern int32_t lineHeight;
constexpr int32_t kSplitBarPosition = 200;

// The record store behind `recordView` (null before the view exists), or the
// detached store that tests, benchmarks and fuzz targets set to run decoders,
// comparators and listing writers without any window.
RecordStore* ViewStore();
extern RecordStore* detachedStore;
