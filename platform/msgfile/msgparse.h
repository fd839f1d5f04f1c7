// Parsing of message files (format in msgfile.h) into an in-memory table, and
// filling a parsed message with its insertion texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A message is a run of pieces: literal text, or an insertion point %1..%9.
struct MessagePiece {
    uint32_t offset = 0;    // literal: first byte in MessageTable::text
    uint32_t length = 0;    // literal: byte count
    uint8_t insertion = 0;  // 1..9 for an insertion point, 0 for literal text
};

struct MessageTable {
    std::vector<uint16_t> numbers;     // ascending, unique
    std::vector<uint32_t> firstPiece;  // pieces of numbers[i]: [firstPiece[i], firstPiece[i + 1])
    std::vector<MessagePiece> pieces;
    std::string text;  // the literal pieces back to back

    // Index of `number` in `numbers`, or -1.
    ptrdiff_t Find(uint16_t number) const;
};

// Parses the whole content of a message file. Returns 0, or 13 when the
// content is not a valid message file; `errorLine` (if given) then receives the
// 1-based line that is wrong.
uint16_t ParseMessageFile(std::string_view content, MessageTable& table, size_t* errorLine = nullptr);

// The same table with every literal piece passed through `convert` (the pieces
// keep their order and insertion points).
using TextConverter = std::string (*)(std::string_view text);
MessageTable ConvertMessageTable(const MessageTable& source, TextConverter convert);

// Fills message `index` of `table` into `buffer` (see LookUpMessageText):
// 0, or 122 when the text and its zero do not fit `capacity` (buffer untouched).
uint16_t FillMessage(const MessageTable& table, ptrdiff_t index, const char* const* insertions,
                     uint16_t insertionCount, char* buffer, size_t capacity, size_t* textLength);
