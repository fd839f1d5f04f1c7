// Body of trailview's reader thread: one block of the audit log, or a clear.
#include <string>

#include "audit/audit.h"
#include "services/netapi.h"
#include "shell/shell.h"
#include "shell/state.h"

void AuditReadThread(void* startBlock) {
    std::string server;
    const uint16_t operation = BeginReaderThread(startBlock, server);
    uint32_t available = 0;
    uint16_t result = PerformLogOperation(operation, server, NetAuditRead, NetAuditClear, available);
    // A first block without any entry, while the service says more is there,
    // cannot be shown as entries: the pass reports 2379 and shows the empty form.
    if (operation == OP_READ && result == ResultCode::LogDamaged && readState.bytesRead == 0) {
        readState.logEmpty = true;
    }
    EndReaderThread(operation, result, available);
}
