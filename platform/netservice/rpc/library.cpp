/*
 * Sets Abseil's process-wide deadlock detection to ignore; concurrent first callers wait in
 * call_once until that is done.
 */
#include "platform/netservice/rpc/library.h"

#include <absl/synchronization/mutex.h>

#include <mutex>

namespace netservice::rpc {

void PrepareLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { absl::SetMutexDeadlockDetectionMode(absl::OnDeadlockCycle::kIgnore); });
}

}  // namespace netservice::rpc
