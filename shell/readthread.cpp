// Background reading, the reader thread's half: the steps every reader
// thread shares and the log operation rules of both kinds.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/base/base.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "shell/station.h"

namespace {
// Zeroes the buffer from the end of the bytes read up to the request size.
void ZeroAfter(uint32_t bytesRead) {
    const size_t end = std::min<size_t>(readState.requestSize, kReadBufferSize);
    const size_t start = std::min<size_t>(bytesRead, end);
    std::memset(readState.readBuffer + start, 0, end - start);
}
}  // namespace

void ReleaseReadBuffer() {
    std::free(readState.readBuffer);
    readState.readBuffer = nullptr;
}

uint16_t BeginReaderThread(void* startBlock, std::string& serverName) {
    auto* block = static_cast<ReaderStartBlock*>(startBlock);
    const uint16_t operation = block->operation;
    EventSem* startEvent = block->startEvent;
    if (operation != OP_READNEXT) {
        readState.savedPointer = CurrentPointer();
        SetPointer(POINTER_WAIT);
    }
    // From here on the start block is gone.
    PostEventSem(startEvent);
    serverName = ServiceTargetName();
    return operation;
}

void EndReaderThread(uint16_t operation, uint16_t result, uint32_t bytesAvailable) {
    // The block is decoded here, where the window thread would decode it next
    // (a read that brought entries: sound, or damaged after them).
    const bool readEntries = (operation == OP_READ || operation == OP_READNEXT) &&
                             (result == 0 || result == ResultCode::LogDamaged) && !readState.logEmpty;
    readState.builtReady = false;
    if (readEntries && kindRoutines && kindRoutines->buildBlock) BuildReadBuffer(kindRoutines->buildBlock);
    if (bytesAvailable != 0 && result == 0) {
        // The pass goes on; the wait pointer stays up.
        PostMsg(mainWindow, UM_READMORE);
        return;
    }
    // The pointer is put back before the last post: after it the window
    // thread may already start the next pass.
    SetPointer(readState.savedPointer);
    PostMsg(mainWindow, UM_READDONE, PackReadDone(ReadDone{operation, result}));
}

uint16_t PerformLogOperation(uint16_t operation, const std::string& server, LogReadFn read, LogClearFn clear,
                             uint32_t& bytesAvailable) {
    const char* target = server.c_str();
    bytesAvailable = 0;
    uint32_t bytesRead = 0;
    uint16_t result = 0;
    switch (operation) {
        case OP_CLEAR:
            readState.logEmpty = true;
            return clear(target, nullptr);
        case OP_READ:
            readState.readHandle = kLogReadStart;
            readState.entryCount = 0;
            readState.progressCount = 0;
            readState.firstBlock = true;
            readState.bytesRead = 0;
            std::free(readState.readBuffer);  // a pass that was abandoned
            readState.readBuffer = static_cast<uint8_t*>(std::calloc(kReadBufferSize, 1));
            readState.requestSize = kRequestSize;
            if (!readState.readBuffer) return ResultCode::NotEnoughMemory;
            result = read(target, readState.readHandle, 0, 0, readState.readBuffer, readState.requestSize,
                          bytesRead, bytesAvailable);
            bytesRead = std::min<uint32_t>(bytesRead, readState.requestSize);
            readState.bytesRead = bytesRead;
            if (result == 0 || result == ResultCode::LogDamaged) {
                readState.logEmpty = bytesRead == 0 && bytesAvailable == 0;
                if (bytesRead == 0 && !readState.logEmpty) result = ResultCode::LogDamaged;
                ZeroAfter(bytesRead);
            }
            return result;
        case OP_READNEXT:
            readState.firstBlock = false;
            if (!readState.readBuffer) return ResultCode::NotEnoughMemory;
            result = read(target, readState.readHandle, 0, 0, readState.readBuffer, readState.requestSize,
                          bytesRead, bytesAvailable);
            bytesRead = std::min<uint32_t>(bytesRead, readState.requestSize);
            readState.bytesRead = bytesRead;
            if (bytesRead == 0) result = ResultCode::LogDamaged;
            if (result == ResultCode::LogChanged) result = 0;
            ZeroAfter(bytesRead);
            return result;
        default:
            return 0;
    }
}
