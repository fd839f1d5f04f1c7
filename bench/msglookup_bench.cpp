// Message lookups as the decoders make them, once per log entry: an audit
// description with one insertion, an error message with nine, a miss that
// falls back to the second file. The files are parsed before timing starts.
//
// Run: msglookup_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/base/base.h"
#include "services/msglookup.h"

namespace {

// A private requester configuration, so that nothing under HOME is read or created.
void PrepareEnvironment() {
    static bool done = false;
    if (done) return;
    done = true;
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("corvid-msgbench-" + std::to_string(getpid()));
    std::filesystem::create_directories(home / "domain");
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    std::ofstream(home / "requester.conf") << "[requester]\nstarted = yes\ncomputername = WS01\n"
                                              "username = ADMIN\ndomain = domain\ncodepage = 437\n";
    setenv("CORVID_REQUESTER_CONF", (home / "requester.conf").c_str(), 1);
    InitDbcsTables();
}

void BM_AuditDescriptionOneInsertion(benchmark::State& state) {
    PrepareEnvironment();
    std::array<char, 1024> buffer{};
    const char* insertions[] = {"MUELLER"};
    if (LookUpMessage(insertions, 1, buffer.data(), 255, 4942, "NWS.MSG", nullptr) != 0) {
        state.SkipWithError("NWS.MSG message 4942 not found");
        return;
    }
    for (auto _ : state) {
        buffer.fill(0);
        benchmark::DoNotOptimize(LookUpMessage(insertions, 1, buffer.data(), 255, 4942, "NWS.MSG", nullptr));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AuditDescriptionOneInsertion);

void BM_ErrorMessageNineInsertions(benchmark::State& state) {
    PrepareEnvironment();
    std::array<char, 1024> buffer{};
    const char* insertions[] = {"SERVER", "NETSRV.C", "SendReply", "-5",  "\\NWSPROG\\SERVER.EXE",
                                "1187",   "42",       "MUELLER",   "WS17"};
    for (auto _ : state) {
        buffer.fill(0);
        benchmark::DoNotOptimize(
            LookUpMessage(insertions, 9, buffer.data(), buffer.size() - 1, 3185, "NWS.MSG", nullptr));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ErrorMessageNineInsertions);

void BM_MissThenSecondFile(benchmark::State& state) {
    PrepareEnvironment();
    std::array<char, 1024> buffer{};
    for (auto _ : state) {
        buffer.fill(0);
        uint16_t result = LookUpMessage(nullptr, 0, buffer.data(), 255, 32, "NWS.MSG", nullptr);
        if (result == 317) result = LookUpMessage(nullptr, 0, buffer.data(), 255, 32, "KRN001.MSG", nullptr);
        benchmark::DoNotOptimize(result);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MissThenSecondFile);

}  // namespace

BENCHMARK_MAIN();
