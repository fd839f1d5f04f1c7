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

enum : int32_t { LOGKIND_ERROR = 1, LOGKIND_AUDIT = 2 };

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

constexpr size_t kReadBufferSize = 32768;
constexpr uint16_t kRequestSize = 32668;
constexpr size_t kTextBufferSize = 1024;

// The read state of a pass. The reader thread writes it; the window thread
// reads it only while handling the thread's last message (UM_READMORE or
// UM_READDONE), so the order of those messages keeps the two apart.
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
};

// Start block of one reader thread, on the starting window thread's stack;
// valid only until `startEvent` is posted.
struct ReaderStartBlock {
    EventSem* startEvent = nullptr;
    uint16_t operation = 0;
};

// The routines and constants of the program's log kind (set by apps/).
struct LogKindRoutines {
    int32_t logKind = 0;
    uint8_t defaultSortMode = 0;
    RecordComparator (*comparatorForSortMode)(uint8_t sortMode) = nullptr;  // unknown -> default
    ThreadEntry readThread = nullptr;     // AuditReadThread / ErrorReadThread
    uint16_t (*decodeBlock)() = nullptr;  // decodes readState.readBuffer into the view
    uint16_t (*setColumns)(bool hasEntries) = nullptr;
    uint16_t (*writeListing)(const char* fileName) = nullptr;
    WindowProc detailsProc = nullptr;
    uint16_t detailsDialogId = 0;
    WindowProc sortProc = nullptr;
    uint16_t sortDialogId = 0;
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
    bool requesterWaitLoop = false;     // trailview only
};

extern int32_t LogKind;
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
// View settings applied to the record view when a pass ends. The kind's column
// set-up marks the last column of the left pane (splitLastColumn) in the
// normal form; ShowEmptyLog clears it.
extern RecordViewSettings viewSettings;
constexpr int32_t kSplitBarPosition = 200;

// The record store behind `recordView` (null before the view exists), or the
// detached store that tests, benchmarks and fuzz targets set to run decoders,
// comparators and listing writers without any window.
RecordStore* ViewStore();
extern RecordStore* detachedStore;
