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

const char kUsage[] =
    "usage: mkdomain DIR [--seed N] [--audit-entries N] [--error-entries N]\n"
    "                    [--big-entries N] [--end-time SECONDS]\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

int Help() {
    std::fputs(kUsage, stdout);
    std::fputs("\nWrites a domain of stations with realistic logs into DIR (created with its\n"
               "parents when missing) and DIR/requester.conf, which uses it:\n"
               "  CORVID_REQUESTER_CONF=DIR/requester.conf trailview\n"
               "See mkdomain(1).\n",
               stdout);
    return 0;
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
        if (argument == "--help" || argument == "-h") {
            return Help();
        } else if (argument == "--seed") {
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
    if (WriteDomain(dir, options, problem) != 0) {
        std::fprintf(stderr, "mkdomain: %s\n", problem.c_str());
        return 1;
    }
    std::printf("Domain written to %s; use it with CORVID_REQUESTER_CONF=%s/requester.conf\n", dir.c_str(),
                dir.c_str());
    return 0;
}
