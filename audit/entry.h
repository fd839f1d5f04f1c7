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

constexpr AuditTypeLayout AuditLayoutOf(uint16_t type) {
    switch (type) {
        case 0:
            return {.code = 0};
        case 1:
        case 2:
            return {.workstation = 0, .user = 2, .code = 4};
        case 3:
        case 10:
        case 15:
            return {.workstation = 0, .user = 2};
        case 4:
            return {.workstation = 0, .user = 2, .object = 4};
        case 5:
            return {.workstation = 0, .user = 2, .object = 4, .code = 8};
        case 6:
        case 12:
        case 19:
            return {.workstation = 0, .user = 2, .object = 4, .code = 6};
        case 7:
        case 8:
        case 11:
        case 18:
            return {.workstation = 0, .user = 2, .object = 4, .bits = 6};
        case 9:
            return {.workstation = 0, .user = 2, .object = 6, .code = 12};
        case 13:
            return {.workstation = 0, .user = 2, .object = 4, .code = 6, .secondCode = 8};
        case 14:
        case 16:
            return {.workstation = 0, .user = 2, .code = 4};
        case 17:
            return {.workstation = 0, .user = 2, .code = 6};
        default:
            return {};  // 20 and above: nothing is read
    }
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
