// Texts kept once per pass: sets of the texts already placed in the record
// store's arena, so that records with equal texts share one copy, and a
// table that keeps a value for each text. Texts are byte strings: a zero
// byte inside is part of the text. A table may be bounded: once full it
// finds what it holds and takes no more.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <string_view>
#include <vector>

#include "platform/window/recordstore.h"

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
        const char* copy = store.CopyText(text);
        if (!copy) return nullptr;
        slots_[at] = Entry{copy, hash, static_cast<uint32_t>(text.size()), Value{}};
        ++used_;
        recent_[hash % recent_.size()] = static_cast<uint32_t>(at + 1);
        added = true;
        return &slots_[at];
    }

    bool Full() const { return used_ >= maxEntries_; }
    size_t Size() const { return used_; }

    // Forgets every text (the store's arena is about to go, or a new pass begins).
    void Clear() {
        std::vector<Entry>().swap(slots_);
        used_ = 0;
        recent_.fill(0);
    }

private:
    static constexpr size_t kFirstSize = 1024;

    static uint32_t HashOf(std::string_view text) {
        return static_cast<uint32_t>(std::hash<std::string_view>{}(text));
    }

    static bool Matches(const Entry& entry, std::string_view text, uint32_t hash) {
        return entry.hash == hash && entry.length == text.size() &&
               std::memcmp(entry.text, text.data(), text.size()) == 0;
    }

    bool Grow() {
        const size_t size = slots_.empty() ? kFirstSize : slots_.size() * 2;
        std::vector<Entry> grown;
        try {
            grown.resize(size);
        } catch (const std::bad_alloc&) {
            return false;
        }
        const size_t mask = size - 1;
        for (const Entry& entry : slots_) {
            if (!entry.text) continue;
            size_t at = entry.hash & mask;
            while (grown[at].text) at = (at + 1) & mask;
            grown[at] = entry;
        }
        slots_.swap(grown);
        recent_.fill(0);
        return true;
    }

    size_t maxEntries_;
    std::vector<Entry> slots_;
    size_t used_ = 0;
    std::array<uint32_t, 1024> recent_{};  // slot index + 1 by hash; 0 = none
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
