// Body of faultview's reader thread: one block of the error log, or a clear.
#include <string>

#include "errorlog/errorlog.h"
#include "services/netapi.h"
#include "shell/shell.h"
#include "shell/state.h"

void ErrorReadThread(void* startBlock) {
    std::string server;
    const uint16_t operation = BeginReaderThread(startBlock, server);
    uint32_t bytesAvailable = 0;
    const uint16_t result =
        PerformLogOperation(operation, server, NetErrorLogRead, NetErrorLogClear, bytesAvailable);
    EndReaderThread(operation, result, bytesAvailable);
}
