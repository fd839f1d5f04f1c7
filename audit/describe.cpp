// Event name and description of an audit entry: a message of NWS.MSG chosen
// by the entry's type and code, permission letters for accesses, the
// unknown-type text, and durations for events that end an earlier one.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "audit/audit.h"
#include "audit/entry.h"
#include "audit/pass.h"
#include "platform/window/textpool.h"
#include "audit/texts.h"
#include "audit/textutil.h"
#include "platform/base/base.h"
#include "services/msglookup.h"
#include "shell/shell.h"
#include "shell/state.h"

namespace {
constexpr size_t kLookupCapacity = 255;
constexpr size_t kDescriptionRoom = 1020;  // of descriptionBuffer, terminating zero included
constexpr uint32_t kNoMessage = 0;
const char* const kMessageFile = "NWS.MSG";
// Where a message is looked up and a description built (the decoding thread only).
std::array<char, kTextBufferSize> descriptionBuffer{};

// Looks a code up in a type's list of {code, message} pairs.
template <size_t N>
uint32_t Listed(const std::array<std::array<uint16_t, 2>, N>& table, bool present, uint16_t code) {
    if (!present) return kNoMessage;
    for (const auto& row : table) {
        if (row[0] == code) return row[1];
    }
    return kNoMessage;
}

// The message number of an entry, or kNoMessage when its code (or status
// bits) select none.
uint32_t MessageNumber(const AuditEntry& entry, uint16_t type) {
    const AuditTypeLayout layout = AuditLayoutOf(type);
    uint16_t code = 0;
    const bool hasCode = entry.Word(layout.code, code);
    switch (type) {
        case 0:
            return hasCode ? 4934u + code : kNoMessage;
        case 1:
            return Listed<3>({{{0, 4939}, {1, 4940}, {2, 4941}}}, hasCode, code);
        case 2:
            return Listed<5>({{{0, 4942}, {1, 4944}, {2, 4945}, {3, 4946}, {4, 4947}}}, hasCode, code);
        case 3:
            return 4978;
        case 4:
            return 4973;
        case 5:
            return Listed<3>({{{0, 4974}, {1, 4975}, {2, 4976}}}, hasCode, code);
        case 6:
            return Listed<4>({{{0, 4977}, {1, 4978}, {2, 4979}, {3, 4984}}}, hasCode, code);
        case 9:
            return Listed<3>({{{0, 4991}, {1, 4992}, {2, 4993}}}, hasCode, code);
        case 11: {
            uint16_t bits = 0;
            if (!entry.Word(layout.bits, bits)) return kNoMessage;
            uint32_t number = kNoMessage;
            if (bits & 0x0003) number = 4949;
            if (bits & 0x000C) number = 4951;
            if (bits & 0x0004) number = 4953;
            return number;
        }
        case 12:
            return Listed<3>({{{0, 4982}, {1, 4983}, {2, 4981}}}, hasCode, code);
        case 13: {
            uint16_t objectOffset = 0;
            if (!entry.Word(layout.object, objectOffset) || objectOffset == 0) return 4964;
            uint16_t second = 0;
            if (!hasCode || !entry.Word(layout.secondCode, second)) return kNoMessage;
            return 4958u + code + 2u * second;
        }
        case 14:
            return hasCode ? 4939u + code : kNoMessage;
        case 16:
            return Listed<4>({{{0, 4996}, {1, 4978}, {4, 4947}, {9, 5006}}}, hasCode, code);
        case 17:
            return Listed<3>({{{0, 4966}, {1, 4967}, {2, 4968}}}, hasCode, code);
        case 19:
            return Listed<4>({{{0, 4982}, {1, 4983}, {2, 4981}, {9, 3608}}}, hasCode, code);
        default:
            return kNoMessage;
    }
}

// The insertion text of an entry's message, or null for none.
const char* InsertionText(const AuditEntry& entry, uint16_t type, const AuditRecord& record) {
    const AuditTypeLayout layout = AuditLayoutOf(type);
    switch (type) {
        case 2:
        case 3:
            return record.userId;
        case 4:
        case 5:
        case 6:
        case 9:
        case 11:
        case 12:
        case 13:
        case 19:
            return entry.Text(layout.object);
        case 14:
        case 16:
        case 17: {
            // The workstation text when there is one (even empty), else a non-empty user text.
            if (const char* workstation = entry.Text(layout.workstation)) return workstation;
            const char* user = entry.Text(layout.user);
            return user && *user ? user : nullptr;
        }
        default:
            return nullptr;
    }
}

// Appends `text` to the zero-terminated text in `buffer` of `size` bytes,
// cut at a character boundary where it would not fit.
void AppendBounded(char* buffer, size_t size, const char* text) {
    const size_t at = std::strlen(buffer);
    const size_t room = size - 1 - at;
    size_t length = std::strlen(text);
    if (length > room) length = CutAtCharacter(text, room);
    std::memcpy(buffer + at, text, length);
    buffer[at + length] = '\0';
}

void LookUpAuditMessage(uint32_t number, const char* insertion) {
    char* buffer = descriptionBuffer.data();
    buffer[0] = '\0';
    if (number > 0xFFFF) return;
    const char* const insertions[1] = {insertion};
    size_t length = 0;
    const uint16_t result =
        LookUpMessage(insertion ? insertions : nullptr, insertion ? 1 : 0, buffer, kLookupCapacity,
                      static_cast<uint16_t>(number), kMessageFile, &length);
    buffer[kLookupCapacity] = '\0';
    if (result != 0) buffer[0] = '\0';
}

// Type 10 and 20 and above: "Unbekannter Ereignistyp %s." with the type
// number, in `buffer` (of more than kLookupCapacity bytes).
void WriteUnknownType(uint16_t type, char* buffer) {
    const std::string& pattern = CurrentAuditTexts().unknownType;
    const std::string number = std::to_string(type);
    std::string text = pattern;
    if (const size_t at = pattern.find("%s"); at != std::string::npos) text.replace(at, 2, number);
    buffer[0] = '\0';
    AppendBounded(buffer, kLookupCapacity + 1, text.c_str());
}

// Types 7, 8 and 18: permission letters, a blank, and the object text.
void WriteAccessText(const AuditEntry& entry, uint16_t type) {
    const AuditTypeLayout layout = AuditLayoutOf(type);
    uint16_t bits = 0;
    entry.Word(layout.bits, bits);
    char* buffer = descriptionBuffer.data();
    PermissionLetters(bits, buffer, kDescriptionRoom);
    AppendBounded(buffer, kDescriptionRoom, " ");
    const char* object = entry.Text(layout.object);
    if (object && *object) AppendBounded(buffer, kDescriptionRoom, object);
}

// Texts made once per pass and found again by what they are made of: the
// cleaned text of a message with its insertion, and the access text of
// permission bits and an object. An insertion or object is first turned into
// a number of its own (texts in packed memory, so a hit compares against
// bytes the processor still holds); the made text is then found by numbers
// alone, without reading the scattered copy in the arena.
struct KeptText {
    const char* text = nullptr;  // in the arena, possibly empty
    uint32_t length = 0;
};
TextTable<uint32_t> insertionNumbers;  // insertion or object text -> 1, 2, ...
NumberTable<KeptText> madeTexts;
constexpr size_t kCachedInsertionMax = 512;
constexpr uint64_t kAccessKey = uint64_t{1} << 63;  // else a message key

// The number of an insertion text (0: none); false when memory runs out.
bool InsertionNumber(const char* insertion, size_t length, uint32_t& number) {
    number = 0;
    if (!insertion) return true;
    bool added = false;
    auto* entry = insertionNumbers.FindOrAdd(std::string_view(insertion, length), added);
    if (!entry) return false;
    if (added) entry->value = static_cast<uint32_t>(insertionNumbers.Size());
    number = entry->value;
    return true;
}

// The text `make` writes into descriptionBuffer, cleaned there, as `text`.
template <typename MakeFn>
void CleanedInBuffer(std::string_view& text, MakeFn make) {
    make();
    CleanMessageText(descriptionBuffer.data());
    text = descriptionBuffer.data();
}

// The made text of `key`, or (on its first use) the text `make` writes,
// cleaned, copied into the arena and kept for `key`.
template <typename MakeFn>
bool MadeText(uint64_t key, std::string_view& text, bool& kept, MakeFn make) {
    if (const KeptText* found = madeTexts.Find(key)) {
        text = std::string_view(found->text, found->length);
        kept = true;
        return true;
    }
    std::string_view made;
    CleanedInBuffer(made, make);
    RecordStore* store = AuditPassStore();
    const char* copy = store ? store->CopyText(made) : nullptr;
    if (!copy || !madeTexts.Add(key, KeptText{copy, static_cast<uint32_t>(made.size())})) return false;
    text = std::string_view(copy, made.size());
    kept = true;
    return true;
}

// The message `number` with `insertion`, cleaned, as `message`: a text kept
// for the pass (`kept`), or in descriptionBuffer. False when memory runs out.
bool CleanedMessage(uint32_t number, const char* insertion, std::string_view& message, bool& kept) {
    kept = false;
    const size_t insertionLength = insertion ? std::strlen(insertion) : 0;
    uint32_t insertionNumber = 0;
    if (number > 0xFFFF || insertionLength > kCachedInsertionMax || !AuditPassStore()) {
        CleanedInBuffer(message, [&] { LookUpAuditMessage(number, insertion); });
        return true;
    }
    if (!InsertionNumber(insertion, insertionLength, insertionNumber)) return false;
    return MadeText(uint64_t{number} << 32 | insertionNumber, message, kept,
                    [&] { LookUpAuditMessage(number, insertion); });
}

// Types 7, 8 and 18: the access text, cleaned, as `text` (see CleanedMessage).
bool CleanedAccessText(const AuditEntry& entry, uint16_t type, std::string_view& text, bool& kept) {
    kept = false;
    const AuditTypeLayout layout = AuditLayoutOf(type);
    uint16_t bits = 0;
    entry.Word(layout.bits, bits);
    const char* object = entry.Text(layout.object);
    if (object && !*object) object = nullptr;  // shows as no object
    const size_t objectLength = object ? std::strlen(object) : 0;
    if (objectLength > kCachedInsertionMax || !AuditPassStore()) {
        CleanedInBuffer(text, [&] { WriteAccessText(entry, type); });
        return true;
    }
    uint32_t objectNumber = 0;
    if (!InsertionNumber(object, objectLength, objectNumber)) return false;
    return MadeText(kAccessKey | uint64_t{bits & 0x7FFFu} << 32 | objectNumber, text, kept,
                    [&] { WriteAccessText(entry, type); });
}

bool IsEnding(uint16_t type) { return type == 2 || type == 5 || type == 9 || type == 15; }
// Types without a text of their own: their description is made from the type number.
bool IsUnknownType(uint16_t type) { return type == 10 || type >= 20; }
}  // namespace

void PermissionLetters(uint16_t permissions, char* buffer, size_t size) {
    static constexpr char kLetters[] = "RWCXDAP         ";
    if (!buffer || size == 0) return;
    permissions &= 0x7FFF;
    size_t length = 0;
    for (int bit = 0; bit < 15 && length + 1 < size; ++bit) {
        if (permissions >> bit == 0) break;
        if (permissions & (1u << bit)) {
            buffer[length++] = kLetters[bit];
        }
    }
    buffer[length] = '\0';
}

void ForgetAuditMessages() {
    insertionNumbers.Clear();
    madeTexts.Clear();
}

uint16_t DescribeAuditEntry(AuditRecord* record, const uint8_t* entryBytes, uint32_t entryLength) {
    if (!record || !entryBytes || entryLength < kAuditEntryHeaderSize) return 0;
    const AuditEntry entry{entryBytes, entryLength};
    const uint16_t type = record->eventType;

    record->descriptionBase = nullptr;
    record->describeFlags = 0;
    // The unknown-type text is made from the type alone.
    if (IsUnknownType(type)) return 0;

    // The base is built in descriptionBuffer, unless it is a message whose
    // cleaned text the pass already holds. Endings keep what comes before
    // their duration text; the others keep their whole description, cleaned,
    // null when shorter than 2 characters.
    char* buffer = descriptionBuffer.data();
    buffer[0] = '\0';
    const bool ending = IsEnding(type);
    bool clean = true;
    std::string_view message;
    bool kept = false;
    if (type == 7 || type == 8 || type == 18) {
        if (!CleanedAccessText(entry, type, message, kept)) return ResultCode::NotEnoughMemory;
        clean = false;
    } else if (type != 15) {
        const uint32_t number = MessageNumber(entry, type);
        const char* insertion = InsertionText(entry, type, *record);
        if (number == kNoMessage && insertion) {
            // A code this type does not list selects no message: the entry
            // shows what it names, and no other entry's text.
            AppendBounded(buffer, kLookupCapacity + 1, insertion);
        } else if (number != kNoMessage && ending && !CurrentAuditTexts().durationJoinsCleanly) {
            LookUpAuditMessage(number, insertion);  // cleaned with its duration text when shown
        } else if (number != kNoMessage) {
            if (!CleanedMessage(number, insertion, message, kept)) return ResultCode::NotEnoughMemory;
            clean = false;
        }
    }
    if (clean) {
        if (!ending) CleanMessageText(buffer);
        message = buffer;
    }
    if (ending) {
        record->describeFlags = clean ? AUDIT_DESCRIBE_CLEAN_JOINED : 0;
        PairAuditDuration(record);
    }
    if (message.size() >= 2 || (ending && !message.empty())) {
        record->descriptionBase = kept ? message.data() : PoolAuditText(message);
        if (!record->descriptionBase) return ResultCode::NotEnoughMemory;
    }
    NoteAuditStart(record);
    return 0;
}

const char* AuditDescription(const AuditRecord& record, AuditDescriptionText& text) {
    const uint16_t type = record.eventType;
    const char* base = record.descriptionBase;
    char* buffer = text.data();
    if (IsUnknownType(type)) {
        WriteUnknownType(type, buffer);
        CleanMessageText(buffer);
        return std::strlen(buffer) >= 2 ? buffer : nullptr;
    }
    const uint32_t duration = DurationOf(record);
    if (IsEnding(type)) {
        std::array<char, kDurationTextSize> durationText;
        PutDurationText(duration, durationText.data());
        buffer[0] = '\0';
        if (base) AppendBounded(buffer, kDescriptionRoom, base);
        AppendBounded(buffer, kDescriptionRoom, durationText.data());
        if (record.describeFlags & AUDIT_DESCRIBE_CLEAN_JOINED) CleanMessageText(buffer);
        return std::strlen(buffer) >= 2 ? buffer : nullptr;
    }
    if (duration != kNoDuration) return PutStartDescription(base, duration, buffer, text.size());
    return base;
}
