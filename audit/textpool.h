// Texts kept once per pass: a set of the texts already placed in the record
// store's arena, so that records with equal texts share one copy.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/window/recordstore.h"

class TextPool {
public:
    // The pooled copy of `text` (zero-terminated, in the store's arena), or
    // null when memory runs out.
    const char* Intern(RecordStore& store, std::string_view text);
    // Forgets every text (the store's arena is about to go, or a new pass begins).
    void Clear();

private:
    struct Slot {
        const char* text = nullptr;
        uint32_t hash = 0;
        uint32_t length = 0;
    };
    bool Grow();
    std::vector<Slot> slots_;  // open addressing, a power of two in size
    size_t used_ = 0;
};
