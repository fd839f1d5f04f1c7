/*
 * Writes time-stamped phase lines to standard error, with its three functions resting on one
 * environment setting that TraceSetting looks up once.
 */
#include "platform/base/trace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {
const char* TraceSetting() {
    // Read on the first call and kept, so later changes to the variable have no effect; an empty
    // value counts as unset.
    static const char* const value = std::getenv("CORVID_TRACE");
    return value && *value ? value : nullptr;
}
}  // namespace

bool TraceEnabled() { return TraceSetting() != nullptr; }

bool TraceQuitAfterPaint() {
    const char* value = TraceSetting();
    return value && std::strcmp(value, "quit") == 0;
}

void TracePhase(const char* phase) {
    if (!TraceEnabled() || !phase) return;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // One write per line, so lines of different threads never interleave.
    std::fprintf(stderr, "trace %s %lld.%06ld\n", phase, static_cast<long long>(now.tv_sec), now.tv_nsec / 1000);
    std::fflush(stderr);
}
