/*
 * Turns raw bytes into a hexadecimal dump. The string is sized once and then filled through a bare
 * pointer, so the size formula and the loop must agree to the character.
 */
#include <cstddef>
#include <cstdint>
#include <string>

#include "errorlog/errorlog.h"

namespace {
constexpr size_t kBytesPerLine = 16;
constexpr size_t kFullLineChars = 2 + 3 * kBytesPerLine + 7 + kBytesPerLine + 1;  // 74
constexpr char kHexDigits[] = "0123456789ABCDEF";
}  // namespace

std::string FormatHexDump(const uint8_t* data, size_t length) {
    std::string text;
    if (!data || length == 0) return text;
    const size_t fullLines = length / kBytesPerLine;
    const size_t rest = length % kBytesPerLine;
    // 20 bytes make one full line and a rest of 4: 74 + 2 + 12 = 88 characters.
    text.resize(fullLines * kFullLineChars + (rest ? 2 + 3 * rest : 0));

    char* out = text.data();
    char characters[kBytesPerLine];
    for (size_t i = 0; i < length; ++i) {
        const uint8_t byte = data[i];
        const size_t column = i % kBytesPerLine;
        if (column == 0) {
            *out++ = ' ';
            *out++ = ' ';
        }
        *out++ = kHexDigits[byte >> 4];
        *out++ = kHexDigits[byte & 0x0F];
        *out++ = ' ';
        // Anything but printable ASCII becomes a dot, so control bytes cannot disturb the line.
        characters[column] = (byte >= 32 && byte <= 126) ? static_cast<char>(byte) : '.';
        if (column == kBytesPerLine - 1) {
            for (int blank = 0; blank < 7; ++blank) *out++ = ' ';
            for (char c : characters) *out++ = c;
            *out++ = '\n';
        }
    }
    return text;
}
