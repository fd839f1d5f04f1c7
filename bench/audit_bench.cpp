// trailview over the largest audit log a server keeps (65,535 KB, written by
// mkdomain for BIGSERVER): every block read through the network service and
// decoded with all texts and durations, and the view sorted in each of the
// eight orders. Reports the decoding time apart from the reads, and the
// process's peak memory against the log's size.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "audit/audit.h"
#include "platform/msgfile/msgfile.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "viewer/viewer.h"

namespace {

constexpr uint32_t kBigEntries = 957000;  // about 65,500 KB of mkdomain's BIGSERVER entries: the largest log
constexpr uint32_t kHalfEntries = 478000;  // about 32,700 KB
const char* const kServer = "\\\\BIGSERVER";

// AUDIT_BENCH_ENTRIES replaces the largest log by a smaller one, for profiling under a simulator.
uint32_t Entries(uint32_t entries) {
    const char* text = std::getenv("AUDIT_BENCH_ENTRIES");
    return entries == kBigEntries && text && *text ? static_cast<uint32_t>(std::strtoul(text, nullptr, 10))
                                                   : entries;
}

// A domain written by mkdomain whose BIGSERVER keeps a log of `entries` entries.
struct Domain {
    std::string dir;
    uint64_t logBytes = 0;
    explicit Domain(uint32_t entries) {
        std::string pattern = (std::filesystem::temp_directory_path() / "audit-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        dir = pattern;
        // A separate process writes the domain, so that its memory does not count here.
        const std::string command = std::string(CORVID_BIN_DIR) + "/mkdomain " + dir +
                                    " --audit-entries 10 --error-entries 10 --big-entries " +
                                    std::to_string(Entries(entries)) + " > /dev/null";
        if (std::system(command.c_str()) != 0) std::abort();
        logBytes = std::filesystem::file_size(dir + "/BIGSERVER/audit.log");
    }
    ~Domain() {
        std::error_code error;
        std::filesystem::remove_all(dir, error);
    }
    // Makes this domain the one the network service answers from.
    void Use() const {
        setenv("CORVID_REQUESTER_CONF", (dir + "/requester.conf").c_str(), 1);
        SetMessageFileDirectory(std::string(CORVID_BIN_DIR) + "/../share/corvid");
    }
};

Domain& TheDomain(uint32_t entries) {
    static std::map<uint32_t, std::unique_ptr<Domain>> domains;
    std::unique_ptr<Domain>& domain = domains[entries];
    if (!domain) domain = std::make_unique<Domain>(entries);
    domain->Use();
    return *domain;
}

// Peak resident memory of the process in bytes, and its reset.
uint64_t PeakResident() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::strtoull(line.c_str() + 6, nullptr, 10) * 1024;
    }
    return 0;
}
void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct PassTimes {
    double read = 0, decode = 0;
    uint16_t result = 0;
};

// One read pass as the main window runs it, into `store`; decoding is optional.
PassTimes ReadPass(RecordStore& store, bool decode) {
    using Clock = std::chrono::steady_clock;
    PassTimes times;
    detachedStore = &store;
    readState = ReadState{};
    uint16_t operation = OP_READ;
    while (true) {
        uint32_t available = 0;
        const auto start = Clock::now();
        uint16_t result = PerformLogOperation(operation, kServer, NetAuditRead, NetAuditClear, available);
        const auto read = Clock::now();
        times.read += std::chrono::duration<double>(read - start).count();
        const bool more = result == 0 && available != 0;
        if ((more || result == 0 || result == ResultCode::LogDamaged) && !readState.logEmpty && decode) {
            result = DecodeReadBuffer(DecodeAuditBlock);
            times.decode += std::chrono::duration<double>(Clock::now() - read).count();
        }
        if (!more || result != 0) {
            times.result = result;
            break;
        }
        operation = OP_READNEXT;
    }
    std::free(readState.readBuffer);
    readState.readBuffer = nullptr;
    detachedStore = nullptr;
    return times;
}

void BM_ReadOnly(benchmark::State& state) {
    Domain& domain = TheDomain(static_cast<uint32_t>(state.range(0)));
    for (auto _ : state) {
        RecordStore store;
        const PassTimes times = ReadPass(store, false);
        if (times.result != 0) state.SkipWithError("read failed");
    }
    state.counters["log_MiB"] = static_cast<double>(domain.logBytes) / (1 << 20);
}
BENCHMARK(BM_ReadOnly)->Arg(kBigEntries)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadAndDecode(benchmark::State& state) {
    Domain& domain = TheDomain(static_cast<uint32_t>(state.range(0)));
    double decode = 0, read = 0, peak = 0, base = 0, arena = 0, entries = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetAuditPass(nullptr);
        ResetPeakResident();
        base = static_cast<double>(PeakResident());
        state.ResumeTiming();
        {
            RecordStore store;
            const PassTimes times = ReadPass(store, true);
            if (times.result != 0) state.SkipWithError("pass failed");
            decode += times.decode;
            read += times.read;
            arena = static_cast<double>(store.ArenaBytes());
            entries = store.Count();
            state.PauseTiming();
            peak = static_cast<double>(PeakResident());
            ResetAuditPass(nullptr);
        }
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["entries"] = entries;
    state.counters["decode_s"] = decode / n;
    state.counters["read_s"] = read / n;
    state.counters["arena_MiB"] = arena / (1 << 20);
    state.counters["peak_MiB"] = peak / (1 << 20);
    state.counters["peak_per_log"] = peak / static_cast<double>(domain.logBytes);
    state.counters["before_MiB"] = base / (1 << 20);
}
BENCHMARK(BM_ReadAndDecode)
    ->Arg(kBigEntries)
    ->Arg(kHalfEntries)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The decoded views the sort benchmarks share.
RecordStore& DecodedStore(uint32_t entries) {
    static std::map<uint32_t, std::unique_ptr<RecordStore>> stores;
    std::unique_ptr<RecordStore>& store = stores[entries];
    if (!store) {
        TheDomain(entries);
        store = std::make_unique<RecordStore>();
        ResetAuditPass(nullptr);
        ReadPass(*store, true);
    }
    return *store;
}

void BM_Sort(benchmark::State& state) {
    const auto mode = static_cast<uint8_t>(state.range(0));
    RecordStore& store = DecodedStore(static_cast<uint32_t>(state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        store.Sort(CompareAuditOldest, nullptr);  // the order of a pass: oldest first, as read
        state.ResumeTiming();
        store.Sort(AuditComparatorFor(mode), nullptr);
    }
    state.counters["entries"] = store.Count();
}
BENCHMARK(BM_Sort)
    ->ArgsProduct({{1, 11, 12, 13, 2, 21, 22, 23}, {kBigEntries, kHalfEntries}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
