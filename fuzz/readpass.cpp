// A whole read pass through the network service over a log file made of the
// input: whole entries only, oldest first, together a prefix of the file,
// for read sizes taken from the input.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzzdir.h"
#include "platform/netservice/logfile.h"
#include "platform/netservice/netservice.h"

using netservice::LogId;

namespace {

// Builds a domain with the one station FUZZ below the scratch directory and points the requester
// at it through the environment. The static in the entry point runs this once, ahead of the first
// read.
void SetUpDomain() {
    const std::string& dir = fuzzing::ScratchDirectory();
    const std::string station = dir + "/domain/FUZZ";
    std::string command = "mkdir -p " + station;
    if (std::system(command.c_str()) != 0) abort();
    const std::string conf = "[requester]\ncomputername = FUZZ\nusername = ADMIN\ndomain = " + dir + "/domain\n";
    fuzzing::WriteFileBytes(dir + "/requester.conf", conf.data(), conf.size());
    const std::string stationConf = "[station]\nmaxerrorlog = 64\nmaxauditlog = 64\n[services]\n"
                                    "server = started\npeer = absent\n[users]\nADMIN = 2\n";
    fuzzing::WriteFileBytes(station + "/station.conf", stationConf.data(), stationConf.size());
    setenv("CORVID_REQUESTER_CONF", (dir + "/requester.conf").c_str(), 1);
}

// An entry starts with its length, low byte first: 0x34 0x12 gives 0x1234.
uint16_t Length(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (SetUpDomain(), true);
    (void)ready;
    if (size < 2) return 0;
    const LogId log = data[0] & 1 ? LogId::audit : LogId::error;
    // Bit 0 of the first byte already chose the log, so its upper seven bits form the high part of
    // the size. Bytes 0x03 0x10 read the audit log with 1 + 0x110 = 273 bytes.
    const uint32_t request = 1 + (data[1] | (data[0] >> 1) << 8) % 70000u;
    const std::string station = fuzzing::ScratchDirectory() + "/domain/FUZZ";
    fuzzing::WriteFileBytes(netservice::LogFilePath(station, log), data + 2, size - 2);
    const std::string file(reinterpret_cast<const char*>(data) + 2, size - 2);

    std::vector<uint8_t> buffer(request);
    // Lives across the loop, so each read gets the handle as the previous one left it.
    uint32_t handle[4] = {0, 0, 0, 0};
    std::string seen;
    for (int reads = 0; reads < 100000; ++reads) {
        uint32_t got = 0, available = 0;
        const uint16_t result = netservice::LogRead(log, nullptr, handle, 0, 0, buffer.data(), request, got, available);
        if (got > request) abort();
        for (uint32_t at = 0; at < got;) {  // whole entries only
            // Both length bytes must lie within the data before Length reads them.
            if (got - at < 2) abort();
            const uint16_t length = Length(buffer.data() + at);
            // The length counts from the entry's own first byte, so at + length is the next entry
            // or the end.
            if (length < netservice::MinimumEntryLength(log) || at + length > got) abort();
            at += length;
        }
        seen.append(reinterpret_cast<const char*>(buffer.data()), got);
        // The comparison covers all reads so far. File bytes not yet read are no error, but more
        // bytes than the file holds are.
        if (file.compare(0, seen.size(), seen) != 0) abort();  // oldest first, nothing made up
        // Tested last, so that bytes delivered along with an error are checked as well.
        if (result != 0 || available == 0 || got == 0) break;
    }
    return 0;
}
