// Small text routines of the audit presentation.
#pragma once

#include <cstddef>
#include <cstring>

#include "platform/base/base.h"
#include "shell/shell.h"

// Bytes of the character at `text`: lead bytes of double-byte characters lie
// above 0x80 in every double-byte code page, so plain ASCII needs no lookup.
inline size_t CharBytes(const char* text) {
    return static_cast<unsigned char>(*text) < 0x80 ? 1 : CharLength(text);
}

// Bytes of the longest start of `text` that holds at most `capacity` bytes
// and ends at a character boundary.
inline size_t CutAtCharacter(const char* text, size_t capacity) {
    const size_t whole = strnlen(text, capacity + 1);
    if (whole <= capacity) return whole;
    size_t at = 0;
    while (text[at]) {
        const size_t length = CharBytes(text + at);
        if (at + length > capacity) break;
        at += length;
    }
    return at;
}

// JoinMessageLines and then SqueezeBlanks, in place. Both leave a text
// without line ends, tabs and runs of three blanks unchanged, and such
// bytes are never the second byte of a double-byte character, so those
// texts are passed over.
inline void CleanMessageText(char* text) {
    if (std::strpbrk(text, "\r\n\t")) JoinMessageLines(text);
    if (std::strstr(text, "   ")) SqueezeBlanks(text);
}
