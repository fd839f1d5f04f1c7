// Durations of logons, connections and file uses: an ending event is paired
// with the latest earlier start event of the same user ID in read order. The
// pass keeps the latest start record per user ID and kind, so each pairing
// costs one hash lookup however long the log is.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "audit/audit.h"
#include "audit/pass.h"
#include "audit/texts.h"
#include "audit/textutil.h"
#include "platform/base/base.h"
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

struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
using StartIndex = std::unordered_map<std::string, AuditRecord*, TextHash, std::equal_to<>>;
std::array<StartIndex, KIND_COUNT> latestStart;

// First place of `needle` in `text` at a character boundary, or null.
char* FindAtCharacter(char* text, std::string_view needle) {
    if (needle.empty()) return text;
    const size_t length = std::strlen(text);
    for (size_t at = 0; at < length; at += CharBytes(text + at)) {
        if (length - at < needle.size()) break;
        if (std::memcmp(text + at, needle.data(), needle.size()) == 0) return text + at;
    }
    return nullptr;
}

// Puts the duration text into the start record's description: it replaces a
// duration that an earlier ending left there, else it is appended.
void SetStartDuration(AuditRecord* start, std::string_view durationText, std::string_view prefix) {
    std::string text = start->description ? start->description : "";
    if (char* at = FindAtCharacter(text.data(), prefix)) text.resize(static_cast<size_t>(at - text.data()));
    text.append(durationText);
    start->description = PoolAuditText(text);
}
// Appends `value` in decimal with at least `digits` digits, leading zeros first.
void AppendDigits(std::string& text, uint32_t value, size_t digits) {
    char number[16];
    const auto end = std::to_chars(number, number + sizeof number, value).ptr;
    const auto length = static_cast<size_t>(end - number);
    if (length < digits) text.append(digits - length, '0');
    text.append(number, length);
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
    StartIndex& index = latestStart[kind];
    const std::string_view user(record->userId);
    auto found = index.find(user);
    if (found == index.end()) found = index.emplace(std::string(user), nullptr).first;
    found->second = record;
}

void AppendDuration(AuditRecord* record, char* buffer, size_t size) {
    if (!buffer || size == 0) return;
    buffer[0] = '\0';
    const StartKind kind = EndedKindOf(record->eventType);
    if (kind == KIND_NONE) return;
    const AuditTexts& texts = CurrentAuditTexts();

    AuditRecord* start = nullptr;
    StartIndex& index = latestStart[kind];
    if (auto found = index.find(std::string_view(record->userId ? record->userId : "")); found != index.end())
        start = found->second;

    // Whole hours, minutes and seconds elapsed; a difference that does not fit
    // a signed 32-bit time value cannot be shown.
    const bool known =
        start && record->timeStamp >= start->timeStamp && record->timeStamp - start->timeStamp < 0x80000000u;
    if (known) {
        const uint32_t seconds = record->timeStamp - start->timeStamp;
        // "%.5d:%.2d:%.2d": hours with at least five digits, minutes and seconds with two.
        std::string text = texts.durationPrefix;
        AppendDigits(text, seconds / 3600, 5);
        text += ':';
        AppendDigits(text, seconds % 3600 / 60, 2);
        text += ':';
        AppendDigits(text, seconds % 60, 2);
        CopyCut(buffer, size, text);
    } else {
        CopyCut(buffer, size, texts.unknownDuration);
    }
    if (start) SetStartDuration(start, buffer, texts.durationPrefix);
}
