// A block of the pass handed to the kind's decoder, and the count of the
// decoded entries shown in the progress dialog.
#include <algorithm>

#include "shell/records.h"
#include "shell/shell.h"
#include "shell/state.h"

namespace {
// Limits how often the decoder has to send a message to the dialog and wait for it.
constexpr uint32_t kShowCountEvery = 10;
}  // namespace

// The end of a block skips the increment, because && stops at blockDone, and shows the exact
// count. If a pass starts with 23 entries, updates come at 10, 20 and 23.
void ReportDecodeProgress(bool blockDone) {
    if (!blockDone && ++readState.progressCount % kShowCountEvery != 0) return;
    if (progressDialog) SendMsg(progressDialog, UM_SHOWCOUNT);
}

namespace {
// The block only points into the read buffer. Without a buffer its size is 0.
LogBlock ReadBlock() {
    LogBlock block;
    block.bytes = readState.readBuffer;
    block.size = block.bytes ? std::min<uint32_t>(readState.bytesRead, kReadBufferSize) : 0;
    block.first = readState.firstBlock;
    return block;
}
}  // namespace

uint16_t DecodeReadBuffer(BlockDecoder decode) {
    RecordStore* store = ViewStore();
    if (!store) return ResultCode::NotEnoughMemory;
    LogBlock block = ReadBlock();
    block.progress = ReportDecodeProgress;
    const BlockDecoded decoded = decode(*store, block);
    // Entries decoded before an error count too.
    readState.entryCount += decoded.entries;
    return decoded.result;
}

void BuildReadBuffer(BlockBuilder build) {
    readState.built = BuiltBlock{};
    // Preset for a missing store; builtReady is set regardless, so DecodeReadBlock reports this
    // error instead of decoding again.
    readState.built.decoded.result = ResultCode::NotEnoughMemory;
    if (readState.store) readState.built = build(*readState.store, ReadBlock());
    readState.builtReady = true;
}

BuiltBlock TakeBuiltBlock() {
    readState.builtReady = false;
    return readState.built;
}

uint16_t HandOverBuiltBlock(const BuiltBlock& built) {
    RecordStore* store = ViewStore();
    // The block was built for readState.store, so it is refused if the view now uses another.
    if (!store || store != readState.store) return ResultCode::NotEnoughMemory;
    const BlockDecoded decoded = HandOverBlock(*store, built, ReportDecodeProgress, kindRoutines->setColumns);
    readState.entryCount += decoded.entries;
    return decoded.result;
}

uint16_t DecodeReadBlock() {
    if (readState.builtReady) return HandOverBuiltBlock(TakeBuiltBlock());
    return DecodeReadBuffer(kindRoutines->decodeBlock);
}
