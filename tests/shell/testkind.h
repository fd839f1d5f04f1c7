// A log kind for the tests of the viewer shell: a read thread whose network
// reads follow a script and produce blocks of 8-byte entries, a decoder that
// turns them into records, columns, and a comparator (largest value first).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/recordstore.h"
#include "shell/state.h"

struct TestRecord {
    RecordHeader header;
    uint32_t value;
    TextField text;
};

// One scripted read: result, entries delivered, bytes still available after it.
struct ScriptedRead {
    uint16_t result = 0;
    uint32_t entries = 0;
    uint32_t available = 0;
};

struct TestKindState {
    std::vector<ScriptedRead> reads;  // consumed in order by the reader threads
    size_t readsDone = 0;
    int clears = 0;
    uint16_t clearResult = 0;
    uint16_t decodeResult = 0;         // returned by the decoder after it made its records
    uint16_t setColumnsResult = 0;     // 8: the set-up fails to allocate
    uint32_t nextValue = 1;            // value of the next entry a read delivers
    std::vector<std::string> events;   // decoder, status texts and sort, in order
    std::vector<std::string> servers;  // target names the reader threads used
    MsgParam detailsParam = 0;         // creation parameter the details dialog got
};
extern TestKindState testKind;

void ResetTestKind();
// Status line of the open progress dialog, or "(none)".
std::string ProgressStatus();
// Title and status line of the innermost modal dialog, or "(none)".
std::string ModalStatus();

// trailview-like and faultview-like routines over the test kind.
extern const LogKindRoutines kTestAuditKind;
extern const LogKindRoutines kTestErrorKind;
// trailview-like, with the records built on the reader thread (no events logged).
extern const LogKindRoutines kTestBuiltKind;
// While set, the main window takes UM_READMORE and UM_READDONE as counted
// here and does nothing with them.
extern bool holdReadMessages;
extern std::atomic<int> heldReadMessages;

// Creates the frame and main window of the viewer with `kind` (hooks, globals,
// the record view); the main window's close is recorded, not acted on.
void CreateTestViewer(const LogKindRoutines* kind);
void DestroyTestViewer();
extern int closeMessages;

// Lets the queued messages run.
void Settle();
// Sends UM_READLOG with `operation` and lets the queued messages run.
void RunOperation(uint16_t operation);
// Values of the records in the view's order.
std::vector<uint32_t> ViewValues();
