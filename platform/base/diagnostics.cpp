// One line on standard error for what a user cannot see in a box: a missing
// or broken file, the demo domain in use. Each distinct line is said once.
#include <errno.h>

#include <cstdio>
#include <mutex>
#include <set>
#include <string>

#include "platform/base/base.h"

namespace {
std::mutex g_reportedMutex;
std::set<std::string, std::less<>> g_reported;
}  // namespace

void ReportProblem(std::string_view line) {
    {
        std::lock_guard lock(g_reportedMutex);
        if (!g_reported.emplace(line).second) return;
    }
    std::fprintf(stderr, "%s: %.*s\n", program_invocation_short_name, static_cast<int>(line.size()), line.data());
    std::fflush(stderr);
}
