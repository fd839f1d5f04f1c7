// The domains the benchmarks read: the demo layout with small logs, and one
// big audit log of entries of the sizes a server writes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/netservice/domainwriter.h"
#include "platform/netservice/entries.h"

namespace bench {

// The demo layout in `dir`, with logs of a hundred entries or so.
inline bool WriteSmallDomain(const std::string& dir, std::string& problem) {
    DomainOptions options;
    options.auditEntries = 100;
    options.errorEntries = 10;
    options.bigAuditEntries = 100;
    options.endTime = 1700000000;
    return WriteDomain(dir, options, problem) == 0;
}

// Audit entries of 30 to 90 bytes, end to end, as many as fit in `maxBytes`.
inline std::string ServerSizedAuditLog(uint64_t maxBytes) {
    using netservice::AuditWord;
    std::string log;
    log.reserve(maxBytes);
    std::string next;
    for (uint32_t i = 0;; ++i) {
        next.clear();
        netservice::AppendAuditEntryTo(next, 1690000000 + i, 7 + i % 2,
                                       {AuditWord::Text("WS-VERTRIEB" + std::to_string(i % 9)), AuditWord::Text("SMITH"),
                                        AuditWord::Text("\\DATEN\\DATEI" + std::to_string(i % 1000) +
                                                        std::string(i % 40, 'X') + ".TXT"),
                                        AuditWord::Number(3)});
        if (log.size() + next.size() > maxBytes) return log;
        log += next;
    }
}

}  // namespace bench
