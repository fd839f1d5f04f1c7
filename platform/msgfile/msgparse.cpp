/*
 * Turns the bytes of a message file into a table of numbered messages, re-encodes such a table,
 * and puts one message together in a caller's buffer. Parsing checks the bytes, gathers the
 * messages line by line, sorts them by number and cuts each at its insertion points into pieces
 * that point into one shared text. Conversion keeps numbers and piece ranges, so an index from
 * Find fits the converted table as well. Filling takes such an index and measures the result
 * before it writes a byte.
 */
#include "platform/msgfile/msgparse.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr std::string_view kFormatLine = "CORVID-MSG 1 UTF-8";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr char kLineEnd[] = "\r\n";
// Equal to MSGFILE_BAD_FORMAT, as kTooLong is to MSGFILE_TOO_LONG: the lookups in msgfile.cpp pass
// these values on unchanged.
constexpr uint16_t kBadFormat = 13;
constexpr uint16_t kTooLong = 122;
// 16 MiB. Even if every LF becomes CR LF, the parsed text stays far below 4 GiB, so offsets and
// lengths fit the uint32_t fields of a piece.
constexpr size_t kMaxFileBytes = 16u << 20;

// Dropping the CR too makes files with CR LF and with LF ends parse alike. A CR further inside the
// line stays and is refused by the parser.
std::string_view TrimLineEnd(std::string_view line) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) {
        line.remove_suffix(1);
    }
    return line;
}

// A line "NNNN:" starts a message; returns -1 for any other line, -2 for a
// number out of range.
int32_t MessageNumberOf(std::string_view line) {
    // One to five digits and the colon, so the value is at most 99999 and cannot overflow.
    // "65536:" gives -2 and spoils the file, while "123456:" is too long and counts as ordinary
    // text.
    if (line.size() < 2 || line.size() > 6 || line.back() != ':') return -1;
    int32_t value = 0;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const char c = line[i];
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value > 0xFFFF ? -2 : value;
}

// Offset of the first byte that is not well-formed UTF-8, or a control
// character other than tab, CR and LF; npos when there is none.
size_t FindUnclean(std::string_view text) {
    const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
    const auto* p = begin;
    const auto* end = p + text.size();
    const auto bad = [&] { return static_cast<size_t>(p - begin); };
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            // ConvertMessageTable relies on this check: its separator 0x01 can't occur in a parsed
            // text.
            if ((c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7F) return bad();
            ++p;
            continue;
        }
        size_t extra = 0;
        uint32_t code = 0;
        // C0 and C1 could only begin overlong forms, so they end in the last branch together with
        // stray continuation bytes.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1, code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2, code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3, code = c & 0x07;
        } else {
            return bad();
        }
        // The lead byte counts among the bytes left: E2 82 at the end leaves 2, needs 3, and is
        // refused before p[2] is read.
        if (static_cast<size_t>(end - p) <= extra) return bad();
        for (size_t i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) return bad();
            code = (code << 6) | (p[i] & 0x3F);
        }
        // Refuses overlong forms, surrogates and values past the Unicode range: E0 80 80 gives 0,
        // ED A0 80 gives D800, F4 90 80 80 gives 110000.
        if ((extra == 2 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
            (extra == 3 && (code < 0x10000 || code > 0x10FFFF))) {
            return bad();
        }
        p += extra + 1;
    }
    return std::string_view::npos;
}

struct RawMessage {
    uint16_t number;
    std::string text;  // lines joined with CR LF
};

// Splits `text` at its insertion points and appends the pieces to the table.
void AppendPieces(std::string_view text, MessageTable& table) {
    // Start of the literal text not yet stored. "A%1B" gives literal "A", insertion 1, then "B" as
    // the rest after the loop.
    size_t start = 0;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        // "%0", "%%" and a '%' at the very end stay literal; "%10" is insertion 1 followed by the
        // text "0".
        if (text[i] != '%' || text[i + 1] < '1' || text[i + 1] > '9') continue;
        if (i > start) {
            table.pieces.push_back(
                {static_cast<uint32_t>(table.text.size()), static_cast<uint32_t>(i - start), 0});
            table.text.append(text.substr(start, i - start));
        }
        table.pieces.push_back({0, 0, static_cast<uint8_t>(text[i + 1] - '0')});
        start = i + 2;
        ++i;
    }
    if (start < text.size()) {
        table.pieces.push_back(
            {static_cast<uint32_t>(table.text.size()), static_cast<uint32_t>(text.size() - start), 0});
        table.text.append(text.substr(start));
    }
}

}  // namespace

ptrdiff_t MessageTable::Find(uint16_t number) const {
    const auto it = std::lower_bound(numbers.begin(), numbers.end(), number);
    if (it == numbers.end() || *it != number) return -1;
    return it - numbers.begin();
}

uint16_t ParseMessageFile(std::string_view content, MessageTable& table, size_t* errorLine) {
    // An empty firstPiece marks a file that failed to parse, and TableFor tests for it. A valid
    // file without messages still has one entry there.
    table = MessageTable{};
    size_t lineNumber = 0;
    auto fail = [&]() {
        if (errorLine) *errorLine = lineNumber;
        table = MessageTable{};
        return kBadFormat;
    };
    if (content.size() > kMaxFileBytes) return fail();
    if (content.substr(0, kUtf8Bom.size()) == kUtf8Bom) content.remove_prefix(kUtf8Bom.size());
    if (const size_t unclean = FindUnclean(content); unclean != std::string_view::npos) {
        // Counts the LFs before the bad byte. The loop below starts from 0 because this value is
        // set on the failing path alone.
        lineNumber = 1 + static_cast<size_t>(std::count(content.begin(), content.begin() + unclean, '\n'));
        return fail();
    }

    std::vector<RawMessage> messages;
    std::vector<std::string_view> lines;  // of the message being read
    bool inMessage = false;
    uint16_t number = 0;
    // Closes the message being read; does nothing before the first number line. Lines "", "a", "",
    // "b", "" become "a", CR LF, CR LF, "b".
    auto finish = [&]() {
        if (!inMessage) return;
        size_t first = 0, last = lines.size();
        while (first < last && lines[first].empty()) ++first;
        while (last > first && lines[last - 1].empty()) --last;
        std::string text;
        for (size_t i = first; i < last; ++i) {
            if (i > first) text += kLineEnd;
            text.append(lines[i]);
        }
        messages.push_back({number, std::move(text)});
        lines.clear();
    };

    size_t pos = 0;
    // With <= a last line without LF is read too, and empty content gets one pass that fails on
    // the format line. After a final LF an extra empty line is read, which finish drops.
    while (pos <= content.size()) {
        size_t end = content.find('\n', pos);
        if (end == std::string_view::npos) end = content.size();
        const std::string_view rawLine = content.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        const std::string_view line = TrimLineEnd(rawLine);
        if (lineNumber == 1) {
            if (line != kFormatLine) return fail();
            continue;
        }
        // Tested before anything else, so a comment inside a message leaves no empty line behind.
        if (!line.empty() && line.front() == '#') continue;
        const int32_t value = MessageNumberOf(line);
        if (value == -2) return fail();
        if (value >= 0) {
            finish();
            inMessage = true;
            number = static_cast<uint16_t>(value);
            continue;
        }
        if (line.find('\r') != std::string_view::npos) return fail();  // a lone CR inside a line
        if (!inMessage) {
            if (!line.empty()) return fail();  // text before the first message
            continue;
        }
        lines.push_back(line);
    }
    if (lineNumber == 0) return fail();
    finish();

    // Find needs ascending numbers, and sorting puts duplicates side by side for the check below.
    std::stable_sort(messages.begin(), messages.end(),
                     [](const RawMessage& a, const RawMessage& b) { return a.number < b.number; });
    for (size_t i = 1; i < messages.size(); ++i) {
        if (messages[i].number == messages[i - 1].number) {
            lineNumber = 0;  // a duplicate has no single wrong line
            return fail();
        }
    }
    table.numbers.reserve(messages.size());
    table.firstPiece.reserve(messages.size() + 1);
    for (const RawMessage& message : messages) {
        table.numbers.push_back(message.number);
        table.firstPiece.push_back(static_cast<uint32_t>(table.pieces.size()));
        AppendPieces(message.text, table);
    }
    // Closing entry, so that the last message has an end as well. A message without text has two
    // equal neighbours here.
    table.firstPiece.push_back(static_cast<uint32_t>(table.pieces.size()));
    return 0;
}

MessageTable ConvertMessageTable(const MessageTable& source, TextConverter convert) {
    MessageTable result;
    // Both can be copied because exactly one piece is written for each source piece, in the same
    // order.
    result.numbers = source.numbers;
    result.firstPiece = source.firstPiece;
    result.pieces.reserve(source.pieces.size());

    // Convert all literal pieces in one call, separated by a control character
    // that no message holds and that no code page maps to anything else; fall
    // back to one call per piece if the separators do not come back intact.
    constexpr char kSeparator = '\x01';
    std::string joined;
    joined.reserve(source.text.size() + source.pieces.size());
    size_t literals = 0;
    for (const MessagePiece& piece : source.pieces) {
        if (piece.insertion) continue;
        if (literals++) joined += kSeparator;
        joined.append(source.text, piece.offset, piece.length);
    }
    const std::string converted = literals ? convert(joined) : std::string();
    // Views into `converted`, which must stay unchanged until the last piece is copied.
    std::vector<std::string_view> parts;
    if (literals) {
        size_t start = 0;
        while (true) {
            const size_t next = converted.find(kSeparator, start);
            if (next == std::string::npos) {
                parts.emplace_back(converted.data() + start, converted.size() - start);
                break;
            }
            parts.emplace_back(converted.data() + start, next - start);
            start = next + 1;
        }
    }
    const bool oneCall = parts.size() == literals;
    size_t literal = 0;
    for (const MessagePiece& piece : source.pieces) {
        if (piece.insertion) {
            result.pieces.push_back(piece);
            continue;
        }
        // Declared outside the branch, since `text` may point into it until the append below.
        std::string single;
        std::string_view text;
        if (oneCall) {
            text = parts[literal];
        } else {
            single = convert(std::string_view(source.text).substr(piece.offset, piece.length));
            text = single;
        }
        ++literal;
        // Offsets are counted anew because conversion changes byte counts: a two-byte UTF-8 umlaut
        // is one byte in code page 437.
        result.pieces.push_back(
            {static_cast<uint32_t>(result.text.size()), static_cast<uint32_t>(text.size()), 0});
        result.text.append(text);
    }
    return result;
}

uint16_t FillMessage(const MessageTable& table, ptrdiff_t index, const char* const* insertions,
                     uint16_t insertionCount, char* buffer, size_t capacity, size_t* textLength) {
    // `index` is not checked: it must come from Find and not be -1.
    const MessagePiece* first = table.pieces.data() + table.firstPiece[index];
    const MessagePiece* last = table.pieces.data() + table.firstPiece[index + 1];
    // Indexed by insertion number, 1 to 9. Zero stands for missing or empty, and the second pass
    // skips both.
    size_t insertionLength[10] = {};
    size_t total = 0;
    for (const MessagePiece* piece = first; piece != last; ++piece) {
        if (!piece->insertion) {
            total += piece->length;
        } else if (piece->insertion <= insertionCount && insertions[piece->insertion - 1]) {
            size_t& length = insertionLength[piece->insertion];
            if (!length) length = std::strlen(insertions[piece->insertion - 1]);
            total += length;
        }
    }
    // Stored before the capacity test, so that a caller with too small a buffer learns the length
    // needed.
    if (textLength) *textLength = total;
    // Equal is already too long because of the terminating zero: 10 bytes of text need a capacity
    // of 11.
    if (total >= capacity) return kTooLong;

    char* out = buffer;
    for (const MessagePiece* piece = first; piece != last; ++piece) {
        if (!piece->insertion) {
            std::memcpy(out, table.text.data() + piece->offset, piece->length);
            out += piece->length;
        } else if (const size_t length = insertionLength[piece->insertion]) {
            std::memcpy(out, insertions[piece->insertion - 1], length);
            out += length;
        }
    }
    *out = '\0';
    return 0;
}
