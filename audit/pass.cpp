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

// The names met last: a log names few users and workstations, so most
// names are found here without hashing.
struct RecentName {
    const char* text = nullptr;
    size_t length = 0;
};
std::array<RecentName, 16> recentNames;
size_t nextRecentName = 0;
}  // namespace

const char* PoolAuditText(std::string_view text) {
    return passStore ? passTexts.Intern(*passStore, text) : nullptr;
}

const char* PoolAuditName(std::string_view text) {
    for (const RecentName& name : recentNames) {
        if (name.length == text.size() && name.text && std::memcmp(name.text, text.data(), text.size()) == 0)
            return name.text;
    }
    const char* pooled = passStore ? passNames.Intern(*passStore, text) : nullptr;
    if (pooled) {
        recentNames[nextRecentName] = RecentName{pooled, text.size()};
        nextRecentName = (nextRecentName + 1) % recentNames.size();
    }
    return pooled;
}

RecordStore* AuditPassStore() { return passStore; }

void ResetAuditPass(RecordStore* store) {
    passStore = store;
    passTexts.Clear();
    passNames.Clear();
    recentNames.fill(RecentName{});
    ForgetAuditStarts();
    ForgetAuditMessages();
}
