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

// The latest start record of a user ID, its description as first made (kept
// for the pass, or null), and how much of that comes before any duration text
// (the part a new duration is put after).
struct StartSlot {
    AuditRecord* record = nullptr;
    const char* base = nullptr;
    size_t baseLength = 0;
};

// By user ID: the pass keeps each user ID once, so equal IDs are one address.
using StartIndex = std::unordered_map<const char*, StartSlot>;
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

// Puts the duration text into the start record's description: it replaces a
// duration that an earlier ending left there, else it is appended; a start
// without a description gets the duration text alone. The text follows from
// the first description and the duration code, so one made before for both
// is taken as it is.
void SetStartDuration(const StartSlot& slot, std::string_view durationText, uint32_t durationCode) {
    const MadeTextTable::Key key = MadeAuditKey(MadeFrom::StartDuration, slot.base, durationCode);
    const char* description = FindMadeAuditText(key);
    if (!description) {
        std::array<char, 2048> text;
        const size_t keep = slot.base ? std::min(slot.baseLength, text.size() - 1) : 0;
        const size_t added = std::min(durationText.size(), text.size() - 1 - keep);
        if (keep) std::memcpy(text.data(), slot.base, keep);
        std::memcpy(text.data() + keep, durationText.data(), added);
        description = KeepMadeAuditText(key, std::string_view(text.data(), keep + added));
    }
    // The start record may already be in the view, which reads it on the window thread.
    slot.record->description = description;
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
    const std::string_view description = record->description ? record->description : "";
    latestStart[kind][record->userId] = StartSlot{
        record, record->description, FindAtCharacter(description, CurrentAuditTexts().durationPrefix)};
}

uint32_t AppendDuration(AuditRecord* record, char* buffer) {
    constexpr size_t size = kDurationTextSize;
    buffer[0] = '\0';
    const StartKind kind = EndedKindOf(record->eventType);
    if (kind == KIND_NONE) return kNoDuration;
    const AuditTexts& texts = CurrentAuditTexts();

    StartSlot* slot = nullptr;
    StartIndex& index = latestStart[kind];
    if (auto found = index.find(record->userId); found != index.end()) slot = &found->second;
    const AuditRecord* start = slot ? slot->record : nullptr;

    // Whole hours, minutes and seconds elapsed; a difference that does not fit
    // a signed 32-bit time value cannot be shown.
    const bool known =
        start && record->timeStamp >= start->timeStamp && record->timeStamp - start->timeStamp < 0x80000000u;
    const uint32_t code = known ? record->timeStamp - start->timeStamp : kUnknownDuration;
    if (known) {
        const uint32_t seconds = code;
        // "%.5d:%.2d:%.2d": hours with at least five digits, minutes and seconds with two.
        char digits[32];
        char* out = PutDigits(digits, seconds / 3600, 5);
        *out++ = ':';
        out = PutDigits(out, seconds % 3600 / 60, 2);
        *out++ = ':';
        out = PutDigits(out, seconds % 60, 2);
        CopyCut(buffer, size, texts.durationPrefix);
        const size_t at = std::strlen(buffer);
        CopyCut(buffer + at, size - at, std::string_view(digits, static_cast<size_t>(out - digits)));
    } else {
        CopyCut(buffer, size, texts.unknownDuration);
    }
    if (slot) SetStartDuration(*slot, buffer, code);
    return code;
}
