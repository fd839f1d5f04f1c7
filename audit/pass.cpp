// The texts of a pass, kept once, and the start of a new pass.
#include "audit/pass.h"

#include <array>
#include <cstring>

#include "audit/audit.h"
#include "audit/textpool.h"
#include "shell/state.h"

AuditRecord* auditFirstNewRecord = nullptr;

namespace {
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
    RecordStore* store = ViewStore();
    return store ? passTexts.Intern(*store, text) : nullptr;
}

const char* PoolAuditName(std::string_view text) {
    for (const RecentName& name : recentNames) {
        if (name.length == text.size() && name.text && std::memcmp(name.text, text.data(), text.size()) == 0)
            return name.text;
    }
    RecordStore* store = ViewStore();
    const char* pooled = store ? passNames.Intern(*store, text) : nullptr;
    if (pooled) {
        recentNames[nextRecentName] = RecentName{pooled, text.size()};
        nextRecentName = (nextRecentName + 1) % recentNames.size();
    }
    return pooled;
}

void ResetAuditPass() {
    passTexts.Clear();
    passNames.Clear();
    recentNames.fill(RecentName{});
    ForgetAuditStarts();
    ForgetAuditMessages();
    auditFirstNewRecord = nullptr;
}
