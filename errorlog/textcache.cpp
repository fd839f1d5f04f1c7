/*
 * Lookups and insertions both start at the slot the hash selects and step forward, wrapping at the
 * end, until a free slot ends the run. Add builds the table for the first key it keeps, and Clear
 * gives the memory back so that a later Add builds it anew. The slots hold bare value pointers, so
 * the texts must outlive their entries.
 */
#include "errorlog/textcache.h"

#include <functional>

namespace {
uint64_t HashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }
}  // namespace

bool TextCache::Find(std::string_view key, const char*& value) const {
    if (slots_.empty()) return false;
    const uint64_t hash = HashOf(key);
    for (size_t i = SlotIndex(hash);; i = (i + 1) & (slots_.size() - 1)) {
        const Slot& slot = slots_[i];
        if (!slot.Used()) return false;
        if (slot.hash == hash && std::string_view(pool_.data() + slot.keyOffset, slot.keyLength) == key) {
            value = slot.value;
            return true;
        }
    }
}

void TextCache::Add(std::string_view key, const char* value) {
    // A zero length marks a free slot, which rules out empty keys, and pool offsets are 32 bits
    // wide.
    if (key.empty() || size_ >= maxKeys_ || pool_.size() + key.size() > UINT32_MAX) return;
    if (slots_.empty()) {
        // Stays a power of two because the index masks with size - 1; 100 keys give 256 slots.
        size_t capacity = 64;
        while (capacity < maxKeys_ * 2) capacity *= 2;  // at most half full: short probe runs
        slots_.resize(capacity);
    }
    const uint64_t hash = HashOf(key);
    size_t i = SlotIndex(hash);
    while (slots_[i].Used()) i = (i + 1) & (slots_.size() - 1);
    slots_[i] = Slot{hash, static_cast<uint32_t>(pool_.size()), static_cast<uint32_t>(key.size()), value};
    pool_.append(key);
    ++size_;
}

void TextCache::Clear() {
    slots_.clear();
    slots_.shrink_to_fit();
    pool_.clear();
    pool_.shrink_to_fit();
    size_ = 0;
}
