// mkdomain DIR [--seed N] [--audit-entries N] [--error-entries N]
//              [--big-entries N] [--end-time SECONDS]
// Writes a domain of stations with realistic logs into DIR, and
// DIR/requester.conf that uses it (point CORVID_REQUESTER_CONF there).
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/netservice/domainwriter.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: mkdomain DIR [--seed N] [--audit-entries N] [--error-entries N]\n"
                 "                    [--big-entries N] [--end-time SECONDS]\n");
    return 2;
}

bool ParseNumber(const char* text, uint64_t maximum, uint64_t& value) {
    if (!text || !*text) return false;
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(text, &end, 10);
    if (errno || *end || text[0] == '-' || v > maximum) return false;
    value = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    DomainOptions options;
    std::string dir;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        uint64_t value = 0;
        auto next = [&](uint64_t maximum) { return i + 1 < argc && ParseNumber(argv[++i], maximum, value); };
        if (argument == "--seed") {
            if (!next(UINT64_MAX)) return Usage();
            options.seed = value;
        } else if (argument == "--audit-entries") {
            if (!next(10000000)) return Usage();
            options.auditEntries = static_cast<uint32_t>(value);
        } else if (argument == "--error-entries") {
            if (!next(10000000)) return Usage();
            options.errorEntries = static_cast<uint32_t>(value);
        } else if (argument == "--big-entries") {
            if (!next(10000000)) return Usage();
            options.bigAuditEntries = static_cast<uint32_t>(value);
        } else if (argument == "--end-time") {
            if (!next(0xFFFFFFFFu)) return Usage();
            options.endTime = static_cast<int64_t>(value);
        } else if (argument.empty() || argument[0] == '-' || !dir.empty()) {
            return Usage();
        } else {
            dir = argument;
        }
    }
    if (dir.empty()) return Usage();
    std::string problem;
    if (uint16_t result = WriteDomain(dir, options, problem)) {
        std::fprintf(stderr, "mkdomain: %s (error %u)\n", problem.c_str(), static_cast<unsigned>(result));
        return 1;
    }
    std::printf("Domain written to %s; use it with CORVID_REQUESTER_CONF=%s/requester.conf\n", dir.c_str(),
                dir.c_str());
    return 0;
}
