// Texts that many records share, found by a byte-string key: a flat,
// open-addressed table whose keys lie end to end in one pool. It holds at
// most a fixed number of keys; beyond that lookups still work and new keys
// are not kept. Keys are never empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TextCache {
public:
    explicit TextCache(size_t maxKeys) : maxKeys_(maxKeys) {}
    // The value kept for `key`; false when there is none.
    bool Find(std::string_view key, const char*& value) const;
    // Keeps `value` for `key` (a key not yet kept), unless the table is full.
    void Add(std::string_view key, const char* value);
    void Clear();
    size_t Size() const { return size_; }

private:
    struct Slot {
        uint64_t hash = 0;
        uint32_t keyOffset = 0;
        uint32_t keyLength = 0;
        const char* value = nullptr;
        bool Used() const { return keyLength != 0; }
    };
    size_t SlotIndex(uint64_t hash) const { return static_cast<size_t>(hash) & (slots_.size() - 1); }

    size_t maxKeys_;
    size_t size_ = 0;
    std::vector<Slot> slots_;
    std::string pool_;
};
