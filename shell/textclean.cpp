// Turning message-file texts (lines ended by CR LF, empty lines between
// paragraphs) into running text, in place. Searches step over double-byte
// characters of the active code page, so a second byte is never taken for a
// control character or a blank.
#include <cstring>

#include "platform/base/base.h"
#include "shell/shell.h"

namespace {

// Offset of the first single-byte character `c` in `text`, or -1.
ptrdiff_t FindCharacter(const char* text, char c) {
    for (const char* p = text; *p; p += CharLength(p)) {
        if (*p == c) return p - text;
    }
    return -1;
}

}  // namespace

void JoinMessageLines(char* text) {
    if (!text) return;
    // Each carriage return becomes a blank, or a tab (a paragraph mark) when it
    // follows the one replaced before within two characters: an empty line or
    // a line of one character. Line feeds go.
    bool havePrevious = false;
    ptrdiff_t previous = 0;
    while (true) {
        const ptrdiff_t cr = FindCharacter(text, '\r');
        if (cr >= 0) {
            text[cr] = (!havePrevious || cr > previous + 2) ? ' ' : '\t';
            havePrevious = true;
            previous = cr;
        }
        const ptrdiff_t lf = FindCharacter(text, '\n');
        if (lf >= 0) std::memmove(text + lf, text + lf + 1, std::strlen(text + lf + 1) + 1);
        if (cr < 0 && lf < 0) break;
    }
    // The first paragraph mark ends as a blank, every later one as a carriage return.
    bool first = true;
    for (char* p = text; *p; p += CharLength(p)) {
        if (*p != '\t') continue;
        *p = first ? ' ' : '\r';
        first = false;
    }
}

void SqueezeBlanks(char* text) {
    if (!text) return;
    // Taking two blanks out of the first run of three until none is left leaves
    // each run of three or more blanks as one blank when odd, two when even.
    char* out = text;
    const char* p = text;
    while (*p) {
        if (*p != ' ') {
            const size_t length = CharLength(p);
            std::memmove(out, p, length);
            out += length;
            p += length;
            continue;
        }
        size_t run = 0;
        while (p[run] == ' ') ++run;
        const size_t keep = run < 3 ? run : (run % 2 ? 1 : 2);
        std::memset(out, ' ', keep);
        out += keep;
        p += run;
    }
    *out = '\0';
}
