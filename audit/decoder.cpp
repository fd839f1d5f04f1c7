// The block decoder: walks the entries of one block in readBuffer, checking
// each against the bytes read, and fills one record per entry.
#include <algorithm>
#include <array>
#include <cstring>

#include "audit/audit.h"
#include "audit/entry.h"
#include "audit/pass.h"
#include "audit/texts.h"
#include "audit/textutil.h"
#include "platform/base/base.h"
#include "shell/state.h"

namespace {
constexpr uint16_t kShowCountEvery = 10;
constexpr uint32_t kUnsplittableTime = 0x80000000u;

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

void ShowCount() {
    if (progressDialog) SendMsg(progressDialog, UM_SHOWCOUNT);
}

// Fills the record of one entry and describes it.
uint16_t FillRecord(AuditRecord* record, const AuditEntry& entry, const char* noUser,
                    const char* noWorkstation) {
    record->userId = noUser;
    record->workstation = noWorkstation;
    record->timeStamp = entry.Time();
    if (!BreakDownAuditTime(record->timeStamp, record->logDate, record->logTime)) {
        record->logDate = RecordDate{1, 1, 80};
        record->logTime = RecordTime{0, 0, 0, 0};
    }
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

bool BreakDownAuditTime(uint32_t timeStamp, RecordDate& date, RecordTime& time) {
    if (timeStamp >= kUnsplittableTime) return false;
    const uint32_t days = timeStamp / 86400;
    const uint32_t seconds = timeStamp % 86400;
    time.hours = static_cast<uint8_t>(seconds / 3600);
    time.minutes = static_cast<uint8_t>(seconds % 3600 / 60);
    time.seconds = static_cast<uint8_t>(seconds % 60);
    time.reserved = 0;
    // Entries come in the order of their times: most share the day of the one before.
    static uint32_t lastDays = UINT32_MAX;
    static RecordDate lastDate{};
    if (days == lastDays) {
        date = lastDate;
        return true;
    }
    // Civil date from days since 1970-01-01 (eras of 400 years from 0000-03-01).
    const uint32_t shifted = days + 719468;
    const uint32_t era = shifted / 146097;
    const uint32_t dayOfEra = shifted - era * 146097;
    const uint32_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const uint32_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const uint32_t monthIndex = (5 * dayOfYear + 2) / 153;  // 0 = March
    const uint32_t day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    const uint32_t month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    const uint32_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    date.day = static_cast<uint8_t>(day);
    date.month = static_cast<uint8_t>(month);
    date.year = static_cast<uint16_t>((year - 1900) % 100);
    lastDays = days;
    lastDate = date;
    return true;
}

uint16_t DecodeAuditBlock() {
    RecordStore* store = ViewStore();
    const uint8_t* block = readState.readBuffer;
    if (!store) return ResultCode::NotEnoughMemory;
    const uint32_t size = block ? std::min<uint32_t>(readState.bytesRead, kReadBufferSize) : 0;

    bool damaged = false;
    const uint32_t count = block ? CountEntries(block, size, damaged) : 0;
    readState.entryCount += count;

    AuditRecord* record = nullptr;
    if (readState.firstBlock) {
        ResetAuditPass();
        RefreshAuditTexts();
        if (SetAuditColumns(true) != 0) return ResultCode::NotEnoughMemory;
        record = auditFirstNewRecord;
    } else if (count > 0) {
        RecordHeader* first = store->Allocate(sizeof(AuditRecord), count);
        if (!first) return ResultCode::NotEnoughMemory;
        store->Insert(first, count);
        record = AsAuditRecord(first);
    }

    // "***" for the entries that name no user or workstation, as each field takes it.
    const char* noUser = nullptr;
    const char* noWorkstation = nullptr;
    if (count > 0) {
        const std::string& stars = CurrentAuditTexts().noName;
        noUser = PoolName(stars.c_str(), kUserIdCapacity);
        noWorkstation = PoolName(stars.c_str(), kWorkstationCapacity);
        if (!noUser || !noWorkstation) return ResultCode::NotEnoughMemory;
    }
    uint32_t offset = 0;
    for (uint32_t i = 0; i < count && record; ++i) {
        if (++readState.progressCount % kShowCountEvery == 0) ShowCount();
        const AuditEntry entry{block + offset, LengthAt(block, size, offset)};
        if (FillRecord(record, entry, noUser, noWorkstation) != 0) return ResultCode::NotEnoughMemory;
        offset += entry.length;
        record = AsAuditRecord(record->header.next);
    }
    ShowCount();
    return damaged ? ResultCode::LogDamaged : 0;
}
