// The block decoder: walks the entries of one block, checking
// each against the bytes read, and fills one record per entry.
#include <algorithm>
#include <array>
#include <cstring>

#include "audit/audit.h"
#include "audit/entry.h"
#include "audit/pass.h"
#include "audit/texts.h"
#include "audit/textutil.h"
#include "output/output.h"
#include "platform/base/base.h"
#include "services/netapi.h"
#include "shell/records.h"
#include "shell/state.h"

namespace {

// The length word of the entry at `offset`; bytes past `size` count as 0.
uint16_t LengthAt(const uint8_t* block, uint32_t size, uint32_t offset) {
    const uint16_t low = block[offset];
    const uint16_t high = offset + 1 < size ? block[offset + 1] : 0;
    return static_cast<uint16_t>(low | (high << 8));
}

// Counts the whole, sound entries from the start of the block. `damaged` is
// set when the walk stopped at an entry that is too short, runs past the
// bytes read, or has a text outside itself.
uint32_t CountEntries(const uint8_t* block, uint32_t size, bool& damaged) {
    damaged = false;
    uint32_t count = 0;
    uint32_t offset = 0;
    while (offset < size) {
        const uint16_t length = LengthAt(block, size, offset);
        if (length == 0) break;
        if (length < kAuditEntryHeaderSize || length > size - offset ||
            !AuditEntry{block + offset, length}.TextsInside()) {
            damaged = true;
            break;
        }
        ++count;
        offset += length;
    }
    return count;
}

// The pooled copy of a name cut to `capacity` characters at a character boundary.
const char* PoolName(const char* text, size_t capacity) {
    return PoolAuditName(std::string_view(text, CutAtCharacter(text, capacity)));
}

// Fills the record of one entry and describes it.
uint16_t FillRecord(AuditRecord* record, const AuditEntry& entry, const char* noUser,
                    const char* noWorkstation) {
    record->userId = noUser;
    record->workstation = noWorkstation;
    record->timeStamp = entry.Time();
    record->eventType = entry.Type();

    if (record->eventType >= 1 && record->eventType <= 19) {
        const AuditTypeLayout layout = AuditLayoutOf(record->eventType);
        const char* user = entry.Text(layout.user);
        const char* workstation = entry.Text(layout.workstation);
        if (user && *user) record->userId = PoolName(user, kUserIdCapacity);
        if (workstation && *workstation) record->workstation = PoolName(workstation, kWorkstationCapacity);
        if (!record->userId || !record->workstation) return ResultCode::NotEnoughMemory;
    }
    return DescribeAuditEntry(record, entry.bytes, entry.length);
}
}  // namespace

BuiltBlock BuildAuditBlock(RecordStore& store, const LogBlock& block) {
    const uint8_t* bytes = block.bytes;
    const uint32_t size = bytes ? block.size : 0;

    BuiltBlock built;
    built.first = block.first;
    bool damaged = false;
    const uint32_t count = bytes ? CountEntries(bytes, size, damaged) : 0;
    built.decoded = BlockDecoded{ResultCode::NotEnoughMemory, count};

    if (block.first) {
        ResetAuditPass(&store);
        RefreshAuditTexts();
    }
    if (count > 0) {
        built.records = store.Allocate(sizeof(AuditRecord), count);
        if (!built.records) return built;
        built.recordCount = count;
    }
    built.allocated = true;
    AuditRecord* record = AsAuditRecord(built.records);

    // "***" for the entries that name no user or workstation, as each field takes it.
    const char* noUser = nullptr;
    const char* noWorkstation = nullptr;
    if (count > 0) {
        const std::string& stars = CurrentAuditTexts().noName;
        noUser = PoolName(stars.c_str(), kUserIdCapacity);
        noWorkstation = PoolName(stars.c_str(), kWorkstationCapacity);
        if (!noUser || !noWorkstation) return built;
    }
    uint32_t offset = 0;
    for (uint32_t i = 0; i < count; ++i, ++record) {
        ++built.entriesStarted;
        const AuditEntry entry{bytes + offset, LengthAt(bytes, size, offset)};
        if (FillRecord(record, entry, noUser, noWorkstation) != 0) return built;
        offset += entry.length;
    }
    built.complete = true;
    built.decoded.result = damaged ? ResultCode::LogDamaged : ResultCode::Ok;
    return built;
}

BlockDecoded DecodeAuditBlock(RecordStore& store, const LogBlock& block) {
    return HandOverBlock(store, BuildAuditBlock(store, block), block.progress, SetAuditColumns);
}
