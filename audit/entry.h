// An audit entry as the network service delivers it, read with checked
// bounds: little-endian numbers, a 12-byte header, then the type data
// (16-bit words and zero-terminated texts, located by text offsets counted
// from the first byte of the type data).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr uint32_t kAuditEntryHeaderSize = 12;  // length, reserved, time, type, data offset

// Word positions in the type data of the fields a type carries; -1 = none.
struct AuditTypeLayout {
    int8_t workstation = -1;
    int8_t user = -1;
    int8_t object = -1;
    int8_t code = -1;
    int8_t secondCode = -1;  // type 13
    int8_t bits = -1;        // permission bits (7, 8, 18) or status bits (11)
};

// The fields of types 0-19; 20 and above have none that is read.
inline constexpr AuditTypeLayout kAuditLayouts[20] = {
    {.code = 0},                                                             // 0
    {.workstation = 0, .user = 2, .code = 4},                                // 1
    {.workstation = 0, .user = 2, .code = 4},                                // 2
    {.workstation = 0, .user = 2},                                           // 3
    {.workstation = 0, .user = 2, .object = 4},                              // 4
    {.workstation = 0, .user = 2, .object = 4, .code = 8},                   // 5
    {.workstation = 0, .user = 2, .object = 4, .code = 6},                   // 6
    {.workstation = 0, .user = 2, .object = 4, .bits = 6},                   // 7
    {.workstation = 0, .user = 2, .object = 4, .bits = 6},                   // 8
    {.workstation = 0, .user = 2, .object = 6, .code = 12},                  // 9
    {.workstation = 0, .user = 2},                                           // 10
    {.workstation = 0, .user = 2, .object = 4, .bits = 6},                   // 11
    {.workstation = 0, .user = 2, .object = 4, .code = 6},                   // 12
    {.workstation = 0, .user = 2, .object = 4, .code = 6, .secondCode = 8},  // 13
    {.workstation = 0, .user = 2, .code = 4},                                // 14
    {.workstation = 0, .user = 2},                                           // 15
    {.workstation = 0, .user = 2, .code = 4},                                // 16
    {.workstation = 0, .user = 2, .code = 6},                                // 17
    {.workstation = 0, .user = 2, .object = 4, .bits = 6},                   // 18
    {.workstation = 0, .user = 2, .object = 4, .code = 6},                   // 19
};

constexpr AuditTypeLayout AuditLayoutOf(uint16_t type) {
    return type < 20 ? kAuditLayouts[type] : AuditTypeLayout{};
}

// One entry of a block whose length has been checked against the block.
struct AuditEntry {
    const uint8_t* bytes = nullptr;
    uint32_t length = 0;  // at least kAuditEntryHeaderSize

    static uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
    uint32_t Time() const {
        return static_cast<uint32_t>(bytes[4]) | (static_cast<uint32_t>(bytes[5]) << 8) |
               (static_cast<uint32_t>(bytes[6]) << 16) | (static_cast<uint32_t>(bytes[7]) << 24);
    }
    uint16_t Type() const { return U16(bytes + 8); }

    // The word at `position` of the type data; false when there is no such
    // field or the entry ends before it (a word the entry does not hold is
    // taken as absent, never read from the bytes that follow).
    bool Word(int8_t position, uint16_t& value) const {
        if (position < 0) return false;
        const uint32_t at = kAuditEntryHeaderSize + static_cast<uint32_t>(position);
        if (at + 2 > length) return false;
        value = U16(bytes + at);
        return true;
    }

    // Where a text offset word points: false when the word is absent or 0.
    // `inside` tells whether the text and its terminating zero lie in the entry.
    bool TextOffset(int8_t position, uint32_t& at, bool& inside) const {
        uint16_t offset = 0;
        if (!Word(position, offset) || offset == 0) return false;
        at = kAuditEntryHeaderSize + offset;
        inside = at < length && std::memchr(bytes + at, 0, length - at) != nullptr;
        return true;
    }

    // The text that the word at `position` locates, or null when the word is
    // absent or 0. Only for entries that passed TextsInside().
    const char* Text(int8_t position) const {
        uint32_t at = 0;
        bool inside = false;
        if (!TextOffset(position, at, inside) || !inside) return nullptr;
        return reinterpret_cast<const char*>(bytes + at);
    }

    // Every text the entry's type reads lies inside the entry with its zero.
    bool TextsInside() const {
        const uint16_t type = Type();
        if (type == 0 || type > 19) return true;
        const AuditTypeLayout layout = AuditLayoutOf(type);
        for (int8_t position : {layout.workstation, layout.user, layout.object}) {
            uint32_t at = 0;
            bool inside = false;
            if (TextOffset(position, at, inside) && !inside) return false;
        }
        return true;
    }
};
