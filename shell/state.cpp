/*
 * Defines the shell's shared globals and picks the record store to work on; kindRoutines starts
 * null and must be set before anything calls through it.
 */
#include "shell/state.h"

#include "platform/window/recordview.h"

const LogKindRoutines* kindRoutines = nullptr;
ReadState readState;
std::array<char, kTextBufferSize> textBuffer{};
uint8_t sortMode = 0;
RecordComparator currentComparator = nullptr;

WinHandle frameWindow = nullptr;
WinHandle mainWindow = nullptr;
WinHandle recordView = nullptr;
WinHandle menuBar = nullptr;
WinHandle progressDialog = nullptr;
int32_t lineHeight = 0;

RecordStore* detachedStore = nullptr;

RecordStore* ViewStore() {
    // The detached store wins even when a view exists.
    if (detachedStore) return detachedStore;
    return recordView ? RecordViewStore(recordView) : nullptr;
}
