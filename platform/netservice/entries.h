// Building log entries in the layouts a station writes: audit entries (a
// 12-byte header, then type data of 16-bit words and zero-terminated texts,
// text offsets counted from the start of the type data) and error entries
// (a 30-byte header, insertion strings, raw data, and the length repeated in
// a 2-byte trailer). Numbers are little-endian. For the domain writer, tools
// and tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace netservice {

// One word of audit type data: a number, or the offset of a text that the
// builder places after the words (NoText gives offset 0).
struct AuditWord {
    enum class Kind : uint8_t { number, text, noText };
    static AuditWord Number(uint16_t value) { return AuditWord{Kind::number, value, {}}; }
    static AuditWord Text(std::string text) { return AuditWord{Kind::text, 0, std::move(text)}; }
    static AuditWord NoText() { return AuditWord{Kind::noText, 0, {}}; }
    Kind kind = Kind::number;
    uint16_t value = 0;
    std::string text;  // code page bytes, without the terminating zero
};

// words[i] is the word at type data position 2 * i. An entry that would be
// longer than 65535 bytes gives an empty result (appends nothing).
std::vector<uint8_t> MakeAuditEntry(uint32_t time, uint16_t type, const std::vector<AuditWord>& words);
// Appends the entry to `out` (used when writing large logs).
void AppendAuditEntryTo(std::string& out, uint32_t time, uint16_t type, const std::vector<AuditWord>& words);

std::vector<uint8_t> MakeErrorEntry(uint32_t time, uint16_t code, std::string_view program,
                                    const std::vector<std::string>& strings,
                                    const std::vector<uint8_t>& data);
void AppendErrorEntryTo(std::string& out, uint32_t time, uint16_t code, std::string_view program,
                        const std::vector<std::string>& strings, const std::vector<uint8_t>& data);

}  // namespace netservice
