// Durations of logons, connections and file uses: an ending event is paired
// with the latest earlier start event of the same user ID in read order. The
// pass keeps the latest start record per user ID and kind, so each pairing
// costs one hash lookup however long the log is.
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "audit/audit.h"
#include "audit/pass.h"
#include "audit/texts.h"
#include "platform/base/base.h"
#include "shell/state.h"

AuditRecord* auditFirstNewRecord = nullptr;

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

struct StartSlot {
    AuditRecord* record = nullptr;
    size_t room = 0;
};

struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
using StartIndex = std::unordered_map<std::string, StartSlot, TextHash, std::equal_to<>>;
std::array<StartIndex, KIND_COUNT> latestStart;

// First place of `needle` in `text` at a character boundary, or null.
char* FindAtCharacter(char* text, std::string_view needle) {
    if (needle.empty()) return text;
    const size_t length = std::strlen(text);
    for (size_t at = 0; at < length; at += CharLength(text + at)) {
        if (length - at < needle.size()) break;
        if (std::memcmp(text + at, needle.data(), needle.size()) == 0) return text + at;
    }
    return nullptr;
}

// Puts the duration text into the start record's description: it replaces a
// duration that an earlier ending left there, else it is appended.
void SetStartDuration(StartSlot& slot, std::string_view durationText, std::string_view prefix) {
    AuditRecord* start = slot.record;
    size_t keep = 0;
    if (start->description) {
        const char* at = FindAtCharacter(start->description, prefix);
        keep = at ? static_cast<size_t>(at - start->description) : std::strlen(start->description);
    }
    const size_t length = keep + durationText.size();
    if (start->description && length <= slot.room) {
        std::memcpy(start->description + keep, durationText.data(), durationText.size());
        start->description[length] = '\0';
        return;
    }
    RecordStore* store = ViewStore();
    char* text = store ? static_cast<char*>(store->AllocText(length + 1)) : nullptr;
    if (text) {
        if (keep) std::memcpy(text, start->description, keep);
        std::memcpy(text + keep, durationText.data(), durationText.size());
        text[length] = '\0';
    }
    start->description = text;
    slot.room = text ? length : 0;
}
}  // namespace

void ResetAuditPass() {
    for (StartIndex& index : latestStart) index.clear();
    auditFirstNewRecord = nullptr;
}

void NoteAuditStart(AuditRecord* record, size_t room) {
    const StartKind kind = StartKindOf(record->eventType);
    if (kind == KIND_NONE) return;
    StartIndex& index = latestStart[kind];
    const std::string_view user(record->userIdText);
    auto found = index.find(user);
    if (found == index.end()) found = index.emplace(std::string(user), StartSlot{}).first;
    found->second = StartSlot{record, room};
}

void AppendDuration(AuditRecord* record, char* buffer, size_t size) {
    if (!buffer || size == 0) return;
    buffer[0] = '\0';
    const StartKind kind = EndedKindOf(record->eventType);
    if (kind == KIND_NONE) return;
    const AuditTexts& texts = CurrentAuditTexts();

    StartSlot* slot = nullptr;
    StartIndex& index = latestStart[kind];
    if (auto found = index.find(std::string_view(record->userIdText)); found != index.end())
        slot = &found->second;

    // Whole hours, minutes and seconds elapsed; a difference that does not fit
    // a signed 32-bit time value cannot be shown.
    const bool known = slot && record->timeStamp >= slot->record->timeStamp &&
                       record->timeStamp - slot->record->timeStamp < 0x80000000u;
    if (known) {
        const uint32_t seconds = record->timeStamp - slot->record->timeStamp;
        std::snprintf(buffer, size, "%s%.5u:%.2u:%.2u", texts.durationPrefix.c_str(), seconds / 3600,
                      seconds % 3600 / 60, seconds % 60);
    } else {
        std::snprintf(buffer, size, "%s", texts.unknownDuration.c_str());
    }
    if (slot) SetStartDuration(*slot, buffer, texts.durationPrefix);
}
