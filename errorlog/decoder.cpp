// The block decoder: walks one block of error entries in readState.readBuffer
// and turns every entry into an ErrorRecord with its message text looked up.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <string_view>

#include "errorlog/columns.h"
#include "errorlog/errorlog.h"
#include "errorlog/record.h"
#include "errorlog/textcache.h"
#include "services/netapi.h"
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
    TextCache programs{4096};
    TextCache messages{16384};  // bounds the table for logs of all-different texts
    std::string key;
};
PassTables tables;
const char kNoText[] = "";  // kept for "no message text" (stored as null)

void ResetTablesIfStale(RecordStore& store) {
    if (readState.firstBlock || tables.store != &store || store.ArenaBytes() < tables.arenaBytes) {
        tables.store = &store;
        tables.programs.Clear();
        tables.messages.Clear();
    }
}

const char* ProgramName(RecordStore& store, const ParsedEntry& entry) {
    const std::string_view name(reinterpret_cast<const char*>(entry.bytes + ENTRY_PROGRAM));
    const char* copy = nullptr;
    if (name.empty()) return store.CopyText(name);
    if (tables.programs.Find(name, copy)) return copy;
    copy = store.CopyText(name);
    if (copy) tables.programs.Add(name, copy);
    return copy;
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
    if (tables.messages.Find(key, text)) {
        if (text == kNoText) text = nullptr;
        return true;
    }
    LookUpErrorMessage(code, entry.insertions, entry.insertionCount);
    text = nullptr;
    if (HasText(textBuffer.data())) {
        text = store.CopyText(
            std::string_view(textBuffer.data(), strnlen(textBuffer.data(), textBuffer.size())));
        if (!text) return false;
    }
    tables.messages.Add(key, text ? text : kNoText);
    return true;
}

void SetDateAndTime(ErrorRecord& record, uint32_t timeStamp) {
    const int32_t seconds = static_cast<int32_t>(timeStamp);
    if (seconds < 0) {  // no calendar date for it
        record.logDate = {1, 1, 80};
        record.logTime = {0, 0, 0, 0};
        return;
    }
    using namespace std::chrono;
    const year_month_day date{sys_days{days{seconds / 86400}}};
    const int32_t secondOfDay = seconds % 86400;
    record.logDate.day = static_cast<uint8_t>(static_cast<unsigned>(date.day()));
    record.logDate.month = static_cast<uint8_t>(static_cast<unsigned>(date.month()));
    record.logDate.year = static_cast<uint16_t>((static_cast<int>(date.year()) - 1900) % 100);
    record.logTime = {static_cast<uint8_t>(secondOfDay / 3600), static_cast<uint8_t>(secondOfDay / 60 % 60),
                      static_cast<uint8_t>(secondOfDay % 60), 0};
}

// Fills one record from a walked entry; false when memory runs out.
bool FillRecord(RecordStore& store, ErrorRecord& record, const ParsedEntry& entry) {
    record.programName = ProgramName(store, entry);
    if (!record.programName) return false;
    record.errorCode = ReadU16(entry.bytes + ENTRY_CODE);
    record.timeStamp = ReadU32(entry.bytes + ENTRY_TIME);
    SetDateAndTime(record, record.timeStamp);
    if (!MessageText(store, entry, record.errorCode, record.messageText)) return false;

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

uint16_t DecodeErrorBlock() {
    RecordStore* store = ViewStore();
    const uint8_t* block = readState.readBuffer;
    if (!store || !block) return ResultCode::NotEnoughMemory;
    ResetTablesIfStale(*store);

    // Walk: count the entries up to the end of the block or the first damaged one.
    const uint32_t end = std::min<uint32_t>(readState.bytesRead, kRequestSize);
    uint32_t offset = 0;
    uint32_t blockCount = 0;
    bool damaged = false;
    ParsedEntry entry;
    while (offset < end && ReadU16(block + offset) != 0) {
        if (!ParseEntry(block, offset, end, entry)) {
            damaged = true;
            break;
        }
        ++blockCount;
        offset += entry.length;
    }
    readState.entryCount += blockCount;

    // One record per entry, allocated and inserted in one request.
    RecordHeader* record = nullptr;
    if (readState.firstBlock) {
        if (!MakeErrorRecordsAndColumns(*store, blockCount, true, record)) return ResultCode::NotEnoughMemory;
    } else if (blockCount > 0) {
        record = store->Allocate(sizeof(ErrorRecord), blockCount);
        if (!record) return ResultCode::NotEnoughMemory;
        store->Insert(record, blockCount);
    }

    offset = 0;
    for (uint32_t i = 0; i < blockCount; ++i, record = record->next) {
        ++readState.progressCount;
        if (readState.progressCount % 10 == 0 && progressDialog) SendMsg(progressDialog, UM_SHOWCOUNT);
        ParseEntry(block, offset, end, entry);  // walked above
        if (!FillRecord(*store, *AsErrorRecord(record), entry)) return ResultCode::NotEnoughMemory;
        offset += entry.length;
    }
    tables.arenaBytes = store->ArenaBytes();
    if (progressDialog) SendMsg(progressDialog, UM_SHOWCOUNT);
    return damaged ? ResultCode::LogDamaged : ResultCode::Ok;
}
