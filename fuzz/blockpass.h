// A read pass of a log kind without any window, for the block decoder
// targets: the input is cut into blocks that are decoded as a pass decodes
// them (the records built as the reader thread builds them and handed over
// to the view's store, or the block decoded in one step on the window
// thread), then every record is presented (the cells of the view, the
// details texts), the view is sorted and the listing written.
//
// Input: byte 0 picks the sort order (bits 0-6) and the one-step decoder
// (bit 7), byte 1 the size of the first block (in steps of 128 bytes; 0 = a
// whole read), the rest are the log bytes; the blocks after the first are
// whole reads (kRequestSize bytes).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "fuzz/fuzzdir.h"
#include "platform/msgfile/msgfile.h"
#include "platform/window/recordstore.h"
#include "shell/shell.h"
#include "shell/state.h"

namespace fuzzing {

// A requester configuration of German conventions (code page 437) and the
// message files of the build.
inline void SetUpRequester() {
    const std::string& dir = ScratchDirectory();
    const std::string conf =
        "[requester]\nstarted = yes\ncomputername = FUZZ\nusername = ADMIN\ndomain = " + dir +
        "\ncodepage = 437\n[country]\ndateorder = 1\ndateseparator = .\n"
        "timeseparator = :\nclock = 24\n";
    WriteFileBytes(dir + "/requester.conf", conf.data(), conf.size());
    setenv("CORVID_REQUESTER_CONF", (dir + "/requester.conf").c_str(), 1);
    SetMessageFileDirectory(CORVID_DATA_DIR);
}

struct KindUnderTest {
    BlockDecoder decode = nullptr;
    BlockBuilder build = nullptr;
    uint16_t (*setColumns)(RecordStore& store, uint32_t count, bool hasEntries) = nullptr;
    const uint8_t* sortModes = nullptr;
    size_t sortModeCount = 0;
    RecordComparator (*comparatorFor)(uint8_t sortMode) = nullptr;
    bool (*sortByKey)(RecordStore& store, RecordComparator comparator) = nullptr;
    void (*presentDetails)(const RecordHeader* record) = nullptr;
    uint16_t (*writeListing)(RecordStore* store, const char* fileName) = nullptr;
};

// Decodes the blocks of the input into `store` as a pass does; the result
// that ended the pass (0, 8 or 2379).
inline uint16_t DecodeBlocks(const KindUnderTest& kind, RecordStore& store, const uint8_t* log, size_t size,
                             size_t firstBlock, bool oneStep) {
    // The reader's buffer: zero-filled, one for the pass, zeroed after the bytes of each read.
    static std::vector<uint8_t> buffer(kReadBufferSize);
    std::fill(buffer.begin(), buffer.end(), 0);
    readState = ReadState{};
    readState.readBuffer = buffer.data();
    readState.firstBlock = true;
    if (size == 0) {  // an empty log: the one blank record
        readState.logEmpty = true;
        readState.entryCount = 1;
        return kind.setColumns(store, readState.entryCount, false);
    }
    size_t at = 0;
    size_t blockSize = firstBlock ? std::min<size_t>(firstBlock, kRequestSize) : kRequestSize;
    uint16_t result = 0;
    while (at < size && result == 0) {
        const size_t take = std::min(blockSize, size - at);
        std::memcpy(buffer.data(), log + at, take);
        std::memset(buffer.data() + take, 0, kRequestSize - take);
        readState.bytesRead = static_cast<uint32_t>(take);
        readState.builtReady = false;
        if (!oneStep) {  // the reader thread's half, then the window thread's
            readState.store = &store;
            BuildReadBuffer(kind.build);
        }
        result = DecodeReadBlock();
        readState.firstBlock = false;
        at += take;
        blockSize = kRequestSize;
    }
    readState.readBuffer = nullptr;
    return result;
}

inline std::vector<const RecordHeader*> Order(const RecordStore& store) {
    std::vector<const RecordHeader*> order;
    for (const RecordHeader* record = store.First(); record; record = store.Next(record))
        order.push_back(record);
    return order;
}

// Puts the records back in the order `positions` gives them.
inline int ByPosition(const RecordHeader* a, const RecordHeader* b, void* user) {
    const auto& positions = *static_cast<const std::unordered_map<const RecordHeader*, size_t>*>(user);
    const size_t left = positions.at(a), right = positions.at(b);
    return left < right ? -1 : left > right ? 1 : 0;
}

// The whole pass over one input; aborts when an invariant breaks.
inline void RunPass(const KindUnderTest& kind, const uint8_t* data, size_t size) {
    static const bool ready = (SetUpRequester(), true);
    (void)ready;
    if (size < 2) return;
    // One store for all inputs, emptied as the view is before each pass.
    static RecordStore* const store = new RecordStore;
    store->RemoveAllRecords();
    store->RemoveAllColumns();
    detachedStore = store;
    progressDialog = nullptr;
    static LogKindRoutines routines;
    routines.decodeBlock = kind.decode;
    routines.buildBlock = kind.build;
    routines.setColumns = kind.setColumns;
    kindRoutines = &routines;

    const bool oneStep = data[0] & 0x80;
    const uint16_t result = DecodeBlocks(kind, *store, data + 2, size - 2, size_t{data[1]} * 128, oneStep);
    if (result != 0 && result != ResultCode::LogDamaged) abort();  // only a damaged entry ends a pass early
    if (store->Count() > 0 && store->Columns().empty()) abort();

    // What the view shows of every record, and its details.
    for (const RecordHeader* record = store->First(); record; record = store->Next(record)) {
        for (uint32_t column = 0; column < store->Columns().size(); ++column)
            (void)store->CellText(record, column);
        if (!readState.logEmpty) kind.presentDetails(record);
    }

    // The order of the sort dialog over one key per record equals the
    // comparator's order, both from the order of the pass.
    const RecordComparator comparator =
        kind.comparatorFor(kind.sortModes[(data[0] & 0x7f) % kind.sortModeCount]);
    if (!readState.logEmpty) {
        std::unordered_map<const RecordHeader*, size_t> passOrder;
        for (const RecordHeader* record : Order(*store)) passOrder.emplace(record, passOrder.size());
        if (!kind.sortByKey(*store, comparator)) abort();
        const std::vector<const RecordHeader*> byKey = Order(*store);
        store->Sort(ByPosition, &passOrder);
        store->Sort(comparator, nullptr);
        if (Order(*store) != byKey) abort();
    }

    // The listing is made in full and written to a device, which costs no
    // file replaced (and synced) for every input.
    (void)kind.writeListing(store, "/dev/null");
    detachedStore = nullptr;
    kindRoutines = nullptr;
}

}  // namespace fuzzing
