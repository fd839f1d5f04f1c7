#include "platform/netservice/rpc/library.h"

#include <absl/synchronization/mutex.h>
#include <malloc.h>

#include <mutex>

namespace netservice::rpc {

namespace {

// glibc's own limits once a large block has been freed (it raises them up to
// these as a process runs); the heap's top is given back above the trim limit.
constexpr int kMmapThreshold = 32 << 20;
constexpr int kTrimThreshold = 16 << 20;

}  // namespace

void PrepareLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        absl::SetMutexDeadlockDetectionMode(absl::OnDeadlockCycle::kIgnore);
        mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
        mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    });
}

}  // namespace netservice::rpc
