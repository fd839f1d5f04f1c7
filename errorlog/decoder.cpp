// The block decoder: walks one block of error entries and turns every entry into an ErrorRecord with its message text looked up.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "errorlog/errorlog.h"
#include "errorlog/record.h"
#include "output/output.h"
#include "platform/window/textpool.h"
#include "services/netapi.h"
#include "shell/records.h"
#include "shell/state.h"

namespace {
struct ParsedEntry {
    const uint8_t* bytes = nullptr;
    uint16_t length = 0;
    const char* insertions[kMaxInsertions] = {};
    uint16_t insertionCount = 0;
    uint32_t insertionEnd = ENTRY_STRINGS;  // offset after the last used insertion's zero
};

// Checks the entry at `offset` of a block whose entries end at `end`, and
// finds its insertion strings. False when it cannot be walked safely: too
// short, running past the bytes read, or texts without a terminating zero.
bool ParseEntry(const uint8_t* block, uint32_t offset, uint32_t end, ParsedEntry& entry) {
    const uint8_t* bytes = block + offset;
    const uint16_t length = ReadU16(bytes + ENTRY_LENGTH);
    if (length < ENTRY_MIN_LENGTH || length > end - offset) return false;
    if (!std::memchr(bytes + ENTRY_PROGRAM, 0, ENTRY_PROGRAM_SIZE)) return false;
    entry.bytes = bytes;
    entry.length = length;
    entry.insertionCount = std::min<uint16_t>(ReadU16(bytes + ENTRY_STRING_COUNT), kMaxInsertions);
    uint32_t at = ENTRY_STRINGS;
    for (uint16_t i = 0; i < entry.insertionCount; ++i) {
        const void* zero = at < length ? std::memchr(bytes + at, 0, length - at) : nullptr;
        if (!zero) return false;
        entry.insertions[i] = reinterpret_cast<const char*>(bytes + at);
        at = static_cast<uint32_t>(static_cast<const uint8_t*>(zero) - bytes) + 1;
    }
    entry.insertionEnd = at;
    return true;
}

// Texts that many records share, kept once per read pass in the store's arena:
// program names, and message texts by error code and insertions.
struct PassTables {
    RecordStore* store = nullptr;
    size_t arenaBytes = 0;  // shrinks only when the store released its records
    TextPool programs;
    TextTable<const char*> messages{16384};  // keys only; bounded for logs of all-different texts
    std::string key;
    std::array<char, kTextBufferSize> message{};  // the message text being looked up
};
PassTables tables;
const char kNoText[] = "";  // kept for "no message text" (stored as null)

void ResetTablesIfStale(RecordStore& store, bool firstBlock) {
    if (firstBlock || tables.store != &store || store.ArenaBytes() < tables.arenaBytes) {
        tables.store = &store;
        tables.programs.Clear();
        tables.messages.Clear();
    }
}

const char* ProgramName(RecordStore& store, const ParsedEntry& entry) {
    const std::string_view name(reinterpret_cast<const char*>(entry.bytes + ENTRY_PROGRAM));
    return tables.programs.Intern(store, name);
}

// Message texts that clean down to at most one character are stored as null.
bool HasText(const char* text) { return text[0] != '\0' && text[1] != '\0'; }

// The message text of the entry, or null. Returns false when memory runs out.
bool MessageText(RecordStore& store, const ParsedEntry& entry, uint16_t code, const char*& text) {
    std::string& key = tables.key;
    key.assign(reinterpret_cast<const char*>(&code), sizeof code);
    key.push_back(static_cast<char>(entry.insertionCount));
    key.append(reinterpret_cast<const char*>(entry.bytes + ENTRY_STRINGS),
               entry.insertionEnd - ENTRY_STRINGS);
    if (const auto* kept = tables.messages.Find(key)) {
        text = kept->value == kNoText ? nullptr : kept->value;
        return true;
    }
    std::array<char, kTextBufferSize>& message = tables.message;
    LookUpErrorMessage(code, entry.insertions, entry.insertionCount, message);
    text = nullptr;
    if (HasText(message.data())) {
        text = store.CopyText(std::string_view(message.data(), strnlen(message.data(), message.size())));
        if (!text) return false;
    }
    if (!tables.messages.Full()) {
        bool added = false;
        auto* kept = tables.messages.FindOrAdd(key, added);
        if (!kept) return false;
        kept->value = text ? text : kNoText;
    }
    return true;
}

// Fills one record from a walked entry; false when memory runs out.
bool FillRecord(RecordStore& store, ErrorRecord& record, const ParsedEntry& entry) {
    record.programName = ProgramName(store, entry);
    if (!record.programName) return false;
    record.errorCode = ReadU16(entry.bytes + ENTRY_CODE);
    record.timeStamp = ReadU32(entry.bytes + ENTRY_TIME);
    const char* message = nullptr;
    if (!MessageText(store, entry, record.errorCode, message)) return false;
    record.messageText = message;

    // An entry whose data offset lies beyond its end has no raw data.
    const uint32_t dataOffset = ReadU16(entry.bytes + ENTRY_DATA_OFFSET);
    const uint32_t dataEnd = static_cast<uint32_t>(entry.length) - ENTRY_TRAILER_SIZE;
    record.dataLength = dataOffset < dataEnd ? static_cast<uint16_t>(dataEnd - dataOffset) : 0;
    if (record.dataLength > 0 && record.dataLength <= 4) {
        std::memcpy(record.rawData.bytes, entry.bytes + dataOffset, record.dataLength);
    } else if (record.dataLength > 4) {
        auto* copy = static_cast<uint8_t*>(store.AllocText(record.dataLength));
        if (!copy) return false;
        std::memcpy(copy, entry.bytes + dataOffset, record.dataLength);
        record.rawData.copy = copy;
    }
    return true;
}
}  // namespace

BuiltBlock BuildErrorBlock(RecordStore& store, const LogBlock& block) {
    BuiltBlock built;
    built.first = block.first;
    const uint8_t* bytes = block.bytes;
    if (!bytes) {
        built.decoded = BlockDecoded{ResultCode::NotEnoughMemory, 0};
        return built;
    }
    ResetTablesIfStale(store, block.first);

    // Walk: count the entries up to the end of the block or the first damaged one.
    const uint32_t end = std::min<uint32_t>(block.size, kRequestSize);
    uint32_t offset = 0;
    uint32_t blockCount = 0;
    bool damaged = false;
    ParsedEntry entry;
    while (offset < end && ReadU16(bytes + offset) != 0) {
        if (!ParseEntry(bytes, offset, end, entry)) {
            damaged = true;
            break;
        }
        ++blockCount;
        offset += entry.length;
    }
    built.decoded = BlockDecoded{ResultCode::NotEnoughMemory, blockCount};

    // One record per entry, allocated in one request.
    if (blockCount > 0) {
        built.records = store.Allocate(sizeof(ErrorRecord), blockCount);
        if (!built.records) return built;
        built.recordCount = blockCount;
    }
    built.allocated = true;

    offset = 0;
    RecordHeader* const record = built.records;
    for (uint32_t i = 0; i < blockCount; ++i) {
        ++built.entriesStarted;
        ParseEntry(bytes, offset, end, entry);  // walked above
        if (!FillRecord(store, AsErrorRecord(record)[i], entry)) return built;
        offset += entry.length;
    }
    tables.arenaBytes = store.ArenaBytes();
    built.complete = true;
    built.decoded.result = damaged ? ResultCode::LogDamaged : ResultCode::Ok;
    return built;
}

BlockDecoded DecodeErrorBlock(RecordStore& store, const LogBlock& block) {
    return HandOverBlock(store, BuildErrorBlock(store, block), block.progress, SetErrorColumns);
}
