// Durations of logons, connections and file uses: an ending event is paired
// with the latest earlier start event of the same user ID in read order. The
// pass keeps the latest start record per user ID and kind, so each pairing
// costs one hash lookup however long the log is.
#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "audit/audit.h"
#include "audit/pass.h"
#include "audit/texts.h"
#include "audit/textutil.h"
#include "shell/state.h"

namespace {
enum StartKind : int {
    KIND_LOGON,
    KIND_CONNECTION,
    KIND_FILE,
    KIND_NETWORK_LOGON,
    KIND_COUNT,
    KIND_NONE = -1
};

// The start types: 1 logon, 4 connection, 7 and 18 file use, 14 network logon.
StartKind StartKindOf(uint16_t type) {
    switch (type) {
        case 1:
            return KIND_LOGON;
        case 4:
            return KIND_CONNECTION;
        case 7:
        case 18:
            return KIND_FILE;
        case 14:
            return KIND_NETWORK_LOGON;
        default:
            return KIND_NONE;
    }
}

// The ending types: 2 logoff, 5 connection stopped, 9 close, 15 network logoff.
StartKind EndedKindOf(uint16_t type) {
    switch (type) {
        case 2:
            return KIND_LOGON;
        case 5:
            return KIND_CONNECTION;
        case 9:
            return KIND_FILE;
        case 15:
            return KIND_NETWORK_LOGON;
        default:
            return KIND_NONE;
    }
}

// By user ID, the latest start record: the pass keeps each user ID once, so
// equal IDs are one address.
using StartIndex = std::unordered_map<const char*, AuditRecord*>;
std::array<StartIndex, KIND_COUNT> latestStart;

// Offset of the first place of `needle` in `text` at a character boundary, or the text's length.
size_t FindAtCharacter(std::string_view text, std::string_view needle) {
    size_t boundary = 0;  // a character boundary at or before the place searched from
    for (size_t from = 0;;) {
        const size_t at = text.find(needle, from);
        if (at == std::string_view::npos) return text.size();
        while (boundary < at) boundary += CharBytes(text.data() + boundary);
        if (boundary == at) return at;
        from = at + 1;  // the match begins inside a double-byte character
    }
}

// A record keeps its duration code shifted by two, so that the zero of a new
// record means none: 0 none, 1 unknown, else seconds + 2. A start record may
// already be in the view, which reads it on the window thread.
void StoreDuration(AuditRecord* record, uint32_t code) {
    const uint32_t kept = code == kNoDuration ? 0 : code == kUnknownDuration ? 1 : code + 2;
    __atomic_store_n(&record->duration, kept, __ATOMIC_RELEASE);
}

// Appends `value` in decimal with at least `digits` digits, leading zeros first.
char* PutDigits(char* out, uint32_t value, size_t digits) {
    char number[16];
    const auto end = std::to_chars(number, number + sizeof number, value).ptr;
    const auto length = static_cast<size_t>(end - number);
    for (size_t i = length; i < digits; ++i) *out++ = '0';
    std::memcpy(out, number, length);
    return out + length;
}

// Copies `text` into `buffer` of `size` bytes, cut where it would not fit.
void CopyCut(char* buffer, size_t size, std::string_view text) {
    const size_t length = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}
}  // namespace

void ForgetAuditStarts() {
    for (StartIndex& index : latestStart) index.clear();
}

void NoteAuditStart(AuditRecord* record) {
    const StartKind kind = StartKindOf(record->eventType);
    if (kind == KIND_NONE || !record->userId) return;
    latestStart[kind][record->userId] = record;
}

uint32_t DurationOf(const AuditRecord& record) {
    const uint32_t kept = __atomic_load_n(&record.duration, __ATOMIC_ACQUIRE);
    return kept == 0 ? kNoDuration : kept == 1 ? kUnknownDuration : kept - 2;
}

void PairAuditDuration(AuditRecord* record) {
    const StartKind kind = EndedKindOf(record->eventType);
    if (kind == KIND_NONE) return;
    StartIndex& index = latestStart[kind];
    const auto found = index.find(record->userId);
    AuditRecord* start = found != index.end() ? found->second : nullptr;
    // Whole seconds elapsed; a difference that does not fit a signed 32-bit
    // time value cannot be shown.
    const bool known =
        start && record->timeStamp >= start->timeStamp && record->timeStamp - start->timeStamp < 0x80000000u;
    const uint32_t code = known ? record->timeStamp - start->timeStamp : kUnknownDuration;
    StoreDuration(record, code);
    if (start) StoreDuration(start, code);
}

void PutDurationText(uint32_t code, char* buffer) {
    constexpr size_t size = kDurationTextSize;
    buffer[0] = '\0';
    const AuditTexts& texts = CurrentAuditTexts();
    if (code >= 0x80000000u) {
        CopyCut(buffer, size, texts.unknownDuration);
        return;
    }
    // "%.5d:%.2d:%.2d": hours with at least five digits, minutes and seconds with two.
    char digits[32];
    char* out = PutDigits(digits, code / 3600, 5);
    *out++ = ':';
    out = PutDigits(out, code % 3600 / 60, 2);
    *out++ = ':';
    out = PutDigits(out, code % 60, 2);
    CopyCut(buffer, size, texts.durationPrefix);
    const size_t at = std::strlen(buffer);
    CopyCut(buffer + at, size - at, std::string_view(digits, static_cast<size_t>(out - digits)));
}

// The duration text replaces a duration that an earlier ending left in the
// base, else it is appended; a start without a description gets it alone.
const char* PutStartDescription(const char* base, uint32_t code, char* buffer, size_t size) {
    std::array<char, kDurationTextSize> duration;
    PutDurationText(code, duration.data());
    const std::string_view durationText(duration.data());
    const size_t baseLength = base ? FindAtCharacter(base, CurrentAuditTexts().durationPrefix) : 0;
    const size_t keep = std::min(baseLength, size - 1);
    const size_t added = std::min(durationText.size(), size - 1 - keep);
    if (keep) std::memcpy(buffer, base, keep);
    std::memcpy(buffer + keep, durationText.data(), added);
    buffer[keep + added] = '\0';
    return buffer;
}
