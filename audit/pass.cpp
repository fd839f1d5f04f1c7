// The texts of a pass, kept once, and the start of a new pass.
#include "audit/pass.h"

#include <array>
#include <cstring>

#include "audit/audit.h"
#include "platform/window/textpool.h"

namespace {
RecordStore* passStore = nullptr;
TextPool passTexts;
TextPool passNames;

// User IDs and workstation names: a log names few, so nearly every name is
// found in this small table. A slot holds the name's bytes itself (zero-filled
// to a fixed width, compared as whole words), so a hit reads nothing but the
// slot; longer names go to the pass's hash table.
constexpr size_t kShortName = 24;
using NameWords = std::array<uint64_t, kShortName / 8>;
struct KnownName {
    NameWords words{};  // the name, zero-filled
    const char* text = nullptr;
    size_t length = 0;
};
std::array<KnownName, 512> knownNames;

size_t KnownNameSlot(const NameWords& words, size_t length) {
    uint64_t hash = length;
    for (const uint64_t word : words) hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(hash >> 40) % knownNames.size();
}
}  // namespace

const char* PoolAuditText(std::string_view text) {
    return passStore ? passTexts.Intern(*passStore, text) : nullptr;
}

const char* PoolAuditName(std::string_view text) {
    if (text.size() >= kShortName) return passStore ? passNames.Intern(*passStore, text) : nullptr;
    NameWords words{};
    std::memcpy(words.data(), text.data(), text.size());
    KnownName& known = knownNames[KnownNameSlot(words, text.size())];
    if (known.text && known.length == text.size() && known.words == words) return known.text;
    const char* pooled = passStore ? passNames.Intern(*passStore, text) : nullptr;
    if (pooled) known = KnownName{words, pooled, text.size()};
    return pooled;
}

RecordStore* AuditPassStore() { return passStore; }

void ResetAuditPass(RecordStore* store) {
    passStore = store;
    passTexts.Clear();
    passNames.Clear();
    knownNames.fill(KnownName{});
    ForgetAuditStarts();
    ForgetAuditMessages();
}
