// One whole log of a station, as the program handles it but without a
// window: every block read through the network service and decoded, the view
// sorted in the start order and then in each order of the sort dialog, and
// the listing of all entries written to a file. Prints one line per step:
// "<step> <seconds> <peak MiB>" (the peak resident memory of the process up
// to the end of that step), and the log's size. The listing is also the text
// that other log viewers are given in the start-up comparison (bench/startup).
//
// Usage: logpass audit|error SERVER LISTING   (with CORVID_REQUESTER_CONF set)
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "apps/kinds.h"
#include "platform/msgfile/msgfile.h"
#include "shell/shell.h"
#include "shell/state.h"

namespace {
using Clock = std::chrono::steady_clock;

// A figure of /proc/self/status in MiB ("VmHWM:" the peak, "VmRSS:" the present resident memory).
double StatusMiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::strtod(line.c_str() + std::strlen(field), nullptr) / 1024;
    return 0;
}
double PeakMiB() { return StatusMiB("VmHWM:"); }

void Report(const char* step, Clock::time_point since) {
    std::printf("%s %.3f %.1f\n", step, std::chrono::duration<double>(Clock::now() - since).count(), PeakMiB());
    std::fflush(stdout);
}

// Reads and decodes the whole log into the view's store, as the reader thread
// and the main window do block by block. 0, or the result that ended the pass.
uint16_t ReadWholeLog(const std::string& server, LogReadFn read, uint32_t& logBytes) {
    readState = ReadState{};
    uint16_t operation = OP_READ;
    logBytes = 0;
    while (true) {
        uint32_t available = 0;
        uint16_t result = PerformLogOperation(operation, server, read, nullptr, available);
        logBytes += readState.bytesRead;
        const bool more = result == 0 && available != 0;
        if (result == 0 || result == ResultCode::LogDamaged) result = DecodeReadBuffer(kindRoutines->decodeBlock);
        if (!more || result != 0) {
            ReleaseReadBuffer();
            return result;
        }
        operation = OP_READNEXT;
    }
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || (std::strcmp(argv[1], "audit") != 0 && std::strcmp(argv[1], "error") != 0)) {
        std::fprintf(stderr, "usage: logpass audit|error SERVER LISTING\n");
        return 2;
    }
    const bool audit = std::strcmp(argv[1], "audit") == 0;
    kindRoutines = audit ? &kTrailviewKind : &kFaultviewKind;
    SetMessageFileDirectory(std::string(CORVID_BIN_DIR) + "/../share/corvid");
    RecordStore store;
    detachedStore = &store;

    auto start = Clock::now();
    uint32_t logBytes = 0;
    if (const uint16_t result = ReadWholeLog(argv[2], audit ? NetAuditRead : NetErrorLogRead, logBytes)) {
        std::fprintf(stderr, "logpass: the pass ended with %u\n", static_cast<unsigned>(result));
        return 1;
    }
    Report("read-and-decode", start);
    // Where the memory of the pass lies: the store's arena (records and texts) and the heap.
    std::printf("arena-MiB %.1f heap-in-use-MiB %.1f resident-MiB %.1f\n", store.ArenaBytes() / 1048576.0,
                (mallinfo2().uordblks + mallinfo2().hblkhd) / 1048576.0, StatusMiB("VmRSS:"));
    // Sorts as the program does, in the order of a sort code.
    const auto sortIn = [&store](uint8_t mode) {
        currentComparator = kindRoutines->comparatorForSortMode(mode);
        SortView(store);
    };
    start = Clock::now();
    sortIn(kindRoutines->defaultSortMode);
    Report("sort-start-order", start);

    const std::vector<uint8_t> modes = audit ? std::vector<uint8_t>{1, 11, 12, 13, 2, 21, 22, 23}
                                             : std::vector<uint8_t>{1, 2, 3, 4};
    for (const uint8_t mode : modes) {
        // Each order of the dialog is chosen over the view as a pass leaves it.
        sortIn(kindRoutines->defaultSortMode);
        start = Clock::now();
        sortIn(mode);
        Report(("sort-" + std::to_string(mode)).c_str(), start);
    }
    // The dialog used again and again: each order over the view the one
    // before left, with the step's own peak.
    for (const uint8_t mode : modes) {
        std::ofstream("/proc/self/clear_refs") << "5";
        start = Clock::now();
        sortIn(mode);
        Report(("then-sort-" + std::to_string(mode)).c_str(), start);
    }
    std::ofstream("/proc/self/clear_refs") << "5";
    start = Clock::now();
    sortIn(kindRoutines->defaultSortMode);
    Report("then-sort-start-order", start);
    // The listing's own peak: from the memory in use when it starts.
    std::ofstream("/proc/self/clear_refs") << "5";
    const double before = StatusMiB("VmRSS:");
    start = Clock::now();
    if (const uint16_t result = kindRoutines->writeListing(&store, argv[3])) {
        std::fprintf(stderr, "logpass: the listing failed with %u\n", static_cast<unsigned>(result));
        return 1;
    }
    Report("listing", start);
    std::printf("listing-peak-added-MiB %.1f\n", PeakMiB() - before);
    std::printf("entries %u\nlog-MiB %.1f\n", store.Count(), logBytes / 1048576.0);
    detachedStore = nullptr;
    return 0;
}
