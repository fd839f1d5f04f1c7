/*
 * Builds single audit and error log entries as raw bytes. Each Append function computes the full
 * length first, grows the caller's string once by that many zero bytes, then fills in the fields
 * by position. The Make functions run the same code on an empty string and return the result as a
 * byte vector.
 */
#include "platform/netservice/entries.h"

#include <algorithm>

namespace netservice {
namespace {

// Stores the low byte first whatever the host's byte order. It overwrites in place, so the string
// must already reach past at + 1.
void Put16(std::string& out, size_t at, uint16_t value) {
    out[at] = static_cast<char>(value & 0xFF);
    out[at + 1] = static_cast<char>(value >> 8);
}

void Put32(std::string& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::vector<uint8_t> ToBytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace

void AppendAuditEntryTo(std::string& out, uint32_t time, uint16_t type, const std::vector<AuditWord>& words) {
    size_t length = 12 + 2 * words.size();
    for (const auto& word : words) {
        if (word.kind == AuditWord::Kind::text) length += word.text.size() + 1;
    }
    // The length field has 16 bits. An entry that is too long leaves the string untouched, and
    // MakeAuditEntry then returns an empty vector.
    if (length > 65535) return;
    size_t start = out.size();
    // The zero fill also supplies the terminator after each text and the header bytes that are not
    // set below.
    out.resize(start + length, '\0');
    Put16(out, start, static_cast<uint16_t>(length));
    Put32(out, start + 4, time);
    Put16(out, start + 8, type);
    Put16(out, start + 10, 12);
    // With two words the first text gets offset 4, which is byte 16 of the entry.
    size_t textOffset = 2 * words.size();  // from the start of the type data
    for (size_t i = 0; i < words.size(); ++i) {
        const auto& word = words[i];
        uint16_t value = word.value;
        // Zero cannot be mistaken for a text, since text offsets start behind the words and are at
        // least 2.
        if (word.kind == AuditWord::Kind::noText) value = 0;
        if (word.kind == AuditWord::Kind::text) {
            value = static_cast<uint16_t>(textOffset);
            std::copy(word.text.begin(), word.text.end(),
                      out.begin() + static_cast<long>(start + 12 + textOffset));
            textOffset += word.text.size() + 1;
        }
        Put16(out, start + 12 + 2 * i, value);
    }
}

std::vector<uint8_t> MakeAuditEntry(uint32_t time, uint16_t type, const std::vector<AuditWord>& words) {
    std::string out;
    AppendAuditEntryTo(out, time, type, words);
    return ToBytes(out);
}

void AppendErrorEntryTo(std::string& out, uint32_t time, uint16_t code, std::string_view program,
                        const std::vector<std::string>& strings, const std::vector<uint8_t>& data) {
    size_t stringBytes = 0;
    for (const auto& s : strings) stringBytes += s.size() + 1;
    // Counted from the start of the entry, unlike the audit text offsets: one string "AB" gives 30
    // + 3 = 33.
    size_t dataOffset = 30 + stringBytes;
    size_t length = dataOffset + data.size() + 2;
    if (length > 65535 || strings.size() > 65535) return;
    size_t start = out.size();
    out.resize(start + length, '\0');
    Put16(out, start, static_cast<uint16_t>(length));
    Put32(out, start + 4, time);
    Put16(out, start + 8, code);
    // The name field has 16 bytes, so cutting at 15 keeps a terminating zero.
    std::string_view name = program.substr(0, std::min<size_t>(program.size(), 15));
    std::copy(name.begin(), name.end(), out.begin() + static_cast<long>(start + 10));
    Put16(out, start + 26, static_cast<uint16_t>(dataOffset));
    Put16(out, start + 28, static_cast<uint16_t>(strings.size()));
    size_t at = start + 30;
    for (const auto& s : strings) {
        std::copy(s.begin(), s.end(), out.begin() + static_cast<long>(at));
        at += s.size() + 1;
    }
    std::copy(data.begin(), data.end(), out.begin() + static_cast<long>(at));
    // The length is repeated as the entry's last two bytes, directly behind the data.
    Put16(out, start + length - 2, static_cast<uint16_t>(length));
}

std::vector<uint8_t> MakeErrorEntry(uint32_t time, uint16_t code, std::string_view program,
                                    const std::vector<std::string>& strings,
                                    const std::vector<uint8_t>& data) {
    std::string out;
    AppendErrorEntryTo(out, time, code, program, strings, data);
    return ToBytes(out);
}

}  // namespace netservice
