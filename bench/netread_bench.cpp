// Reading a 64 MiB audit log through the network service in the viewers'
// 32,668-byte requests, against reading the same file with plain read calls
// of the same size.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/benchdomain.h"
#include "platform/netservice/logfile.h"
#include "services/netapi.h"

namespace {

constexpr uint32_t kRequest = 32668;
// 67,108,864 bytes: a file of exactly this size takes 2,055 plain reads of kRequest bytes, the
// last one returning 8,792.
constexpr size_t kLogBytes = 64u << 20;

// Builds the domain and its log in a fresh temporary directory and removes it on destruction. A
// failed setup step aborts, as the constructor has no benchmark state to report through.
struct Fixture {
    std::string dir;
    std::string logPath;
    Fixture() {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvid-bench-XXXXXX").string();
        // mkdtemp overwrites the X's in place, so the directory's name can be copied from pattern
        // only after this call.
        if (!mkdtemp(pattern.data())) std::abort();
        dir = pattern;
        std::string problem;
        if (!bench::WriteSmallDomain(dir, problem)) std::abort();
        std::string log = bench::ServerSizedAuditLog(kLogBytes);
        if (netservice::ReplaceLogFile(dir + "/ADMINPC", netservice::LogId::audit, log, false) != 0)
            std::abort();
        logPath = netservice::LogFilePath(dir + "/ADMINPC", netservice::LogId::audit);
        setenv("CORVID_REQUESTER_CONF", (dir + "/requester.conf").c_str(), 1);
    }
    ~Fixture() {
        // With an error_code, remove_all reports a failed removal there instead of throwing out of
        // the destructor.
        std::error_code error;
        std::filesystem::remove_all(dir, error);
    }
};

Fixture& Domain() {
    // Built on the first call and shared by both benchmarks, so the log is written once; destroyed
    // at normal exit.
    static Fixture fixture;
    return fixture;
}

void BM_ServiceRead(benchmark::State& state) {
    // Called for its side effect: CORVID_REQUESTER_CONF must be set before the first NetAuditRead.
    Domain();
    std::vector<uint8_t> buffer(32768);
    size_t total = 0;
    for (auto _ : state) {
        // A fresh handle makes each iteration start over; within the pass the same handle goes to
        // every call.
        LogReadHandle handle = kLogReadStart;
        size_t bytes = 0;
        for (;;) {
            uint32_t got = 0, available = 0;
            NetResult result = NetAuditRead("", handle, 0, 0, buffer.data(), kRequest, got, available);
            if (result != ResultCode::Ok) {
                state.SkipWithError("read failed");
                return;
            }
            bytes += got;
            // The got == 0 test ends the pass even if available stays above zero, which would
            // otherwise loop forever.
            if (available == 0 || got == 0) break;
        }
        benchmark::DoNotOptimize(buffer.data());
        total += bytes;
    }
    // The library expects the sum over all iterations here, so total is never reset between
    // passes.
    state.SetBytesProcessed(static_cast<int64_t>(total));
}
BENCHMARK(BM_ServiceRead)->Unit(benchmark::kMillisecond);

void BM_PlainRead(benchmark::State& state) {
    // Fetched before the loop, so building the fixture is not timed even when this benchmark runs
    // alone.
    const std::string& path = Domain().logPath;
    std::vector<uint8_t> buffer(32768);
    size_t total = 0;
    for (auto _ : state) {
        int fd = open(path.c_str(), O_RDONLY);
        ssize_t n;
        while ((n = read(fd, buffer.data(), kRequest)) > 0) total += static_cast<size_t>(n);
        close(fd);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(total));
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
