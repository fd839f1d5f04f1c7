// Texts kept once per pass: sets of the texts already placed in the record
// store's arena, so that records with equal texts share one copy, and a
// table that keeps a value for each text. Texts are byte strings: a zero
// byte inside is part of the text. A table may be bounded: once full it
// finds what it holds and takes no more. Also a table of values by number.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "platform/window/recordstore.h"

// Copies of texts packed one after another in memory of their own, for keys
// that only a table reads: they lie close together, so that the comparison
// that confirms a hit mostly finds its bytes in the processor's cache (copies
// in a store's arena lie scattered among its records).
class PackedTexts {
public:
    // A zero-terminated copy of `text`; null when memory runs out.
    const char* Copy(std::string_view text) {
        const size_t bytes = text.size() + 1;
        if (bytes > left_) {
            const size_t size = bytes > kChunkSize ? bytes : kChunkSize;
            char* chunk = new (std::nothrow) char[size];
            if (!chunk) return nullptr;
            try {
                chunks_.emplace_back(chunk);
            } catch (const std::bad_alloc&) {
                delete[] chunk;
                return nullptr;
            }
            next_ = chunk;
            left_ = size;
        }
        char* copy = next_;
        std::memcpy(copy, text.data(), text.size());
        copy[text.size()] = '\0';
        next_ += bytes;
        left_ -= bytes;
        return copy;
    }
    void Clear() {
        std::vector<std::unique_ptr<char[]>>().swap(chunks_);
        next_ = nullptr;
        left_ = 0;
    }

private:
    static constexpr size_t kChunkSize = 64 * 1024;
    std::vector<std::unique_ptr<char[]>> chunks_;
    char* next_ = nullptr;
    size_t left_ = 0;
};

// Open addressing with linear probing, as the tables below keep it: the
// slots twice as many (`first` when there are none yet), each used slot
// placed anew by its hash; false when memory runs out.
template <typename Slot, typename IsUsed, typename HashOf>
bool GrowSlots(std::vector<Slot>& slots, size_t first, IsUsed isUsed, HashOf hashOf) {
    const size_t size = slots.empty() ? first : slots.size() * 2;
    std::vector<Slot> grown;
    try {
        grown.resize(size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const size_t mask = size - 1;
    for (const Slot& slot : slots) {
        if (!isUsed(slot)) continue;
        size_t at = hashOf(slot) & mask;
        while (isUsed(grown[at])) at = (at + 1) & mask;
        grown[at] = slot;
    }
    slots.swap(grown);
    return true;
}

// Open addressing over the arena copies of the texts, a power of two in size
// and at most three quarters full. `Value` is kept with each text.
template <typename Value>
class TextTable {
public:
    struct Entry {
        const char* text = nullptr;  // zero-terminated, in the store's arena
        uint32_t hash = 0;
        uint32_t length = 0;
        [[no_unique_address]] Value value{};
    };

    explicit TextTable(size_t maxEntries = SIZE_MAX) : maxEntries_(maxEntries) {}

    // The entry of `text`, or null. The entry stays valid until the next call.
    Entry* Find(std::string_view text) {
        if (slots_.empty()) return nullptr;
        const uint32_t hash = HashOf(text);
        const size_t mask = slots_.size() - 1;
        for (size_t at = hash & mask; slots_[at].text; at = (at + 1) & mask) {
            if (Matches(slots_[at], text, hash)) return &slots_[at];
        }
        return nullptr;
    }

    // The entry of `text`; a new one (its text copied into the store's arena,
    // its value the default) when there was none, with `added` set. Null when
    // memory runs out, or when the text is new and the table full. The entry
    // stays valid until the next call.
    Entry* FindOrAdd(RecordStore& store, std::string_view text, bool& added) {
        return FindOrAddWith(text, added, [&store](std::string_view copied) { return store.CopyText(copied); });
    }
    // The same for a table whose texts are keys only: a new text is copied
    // into the table's own packed memory, not into a store's arena.
    Entry* FindOrAdd(std::string_view text, bool& added) {
        return FindOrAddWith(text, added, [this](std::string_view copied) { return keys_.Copy(copied); });
    }

    bool Full() const { return used_ >= maxEntries_; }
    size_t Size() const { return used_; }

    // Forgets every text (the store's arena is about to go, or a new pass begins).
    void Clear() {
        std::vector<Entry>().swap(slots_);
        used_ = 0;
        recent_.fill(0);
        keys_.Clear();
    }

private:
    static constexpr size_t kFirstSize = 1024;

    template <typename CopyFn>
    Entry* FindOrAddWith(std::string_view text, bool& added, CopyFn copyText) {
        added = false;
        const uint32_t hash = HashOf(text);
        // A text that comes again soon is found through the small table of the
        // texts met last, in memory the processor still holds.
        uint32_t& recent = recent_[hash % recent_.size()];
        if (recent != 0) {
            Entry& entry = slots_[recent - 1];
            if (Matches(entry, text, hash)) return &entry;
        }
        if ((used_ + 1) * 4 > slots_.size() * 3 && !Grow()) return nullptr;
        const size_t mask = slots_.size() - 1;
        size_t at = hash & mask;
        for (; slots_[at].text; at = (at + 1) & mask) {
            if (Matches(slots_[at], text, hash)) {
                recent_[hash % recent_.size()] = static_cast<uint32_t>(at + 1);
                return &slots_[at];
            }
        }
        if (used_ >= maxEntries_) return nullptr;
        const char* copy = copyText(text);
        if (!copy) return nullptr;
        slots_[at] = Entry{copy, hash, static_cast<uint32_t>(text.size()), Value{}};
        ++used_;
        recent_[hash % recent_.size()] = static_cast<uint32_t>(at + 1);
        added = true;
        return &slots_[at];
    }

    static uint32_t HashOf(std::string_view text) {
        return static_cast<uint32_t>(std::hash<std::string_view>{}(text));
    }

    static bool Matches(const Entry& entry, std::string_view text, uint32_t hash) {
        return entry.hash == hash && entry.length == text.size() &&
               std::memcmp(entry.text, text.data(), text.size()) == 0;
    }

    bool Grow() {
        if (!GrowSlots(
                slots_, kFirstSize, [](const Entry& entry) { return entry.text != nullptr; },
                [](const Entry& entry) { return size_t{entry.hash}; }))
            return false;
        recent_.fill(0);
        return true;
    }

    size_t maxEntries_;
    std::vector<Entry> slots_;
    size_t used_ = 0;
    std::array<uint32_t, 1024> recent_{};  // slot index + 1 by hash; 0 = none
    PackedTexts keys_;                      // the texts of a table of keys only
};

struct NoValue {};

// A set of texts: each text is copied into the arena once.
class TextPool {
public:
    // The pooled copy of `text`, or null when memory runs out.
    const char* Intern(RecordStore& store, std::string_view text) {
        bool added = false;
        const auto* entry = table_.FindOrAdd(store, text, added);
        return entry ? entry->text : nullptr;
    }
    void Clear() { table_.Clear(); }

private:
    TextTable<NoValue> table_;
};

// An exact table of values by 64-bit number (0 is no number), open
// addressing, a power of two in size and at most three quarters full: a value
// is found by its number alone, without reading any text.
template <typename Value>
class NumberTable {
public:
    // The value of `key`, or null. Valid until the next Add.
    const Value* Find(uint64_t key) const {
        if (slots_.empty()) return nullptr;
        const size_t mask = slots_.size() - 1;
        for (size_t at = SlotOf(key, mask); slots_[at].key != 0; at = (at + 1) & mask) {
            if (slots_[at].key == key) return &slots_[at].value;
        }
        return nullptr;
    }
    // Adds `value` for a `key` not in the table; false when memory runs out.
    bool Add(uint64_t key, const Value& value) {
        if (key == 0) return false;
        if ((used_ + 1) * 4 > slots_.size() * 3 && !Grow()) return false;
        const size_t mask = slots_.size() - 1;
        size_t at = SlotOf(key, mask);
        while (slots_[at].key != 0) at = (at + 1) & mask;
        slots_[at] = Slot{key, value};
        ++used_;
        return true;
    }
    size_t Size() const { return used_; }
    void Clear() {
        std::vector<Slot>().swap(slots_);
        used_ = 0;
    }

private:
    static constexpr size_t kFirstSize = 1024;
#pragma pack(push, 4)
    struct Slot {
        uint64_t key = 0;
        Value value{};
    };
#pragma pack(pop)

    static size_t SlotOf(uint64_t key, size_t mask) {
        return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    }

    bool Grow() {
        return GrowSlots(
            slots_, kFirstSize, [](const Slot& slot) { return slot.key != 0; },
            [](const Slot& slot) { return SlotOf(slot.key, SIZE_MAX); });
    }

    std::vector<Slot> slots_;
    size_t used_ = 0;
};
