/*
 * Finds a text by hash and linear probing, and copies it into the store's arena only when no equal
 * one is there. The slots merely point into that arena, so Clear must run before a pool is used
 * with another store. When memory runs out, Intern returns null and the set stays usable.
 */
#include "audit/textpool.h"

#include <cstring>
#include <functional>
#include <new>

namespace {
constexpr size_t kFirstSize = 1024;
}

void TextPool::Clear() {
    std::vector<Slot>().swap(slots_);
    used_ = 0;
}

bool TextPool::Grow() {
    const size_t size = slots_.empty() ? kFirstSize : slots_.size() * 2;
    std::vector<Slot> grown;
    try {
        grown.resize(size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const size_t mask = size - 1;
    for (const Slot& slot : slots_) {
        if (!slot.text) continue;
        // The kept hash spares hashing the text again; the wider mask may give it a new place.
        size_t at = slot.hash & mask;
        while (grown[at].text) at = (at + 1) & mask;
        grown[at] = slot;
    }
    slots_.swap(grown);
    return true;
}

const char* TextPool::Intern(RecordStore& store, std::string_view text) {
    // At most three quarters full, so that a probe ends soon.
    if ((used_ + 1) * 4 > slots_.size() * 3 && !Grow()) return nullptr;
    const auto hash = static_cast<uint32_t>(std::hash<std::string_view>{}(text));
    // Taken after Grow, which may have doubled the table.
    const size_t mask = slots_.size() - 1;
    size_t at = hash & mask;
    for (;; at = (at + 1) & mask) {
        const Slot& slot = slots_[at];
        if (!slot.text) break;
        if (slot.hash == hash && slot.length == text.size() &&
            std::memcmp(slot.text, text.data(), text.size()) == 0)
            return slot.text;
    }
    const char* copy = store.CopyText(text);
    if (!copy) return nullptr;
    slots_[at] = Slot{copy, hash, static_cast<uint32_t>(text.size())};
    ++used_;
    return copy;
}
