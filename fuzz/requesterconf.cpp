// The requester configuration as read from a file: never a crash, and a
// configuration that is not valid always says why.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzzdir.h"
#include "platform/base/requester.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzzing::ScratchDirectory() + "/requester.conf";
    fuzzing::WriteFileBytes(path, data, size);
    const RequesterConfig config = LoadRequesterConfig(path);
    if (!config.valid && config.problem.empty()) abort();
    if (config.valid) {
        if (!IsValidComputerName(config.computerName) || !IsValidUserName(config.userName)) abort();
        if (config.codePage == 0) abort();
    }
    return 0;
}
