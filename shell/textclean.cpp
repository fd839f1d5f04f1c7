// Turning message-file texts (lines ended by CR LF, empty lines between
// paragraphs) into running text, in place. Searches step over double-byte
// characters of the active code page, so a second byte is never taken for a
// control character or a blank.
#include <cstring>

#include "platform/base/base.h"
#include "shell/shell.h"

namespace {

// Whether the active code page has double-byte characters: 0x81 is a lead
// byte in each that has them. Without them every byte is a character.
bool HasDoubleByteCharacters() { return IsDbcsLeadByte(0x81); }

// Offset of the first single-byte character `c` in `text`, or -1.
ptrdiff_t FindCharacter(const char* text, char c, bool doubleBytes) {
    if (!doubleBytes) {
        const char* found = std::strchr(text, c);
        return found ? found - text : -1;
    }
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
    const bool doubleBytes = HasDoubleByteCharacters();
    bool havePrevious = false;
    ptrdiff_t previous = 0;
    while (true) {
        const ptrdiff_t cr = FindCharacter(text, '\r', doubleBytes);
        if (cr >= 0) {
            text[cr] = (!havePrevious || cr > previous + 2) ? ' ' : '\t';
            havePrevious = true;
            previous = cr;
        }
        const ptrdiff_t lf = FindCharacter(text, '\n', doubleBytes);
        if (lf >= 0) std::memmove(text + lf, text + lf + 1, std::strlen(text + lf + 1) + 1);
        if (cr < 0 && lf < 0) break;
    }
    // The first paragraph mark ends as a blank, every later one as a carriage return.
    bool first = true;
    for (ptrdiff_t at = FindCharacter(text, '\t', doubleBytes); at >= 0;) {
        text[at] = first ? ' ' : '\r';
        first = false;
        const ptrdiff_t next = FindCharacter(text + at + 1, '\t', doubleBytes);
        at = next < 0 ? -1 : at + 1 + next;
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
