// The text listings of both kinds written to a file, as "save to file" does:
// a large view of audit records and one of error records with raw data, built
// in a detached record store.
//
// Counters: records, listing bytes, and the peak resident memory of the
// process relative to the listing's size after the first run.
//
// Run: listing_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "apps/kinds.h"
#include "audit/record.h"
#include "errorlog/record.h"
#include "output/output.h"
#include "shell/state.h"

namespace {

constexpr uint32_t kRecords = 400000;

std::filesystem::path benchHome;

// ru_maxrss counts KiB on Linux and is a high-water mark that does not fall again. The error
// listing runs second in the same process, so its figure can still show the peak of the audit run.
uint64_t PeakResidentBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<uint64_t>(usage.ru_maxrss) * 1024;
}

// A non-empty benchHome marks the work as done, so the second benchmark reuses the directory. The
// process id in its name keeps runs at the same time apart, and the variables are set before a
// store is filled or a listing written.
void PrepareHome() {
    if (!benchHome.empty()) return;
    benchHome = std::filesystem::temp_directory_path() / ("corvid-listbench-" + std::to_string(getpid()));
    std::filesystem::create_directories(benchHome / "domain");
    setenv("HOME", benchHome.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (benchHome / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (benchHome / "data").c_str(), 1);
    setenv("CORVID_REQUESTER_CONF", (benchHome / "requester.conf").c_str(), 1);
    std::ofstream(benchHome / "requester.conf")
        << "[requester]\ncomputername = ADMINPC\nusername = ADMIN\ndomain = domain\n"
           "[country]\ndateorder = 1\ndateseparator = .\ntimeseparator = :\nclock = 24\n";
}

// Takes one block for all records, fills it as an array and inserts it in a single call once every
// record is complete.
void FillAudit(RecordStore& store) {
    RecordHeader* first = store.Allocate(sizeof(AuditRecord), kRecords);
    for (uint32_t i = 0; i < kRecords; ++i) {
        AuditRecord& record = AsAuditRecord(first)[i];
        char name[24];
        // The same buffer serves both names and is overwritten at once, so the record holds what
        // CopyText returns and not the buffer's address.
        std::snprintf(name, sizeof name, "USER%05u", i % 5000);
        record.userId = store.CopyText(name);
        std::snprintf(name, sizeof name, "WKS%04u", i % 700);
        record.workstation = store.CopyText(name);
        // Cycles through the types 1, 2 and 3: records 0, 1, 2 and 3 get 1, 2, 3 and 1.
        record.eventType = static_cast<uint16_t>(1 + i % 3);
        char description[160];
        // The index makes every description different. Even with six digits the text stays below
        // 160 bytes, so nothing is cut off.
        std::snprintf(description, sizeof description,
                      "Der Benutzer hat auf die Ressource \\\\SERVER1\\DATEN\\PROJEKT%u\\BERICHT.TXT mit den "
                      "Berechtigungen RWC zugegriffen.",
                      i);
        record.descriptionBase = store.CopyText(description);
        record.timeStamp = 819828309 + i * 37;
    }
    store.Insert(first, kRecords);
}

void FillError(RecordStore& store) {
    RecordHeader* first = store.Allocate(sizeof(ErrorRecord), kRecords);
    uint8_t data[40];
    // The product wraps at 256: byte 36 is 252, byte 37 is 259 - 256 = 3.
    for (size_t b = 0; b < sizeof data; ++b) data[b] = static_cast<uint8_t>(b * 7);
    // One program name is shared by all records, while the message text is passed to CopyText anew
    // for each.
    const char* program = store.CopyText("SERVER");
    for (uint32_t i = 0; i < kRecords; ++i) {
        ErrorRecord& record = AsErrorRecord(first)[i];
        record.programName = program;
        record.errorCode = static_cast<uint16_t>(2100 + i % 300);
        record.timeStamp = 819828309 + i * 37;
        record.messageText = store.CopyText(
            "Der Server konnte die Anforderung nicht bearbeiten, weil die angegebene Ressource nicht "
            "verfügbar ist.");
        // Odd records carry 40 bytes and even ones 3, so the listing meets both ways of holding
        // raw data.
        record.dataLength = static_cast<uint16_t>(i % 2 ? sizeof data : 3);
        // The length decides which member of rawData is filled, and a reader must choose by the
        // same limit: more than 4 bytes lie in the store and are reached through `copy`, up to 4
        // lie in the record itself.
        if (record.dataLength > 4) {
            auto* copy = static_cast<uint8_t*>(store.AllocText(record.dataLength));
            std::memcpy(copy, data, record.dataLength);
            record.rawData.copy = copy;
        } else {
            std::memcpy(record.rawData.bytes, data, record.dataLength);
        }
    }
    store.Insert(first, kRecords);
}

// The store is filled before the loop, so only writing the listing is timed. Each iteration writes
// to the same path, and the size is taken from the file left after the last one.
void RunListing(benchmark::State& state, const LogKindRoutines& kind, void (*fill)(RecordStore&)) {
    PrepareHome();
    auto store = std::make_unique<RecordStore>();
    fill(*store);
    detachedStore = store.get();
    const std::filesystem::path target = benchHome / "listing.lst";
    for (auto _ : state) {
        const uint16_t result = kind.writeListing(store.get(), target.c_str());
        if (result != 0) state.SkipWithError(("listing failed: " + std::to_string(result)).c_str());
    }
    const auto bytes = static_cast<double>(std::filesystem::file_size(target));
    state.counters["records"] = kRecords;
    state.counters["listing_MiB"] = bytes / (1024 * 1024);
    state.counters["peak_rss_per_listing"] = static_cast<double>(PeakResidentBytes()) / bytes;
    // Counts records over all iterations: two iterations give 800,000 items, from which the rate
    // per second follows.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRecords);
    // The global must not keep pointing at the store, which is destroyed when this function
    // returns.
    detachedStore = nullptr;
}

void BM_AuditListing(benchmark::State& state) { RunListing(state, kTrailviewKind, FillAudit); }
void BM_ErrorListing(benchmark::State& state) { RunListing(state, kFaultviewKind, FillError); }
BENCHMARK(BM_AuditListing)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ErrorListing)->Unit(benchmark::kMillisecond)->Iterations(2);

// Defined after benchHome in the same file, so it is destroyed first and can still read the path.
// With no benchmark run the path is empty and nothing is removed; a failed removal goes into the
// error code instead of being thrown out of the destructor.
struct Cleanup {
    ~Cleanup() {
        std::error_code ignored;
        if (!benchHome.empty()) std::filesystem::remove_all(benchHome, ignored);
    }
} cleanup;

}  // namespace

BENCHMARK_MAIN();
