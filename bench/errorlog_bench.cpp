// faultview's error log at the largest size a station keeps (32,767 KB), made
// by mkdomain: read through the network service block by block as
// the reader threads do, decoded with the message texts looked up in both
// message files, and sorted with each of the four comparison routines; and
// the whole pass through faultview's main window on the offscreen platform
// (reader threads, progress dialog, decoding, sorting, the view shown).
//
// Counters: records, the log's bytes, the store's arena bytes, and the peak
// resident memory of the process after the streaming pass relative to the
// log's size (the first benchmark; later ones hold more for their own setup).
//
// Run: errorlog_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "apps/kinds.h"
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "errorlog/errorlog.h"
#include "output/output.h"
#include "platform/base/base.h"
#include "platform/window/recordstore.h"
#include "platform/window/recordview.h"
#include "platform/window/window.h"
#include "resources/resources.h"
#include "server/server.h"
#include "services/msglookup.h"
#include "services/netapi.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "viewer/viewer.h"

namespace {

constexpr uint64_t kTargetLogBytes = 32767ull * 1024;
const char* const kStation = "";  // this station (ADMINPC)

std::filesystem::path benchHome;
uint64_t logBytes = 0;

uint64_t PeakResidentBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<uint64_t>(usage.ru_maxrss) * 1024;
}

// A private home and domain; the error log of every station is close to, and
// not above, 32,767 KB.
bool PrepareDomain(std::string& problem) {
    static bool done = false;
    static bool ok = false;
    if (done) {
        if (!ok) problem = "domain could not be written";
        return ok;
    }
    done = true;
    benchHome = std::filesystem::temp_directory_path() / ("corvid-errbench-" + std::to_string(getpid()));
    std::filesystem::create_directories(benchHome);
    setenv("HOME", benchHome.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (benchHome / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (benchHome / "data").c_str(), 1);
    const std::string dir = (benchHome / "domain").string();

    // The domain is written by mkdomain in its own process, so that its memory
    // does not count here. Entry sizes vary: measure a sample, then write the full log.
    const std::string logPath = dir + "/ADMINPC/error.log";
    auto makeDomain = [&dir, &problem](uint64_t entries) {
        const std::string command =
            std::string(CORVID_BIN_DIR) + "/mkdomain '" + dir +
            "' --audit-entries 0 --big-entries 0 --end-time 1700000000 --error-entries " +
            std::to_string(entries) + " >/dev/null";
        if (std::system(command.c_str()) != 0) {
            problem = "mkdomain failed: " + command;
            return false;
        }
        return true;
    };
    const uint64_t sample = 20000;
    if (!makeDomain(sample)) return false;
    const double perEntry = static_cast<double>(std::filesystem::file_size(logPath)) / sample;
    if (!makeDomain(static_cast<uint64_t>(kTargetLogBytes / perEntry * 0.995))) return false;
    logBytes = std::filesystem::file_size(logPath);
    if (logBytes > kTargetLogBytes) {
        problem = "the error log is larger than 32767 KB";
        return false;
    }
    setenv("CORVID_REQUESTER_CONF", (dir + "/requester.conf").c_str(), 1);
    InitDbcsTables();
    // Parse the message files before anything is timed.
    std::array<char, 1024> buffer{};
    for (const char* file : {"NWS.MSG", "KRN001.MSG"}) {
        if (LookUpMessage(nullptr, 0, buffer.data(), buffer.size() - 1, 2, file, nullptr) == 2) {
            problem = std::string(file) + " not found";
            return false;
        }
    }
    ok = true;
    return true;
}

struct ReadBuffer {
    ReadBuffer() { readState.readBuffer = static_cast<uint8_t*>(std::calloc(kReadBufferSize, 1)); }
    ~ReadBuffer() {
        std::free(readState.readBuffer);
        readState.readBuffer = nullptr;
    }
};

// One read of the error log into readState, as the reader thread makes it.
uint16_t ReadBlock(bool first, uint32_t& available) {
    if (first) {
        readState.readHandle = kLogReadStart;
        readState.entryCount = 0;
        readState.progressCount = 0;
    }
    readState.firstBlock = first;
    uint32_t bytesRead = 0;
    const uint16_t result = NetErrorLogRead(kStation, readState.readHandle, 0, 0, readState.readBuffer,
                                            kRequestSize, bytesRead, available);
    readState.bytesRead = bytesRead;
    std::memset(readState.readBuffer + bytesRead, 0, kRequestSize - bytesRead);
    return result;
}

// The whole log read and decoded into `store`; false on any error.
bool ReadAndDecode(RecordStore& store, benchmark::State& state) {
    detachedStore = &store;
    uint32_t available = 0;
    bool first = true;
    do {
        if (uint16_t result = ReadBlock(first, available)) {
            state.SkipWithError(("read result " + std::to_string(result)).c_str());
            return false;
        }
        if (uint16_t result = DecodeReadBuffer(DecodeErrorBlock)) {
            state.SkipWithError(("decode result " + std::to_string(result)).c_str());
            return false;
        }
        first = false;
    } while (available != 0);
    return true;
}

void SetCounters(benchmark::State& state, const RecordStore& store) {
    state.counters["records"] = store.Count();
    state.counters["logMB"] = logBytes / 1048576.0;
    state.counters["arenaMB"] = store.ArenaBytes() / 1048576.0;
}

// Read through the service and decoded, block after block: the pass as the program makes it.
void BM_ReadAndDecode(benchmark::State& state) {
    std::string problem;
    if (!PrepareDomain(problem)) return state.SkipWithError(problem.c_str());
    const uint64_t before = PeakResidentBytes();
    ReadBuffer buffer;
    for (auto _ : state) {
        auto store = std::make_unique<RecordStore>();
        if (!ReadAndDecode(*store, state)) break;
        state.PauseTiming();
        SetCounters(state, *store);
        detachedStore = nullptr;
        store.reset();
        state.ResumeTiming();
    }
    const uint64_t peak = PeakResidentBytes();
    state.counters["peakMB"] = peak / 1048576.0;
    state.counters["peakPerLog"] = static_cast<double>(peak) / logBytes;
    state.counters["startMB"] = before / 1048576.0;
}
BENCHMARK(BM_ReadAndDecode)->Unit(benchmark::kMillisecond)->Iterations(3);

// The service's reads alone, for comparison.
void BM_ReadOnly(benchmark::State& state) {
    std::string problem;
    if (!PrepareDomain(problem)) return state.SkipWithError(problem.c_str());
    ReadBuffer buffer;
    for (auto _ : state) {
        uint32_t available = 0;
        bool first = true;
        do {
            if (ReadBlock(first, available) != 0) return state.SkipWithError("read failed");
            first = false;
        } while (available != 0);
    }
}
BENCHMARK(BM_ReadOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

// The blocks of the log held in memory, so that decoding is timed alone.
const std::vector<std::vector<uint8_t>>& Blocks(benchmark::State& state) {
    static std::vector<std::vector<uint8_t>> blocks;
    if (!blocks.empty()) return blocks;
    ReadBuffer buffer;
    uint32_t available = 0;
    bool first = true;
    do {
        if (ReadBlock(first, available) != 0) {
            state.SkipWithError("read failed");
            blocks.clear();
            return blocks;
        }
        blocks.emplace_back(readState.readBuffer, readState.readBuffer + readState.bytesRead);
        first = false;
    } while (available != 0);
    return blocks;
}

bool DecodeBlocks(RecordStore& store, const std::vector<std::vector<uint8_t>>& blocks) {
    detachedStore = &store;
    readState.entryCount = 0;
    readState.progressCount = 0;
    for (size_t i = 0; i < blocks.size(); ++i) {
        std::memcpy(readState.readBuffer, blocks[i].data(), blocks[i].size());
        std::memset(readState.readBuffer + blocks[i].size(), 0, kRequestSize - blocks[i].size());
        readState.bytesRead = static_cast<uint32_t>(blocks[i].size());
        readState.firstBlock = i == 0;
        if (DecodeReadBuffer(DecodeErrorBlock) != 0) return false;
    }
    return true;
}

void BM_Decode(benchmark::State& state) {
    std::string problem;
    if (!PrepareDomain(problem)) return state.SkipWithError(problem.c_str());
    const auto& blocks = Blocks(state);
    if (blocks.empty()) return;
    ReadBuffer buffer;
    for (auto _ : state) {
        auto store = std::make_unique<RecordStore>();
        if (!DecodeBlocks(*store, blocks)) return state.SkipWithError("decode failed");
        state.PauseTiming();
        SetCounters(state, *store);
        detachedStore = nullptr;
        store.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond)->Iterations(5);

// Each sort starts from the order of the decoded log, as after a read pass.
void BM_Sort(benchmark::State& state) {
    std::string problem;
    if (!PrepareDomain(problem)) return state.SkipWithError(problem.c_str());
    const auto& blocks = Blocks(state);
    if (blocks.empty()) return;
    const RecordComparator comparator = ErrorComparatorFor(static_cast<uint8_t>(state.range(0)));
    ReadBuffer buffer;
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<RecordStore>();
        if (!DecodeBlocks(*store, blocks)) return state.SkipWithError("decode failed");
        state.ResumeTiming();
        store->Sort(comparator, nullptr);
        state.PauseTiming();
        state.counters["records"] = store->Count();
        detachedStore = nullptr;
        store.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Sort)
    ->ArgName("sortMode")
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);



uint32_t boxesShown = 0;
uint32_t CountBox(const MessageBoxRecord&) {
    ++boxesShown;
    return MessageBoxButton::Ok;
}

// faultview's main window with its record view, on the offscreen platform.
bool CreateMainWindow() {
    static bool created = false;
    if (created) return true;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "errorlog_bench";
    static char* argv[] = {name, nullptr};
    if (!InitWindowSystem(argc, argv)) return false;
    SetMessageBoxAnswerHook(CountBox);
    kindRoutines = &kFaultviewKind;
    sortMode = 4;
    currentComparator = ErrorComparatorFor(sortMode);
    localComputerName = "ADMINPC";
    selectedServer = "ADMINPC";
    if (!CreateViewerFrame(CLIENTWNDPROC, "faultview")) return false;
    SetWindowRect(frameWindow, WinRect{100, 100, 900, 600});
    ShowWindow(frameWindow, true);
    SendMsg(mainWindow, UM_CREATEVIEW);
    ProcessPendingMessages();
    created = recordView != nullptr;
    return created;
}

// A refresh as F5 makes it: the view emptied, the log read, decoded, sorted and shown.
void BM_PassThroughMainWindow(benchmark::State& state) {
    std::string problem;
    if (!PrepareDomain(problem)) return state.SkipWithError(problem.c_str());
    if (!CreateMainWindow()) return state.SkipWithError("main window not created");
    boxesShown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SendMsg(mainWindow, UM_RESETVIEW, 0);
        ProcessPendingMessages();
        state.ResumeTiming();
        SendMsg(mainWindow, UM_READLOG, OP_READ);  // returns when the progress dialog has closed
        ProcessPendingMessages();
    }
    const RecordStore* store = ViewStore();
    state.counters["records"] = store ? store->Count() : 0;
    state.counters["boxes"] = boxesShown;
    if (!store || store->Count() == 0 || !IsWindowVisible(recordView))
        state.SkipWithError("the view shows no log");
}
BENCHMARK(BM_PassThroughMainWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

struct Cleanup {
    ~Cleanup() {
        if (!benchHome.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(benchHome, ignored);
        }
    }
} cleanup;

}  // namespace

BENCHMARK_MAIN();
