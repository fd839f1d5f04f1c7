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
// found in this small table, by a hash of its bytes and one comparison,
// without the pass's hash table behind it.
struct KnownName {
    const char* text = nullptr;
    size_t length = 0;
};
std::array<KnownName, 512> knownNames;

size_t KnownNameSlot(std::string_view text) {
    uint32_t hash = 2166136261u;
    for (const char c : text) hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
    return (hash ^ hash >> 15) % knownNames.size();
}
}  // namespace

const char* PoolAuditText(std::string_view text) {
    return passStore ? passTexts.Intern(*passStore, text) : nullptr;
}

const char* PoolAuditName(std::string_view text) {
    KnownName& known = knownNames[KnownNameSlot(text)];
    if (known.length == text.size() && known.text && std::memcmp(known.text, text.data(), text.size()) == 0)
        return known.text;
    const char* pooled = passStore ? passNames.Intern(*passStore, text) : nullptr;
    if (pooled) known = KnownName{pooled, text.size()};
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
