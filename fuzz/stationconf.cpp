// Station configuration: reading, and the log size rewrite with its promise:
// a file accepted before is accepted after, with only that one value changed
// in place (every other byte kept), or the rewrite refuses.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/netservice/stationdir.h"

namespace {

// `after` is `before` with one run of digits replaced by `number`.
bool OnlyOneNumberChanged(const std::string& before, const std::string& after, const std::string& number) {
    size_t prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix]) ++prefix;
    size_t suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    // Widen to the whole number on both sides.
    while (prefix > 0 && before[prefix - 1] >= '0' && before[prefix - 1] <= '9') --prefix;
    while (suffix > 0 && before[before.size() - suffix] >= '0' && before[before.size() - suffix] <= '9') --suffix;
    if (after.compare(prefix, after.size() - prefix - suffix, number) != 0) return false;
    for (size_t i = prefix; i < before.size() - suffix; ++i)
        if (before[i] < '0' || before[i] > '9') return false;
    return before.size() - suffix > prefix;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const netservice::LogId log = data[0] & 1 ? netservice::LogId::audit : netservice::LogId::error;
    const uint16_t kilobytes = static_cast<uint16_t>(data[1] | data[2] << 8);
    const std::string text(reinterpret_cast<const char*>(data) + 3, size - 3);
    netservice::StationSettings before, after;
    std::string problem, rewritten;
    const bool accepted = netservice::ParseStationSettings("/domain/FUZZ", text, before, problem) == 0;
    const uint16_t result =
        netservice::RewriteMaxLogSize("/domain/FUZZ", text, log, kilobytes, rewritten, problem);
    if (kilobytes == 0) {
        if (result != 87) abort();
        return 0;
    }
    if (!accepted) {
        if (result != 2131) abort();
        return 0;
    }
    if (result == 2131) return 0;  // refused: the file stays as it is
    if (result != 0) abort();
    if (netservice::ParseStationSettings("/domain/FUZZ", rewritten, after, problem) != 0) abort();
    uint16_t& changed = log == netservice::LogId::audit ? before.maxAuditLogKB : before.maxErrorLogKB;
    const bool same = changed == kilobytes;
    changed = kilobytes;
    if (after.maxAuditLogKB != before.maxAuditLogKB || after.maxErrorLogKB != before.maxErrorLogKB ||
        after.comment != before.comment || after.server != before.server || after.peer != before.peer ||
        after.users.size() != before.users.size())
        abort();
    if (same ? rewritten != text && !OnlyOneNumberChanged(text, rewritten, std::to_string(kilobytes))
             : !OnlyOneNumberChanged(text, rewritten, std::to_string(kilobytes)))
        abort();
    return 0;
}
