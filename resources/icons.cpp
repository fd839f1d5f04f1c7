// The icons of the two programs as XPM data: resource 1 (faultview: a log
// page with a red alert sign) and 3 (trailview: a log page under a
// magnifying glass with a check mark). The installed PNG icons in apps/ are
// rendered from this data.
#include "resources/icons.h"

#include "resources/resources.h"

// Holds two icons as XPM text and returns one of them by resource id. In each array the first
// string gives width, height, number of colours and characters per pixel, then come the colour
// lines and then the pixel rows. Here "32 32 7 1" means 7 colour lines and 32 rows of 32
// characters, 40 strings in all. The arrays are declared without a length in icons.h, so a reader
// can take the size only from that first string, which must match the lines below it.
extern const char* const kFaultviewIconXpm[] = {
    "32 32 7 1",
    "  c None",
    "w c #FFFFFF",
    "k c #303030",
    "f c #C8C8C8",
    "l c #7A7A7A",
    "r c #D42A1E",
    "d c #7A130C",
    "                                ",
    "                                ",
    "    kkkkkkkkkkkkkkk             ",
    "    kwwwwwwwwwwwwwkk            ",
    "    kwwwwwwwwwwwwwkfk           ",
    "    kwwwwwwwwwwwwwkffk          ",
    "    kwwwwwwwwwwwwwkfffk         ",
    "    kwwwwwwwwwwwwwkkkkkk        ",
    "    kwwwwwwwwwwwwwwwwwwk        ",
    "    kwwwwwwwwwwwwwwwwwwk        ",
    "    kwwllllllllllllllwwk        ",
    "    kwwwwwwwwwwwwwwwwwwk        ",
    "    kwwwwwwwwwwwwwwwwwwk        ",
    "    kwwllllllllllllllwwk        ",
    "    kwwwwwwwwwwwwwwddddddd      ",
    "    kwwwwwwwwwwwwdddrrrrrddd    ",
    "    kwwlllllllllddrrrrrrrrrdd   ",
    "    kwwwwwwwwwwddrrrrrwwrrrrdd  ",
    "    kwwwwwwwwwwdrrrrrrwwrrrrrd  ",
    "    kwwlllllllddrrrrrrwwrrrrrdd ",
    "    kwwwwwwwwwdrrrrrrrwwrrrrrrd ",
    "    kwwwwwwwwwdrrrrrrrwwrrrrrrd ",
    "    kwwllllllldrrrrrrrwwrrrrrrd ",
    "    kwwwwwwwwwdrrrrrrrwwrrrrrrd ",
    "    kwwwwwwwwwdrrrrrrrwwrrrrrrd ",
    "    kwwlllllllddrrrrrrrrrrrrrdd ",
    "    kwwwwwwwwwwdrrrrrrwwrrrrrd  ",
    "    kwwwwwwwwwwddrrrrrwwrrrrdd  ",
    "    kwwwwwwwwwwwddrrrrrrrrrdd   ",
    "    kkkkkkkkkkkkkdddrrrrrddd    ",
    "                   ddddddd      ",
    "                                ",
};

// Nine colours make this array 1 + 9 + 32 = 42 strings long. A new colour needs its own line
// before the pixel rows and a higher count in the first string; otherwise a reader would take a
// colour line for a pixel row, or the reverse. The key "c" before a colour value is the XPM mark
// for colour displays; the pixel character is the first one on the line, which for the check mark
// is also a c.
extern const char* const kTrailviewIconXpm[] = {
    "32 32 9 1",
    "  c None",
    "w c #FFFFFF",
    "k c #303030",
    "f c #C8C8C8",
    "l c #7A7A7A",
    "b c #1F4E9A",
    "g c #CFE3FA",
    "h c #5A3A1A",
    "c c #1E7A2E",
    "                                ",
    "                                ",
    "    kkkkkkkkkkkkkkk             ",
    "    kwwwwwwwwwwwwwkk            ",
    "    kwwwwwwwwwwwwwkfk           ",
    "    kwwwwwwwwwwwwwkffk          ",
    "    kwwwwwwwwwwwwwkfffk         ",
    "    kwwwwwwwwwwwwwkkkkkk        ",
    "    kwwwwwwwwwwwwwwwwwwk        ",
    "    kwwwwwwwwwwwwwwwwwwk        ",
    "    kwwllllllllllllllwwk        ",
    "    kwwwwwwwwwwwwbbbbbwk        ",
    "    kwwwwwwwwwwbbbbbbbbb        ",
    "    kwwlllllllbbbbgggbbbb       ",
    "    kwwwwwwwwbbbgggggggbbb      ",
    "    kwwwwwwwwbbgggggggggbb      ",
    "    kwwlllllbbbgggggggcgbbb     ",
    "    kwwwwwwwbbgggggggccggbb     ",
    "    kwwwwwwwbbggcgggccgggbb     ",
    "    kwwlllllbbggccgccggggbb     ",
    "    kwwwwwwwbbbggcccggggbbb     ",
    "    kwwwwwwwwbbgggcgggggbb      ",
    "    kwwllllllbbbgggggggbbb      ",
    "    kwwwwwwwwwbbbbgggbbbhh      ",
    "    kwwwwwwwwwwbbbbbbbbbhhh     ",
    "    kwwllllllllwwbbbbbwk hhh    ",
    "    kwwwwwwwwwwwwwwwwwwk  hhh   ",
    "    kwwwwwwwwwwwwwwwwwwk   hhh  ",
    "    kwwwwwwwwwwwwwwwwwwk    hhh ",
    "    kkkkkkkkkkkkkkkkkkkk     hhh",
    "                              h ",
    "                                ",
};

// Returns a pointer to the first string of the static array, so the caller must not free it. An id
// other than 1 or 3 gives null.
const char* const* FindIconXpm(uint16_t id) {
    switch (id) {
        case 1:
            return kFaultviewIconXpm;
        case 3:
            return kTrailviewIconXpm;
        default:
            return nullptr;
    }
}
