// Background reading, the reader thread's half: the steps every reader
// thread shares and the log operation rules of both kinds.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/base/base.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "shell/station.h"

namespace {
// Zeroes `buffer` from the end of the bytes read up to the request size.
void ZeroAfter(uint8_t* buffer, uint32_t bytesRead) {
    const size_t end = std::min<size_t>(readState.requestSize, kReadBufferSize);
    const size_t start = std::min<size_t>(bytesRead, end);
    std::memset(buffer + start, 0, end - start);
}

// The target and read call of the pass this thread reads, for the blocks it
// reads on its own (see EndReaderThread).
struct PassTarget {
    std::string server;
    LogReadFn read = nullptr;
};
thread_local PassTarget passTarget;

// A reader thread kept after a sound block: it has posted UM_READMORE and
// reads and builds the next block at once, then waits for the window
// thread's order. `ahead` is posted when it is done with the next block
// (nothing of the pass is touched after that but its own buffer), `order`
// by the window thread, with `goOn` set before. The reader closes both.
struct KeptReader {
    EventSem* ahead = nullptr;
    EventSem* order = nullptr;
    bool goOn = false;
};
// Set by the reader before its UM_READMORE; taken by whoever gives the order.
std::atomic<KeptReader*> keptReader{nullptr};

// The next block of the pass into `buffer`: the OP_READNEXT rules.
uint16_t ReadNextBlock(const char* target, LogReadFn read, uint8_t* buffer, uint32_t& bytesRead,
                       uint32_t& bytesAvailable) {
    bytesRead = 0;
    bytesAvailable = 0;
    if (!buffer) return ResultCode::NotEnoughMemory;
    uint16_t result = read(target, readState.readHandle, 0, 0, buffer, readState.requestSize, bytesRead,
                           bytesAvailable);
    bytesRead = std::min<uint32_t>(bytesRead, readState.requestSize);
    if (bytesRead == 0) result = ResultCode::LogDamaged;
    if (result == ResultCode::LogChanged) result = 0;
    ZeroAfter(buffer, bytesRead);
    return result;
}

// Whether the block just read is decoded into records here (a read that
// brought entries: sound, or damaged after them).
bool BuildsRecords(uint16_t operation, uint16_t result) {
    return (operation == OP_READ || operation == OP_READNEXT) &&
           (result == 0 || result == ResultCode::LogDamaged) && !readState.logEmpty && kindRoutines &&
           kindRoutines->buildBlock;
}

// The block read ahead by a kept reader, not yet shown to the window thread.
struct AheadBlock {
    uint8_t* buffer = nullptr;
    uint32_t bytesRead = 0;
    uint32_t bytesAvailable = 0;
    uint16_t result = 0;
    BuiltBlock built;
    bool builtReady = false;
};

void ReadAhead(AheadBlock& next) {
    if (!next.buffer) next.buffer = static_cast<uint8_t*>(std::calloc(kReadBufferSize, 1));
    next.result = ReadNextBlock(passTarget.server.c_str(), passTarget.read, next.buffer, next.bytesRead,
                                next.bytesAvailable);
    next.builtReady = false;
    if (!BuildsRecords(OP_READNEXT, next.result)) return;
    next.built = BuiltBlock{};
    next.built.decoded.result = ResultCode::NotEnoughMemory;
    if (readState.store) {
        LogBlock block;
        block.bytes = next.buffer;
        block.size = std::min<uint32_t>(next.bytesRead, kReadBufferSize);
        next.built = kindRoutines->buildBlock(*readState.store, block);
    }
    next.builtReady = true;
}

// The order a kept reader waits for; hands its read-ahead block over when it goes on.
bool WaitForOrder(KeptReader& kept, AheadBlock& next) {
    PostEventSem(kept.ahead);
    WaitEventSem(kept.order);
    const bool goOn = kept.goOn;
    CloseEventSem(kept.ahead);
    CloseEventSem(kept.order);
    if (!goOn) return false;
    std::swap(readState.readBuffer, next.buffer);
    readState.bytesRead = next.bytesRead;
    readState.firstBlock = false;
    readState.built = next.built;
    readState.builtReady = next.builtReady;
    return true;
}

KeptReader* TakeKeptReader() { return keptReader.exchange(nullptr, std::memory_order_acq_rel); }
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
    readState.builtReady = false;
    if (BuildsRecords(operation, result)) BuildReadBuffer(kindRoutines->buildBlock);
    AheadBlock next;
    while (bytesAvailable != 0 && result == 0) {
        // The pass goes on; the wait pointer stays up. After a block the
        // window thread takes as built, this thread stays for the next one and
        // reads it while the window thread shows this one.
        const bool keep = readState.builtReady && readState.built.decoded.result == 0 && passTarget.read;
        KeptReader kept;
        if (keep) {
            kept.ahead = CreateEventSem();
            kept.order = CreateEventSem();
            if (!kept.ahead || !kept.order) {
                CloseEventSem(kept.ahead);
                CloseEventSem(kept.order);
                kept = KeptReader{};
            }
        }
        if (!kept.order) {
            std::free(next.buffer);
            PostMsg(mainWindow, UM_READMORE);
            return;
        }
        keptReader.store(&kept, std::memory_order_release);
        PostMsg(mainWindow, UM_READMORE);
        ReadAhead(next);
        if (!WaitForOrder(kept, next)) {
            std::free(next.buffer);
            return;
        }
        operation = OP_READNEXT;
        result = next.result;
        bytesAvailable = next.bytesAvailable;
    }
    std::free(next.buffer);
    // The pointer is put back before the last post: after it the window
    // thread may already start the next pass.
    SetPointer(readState.savedPointer);
    PostMsg(mainWindow, UM_READDONE, PackReadDone(ReadDone{operation, result}));
}

bool KeptReaderGoesOn() {
    KeptReader* kept = TakeKeptReader();
    if (!kept) return false;
    kept->goOn = true;
    PostEventSem(kept->order);
    return true;
}

void StopKeptReader() {
    KeptReader* kept = TakeKeptReader();
    if (!kept) return;
    WaitEventSem(kept->ahead);
    kept->goOn = false;
    PostEventSem(kept->order);
}

uint16_t PerformLogOperation(uint16_t operation, const std::string& server, LogReadFn read, LogClearFn clear,
                             uint32_t& bytesAvailable) {
    const char* target = server.c_str();
    passTarget = PassTarget{server, operation == OP_CLEAR ? nullptr : read};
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
                ZeroAfter(readState.readBuffer, bytesRead);
            }
            return result;
        case OP_READNEXT:
            readState.firstBlock = false;
            result = ReadNextBlock(target, read, readState.readBuffer, bytesRead, bytesAvailable);
            readState.bytesRead = bytesRead;
            return result;
        default:
            return 0;
    }
}
