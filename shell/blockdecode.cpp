// A block of the pass handed to the kind's decoder, and the count of the
// decoded entries shown in the progress dialog.
#include <algorithm>

#include "shell/shell.h"
#include "shell/state.h"

namespace {
constexpr uint32_t kShowCountEvery = 10;
}  // namespace

void ReportDecodeProgress(bool blockDone) {
    if (!blockDone && ++readState.progressCount % kShowCountEvery != 0) return;
    if (progressDialog) SendMsg(progressDialog, UM_SHOWCOUNT);
}

uint16_t DecodeReadBuffer(BlockDecoder decode) {
    RecordStore* store = ViewStore();
    if (!store) return ResultCode::NotEnoughMemory;
    LogBlock block;
    block.bytes = readState.readBuffer;
    block.size = block.bytes ? std::min<uint32_t>(readState.bytesRead, kReadBufferSize) : 0;
    block.first = readState.firstBlock;
    block.progress = ReportDecodeProgress;
    const BlockDecoded decoded = decode(*store, block);
    readState.entryCount += decoded.entries;
    return decoded.result;
}
