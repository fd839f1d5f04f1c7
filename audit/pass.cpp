// The texts of a pass, kept once, and the start of a new pass.
#include "audit/pass.h"

#include "audit/audit.h"
#include "audit/textpool.h"
#include "shell/state.h"

AuditRecord* auditFirstNewRecord = nullptr;

namespace {
TextPool passTexts;
TextPool passNames;
}  // namespace

const char* PoolAuditText(std::string_view text) {
    RecordStore* store = ViewStore();
    return store ? passTexts.Intern(*store, text) : nullptr;
}

const char* PoolAuditName(std::string_view text) {
    RecordStore* store = ViewStore();
    return store ? passNames.Intern(*store, text) : nullptr;
}

void ResetAuditPass() {
    passTexts.Clear();
    passNames.Clear();
    ForgetAuditStarts();
    auditFirstNewRecord = nullptr;
}
