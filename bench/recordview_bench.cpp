// The record view with a million records: filled in blocks of 400 as the
// reader delivers them (the loop turns between blocks), shown (painted once),
// scrolled to the end, and sorted by the time key. Reports the time of each
// step and the view's own memory per record beyond the records themselves.
//
// Variants: /0 the view hidden while it fills (the first read of a run),
//           /1 the view visible while it fills (a refresh).
#include <benchmark/benchmark.h>
#include <time.h>

#include <QApplication>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/window/recordview.h"
#include "platform/window/window.h"
#include "platform/window/winprivate.h"

namespace {

// RECORDVIEW_BENCH_RECORDS overrides the count (for profiling smaller runs).
uint32_t RecordCount() {
    const char* value = std::getenv("RECORDVIEW_BENCH_RECORDS");
    const long count = value ? std::strtol(value, nullptr, 10) : 0;
    return count > 0 ? static_cast<uint32_t>(count) : 1'000'000u;
}
constexpr uint32_t kBlock = 400;

struct BenchRecord {
    RecordHeader header;
    TextField text;
    uint32_t shownTime;  // what the date and time columns show
    uint32_t timeStamp;
};

const char* const kTexts[] = {"Sitzungsanmeldung",         "Sitzungsabmeldung",    "Kennwortfehler",
                              "Verbindung starten",        "Verbindung stoppen",   "Zugriff erfolgreich",
                              "Zugriff nicht erfolgreich", "Anmeldung am Netzwerk"};

int NewestFirst(const RecordHeader* a, const RecordHeader* b, void*) {
    const uint32_t x = reinterpret_cast<const BenchRecord*>(a)->timeStamp;
    const uint32_t y = reinterpret_cast<const BenchRecord*>(b)->timeStamp;
    return x > y ? -1 : x < y ? 1 : 0;
}

size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4096;
}

// Wall time and the process's CPU time of one step (the machine is shared: CPU time
// shows the step's own cost when other work competes for the cores).
struct Stopwatch {
    std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
    double cpu = CpuSeconds();
    static double CpuSeconds() {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    }
    double Wall() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
    }
    double Cpu() const { return CpuSeconds() - cpu; }
};

MsgResult ClientProc(WinHandle window, uint32_t msg, MsgParam p1, MsgParam p2) {
    return DefaultWindowProc(window, msg, p1, p2);
}

void BM_RecordViewMillion(benchmark::State& state) {
    const bool visibleWhileFilling = state.range(0) != 0;
    for (auto _ : state) {
        FrameSpec desc;
        desc.title = "Bench";
        desc.clientProc = ClientProc;
        WinHandle client = nullptr;
        WinHandle frame = CreateFrameWindow(desc, &client);
        SetWindowRect(frame, {20, 20, 1000, 700});
        ShowWindow(frame, true);
        WinHandle view = CreateRecordView(client, 50, client);
        const WinRect area = QueryWindowRect(client);
        SetWindowRect(view, {0, 0, area.width, area.height});
        RecordStore* store = RecordViewStore(view);
        store->SetColumns(
            {{"Ereignis", COLUMN_TEXT, offsetof(BenchRecord, text), ALIGN_LEFT, SEPARATOR_VERTICAL},
             {"Datum", COLUMN_DATE, offsetof(BenchRecord, shownTime), ALIGN_CENTER, SEPARATOR_VERTICAL},
             {"Zeit", COLUMN_TIME, offsetof(BenchRecord, shownTime), ALIGN_CENTER, SEPARATOR_VERTICAL}});
        if (visibleWhileFilling) {
            RecordViewApplySettings(view, {true, 1, 200});
            ShowWindow(view, true);
        }
        const char* texts[std::size(kTexts)];
        for (size_t t = 0; t < std::size(kTexts); ++t) texts[t] = store->CopyText(kTexts[t]);
        ProcessPendingMessages();
        const size_t residentBefore = ResidentBytes();

        // Fill: one allocation and one insertion per block; the loop turns between blocks.
        Stopwatch watch;
        uint32_t seed = 12345;
        const uint32_t total = RecordCount();
        for (uint32_t done = 0; done < total; done += kBlock) {
            RecordHeader* first = store->Allocate(sizeof(BenchRecord), kBlock);
            for (uint32_t k = 0; k < kBlock; ++k) {
                const uint32_t i = done + k;
                auto* record = reinterpret_cast<BenchRecord*>(first) + k;
                seed = seed * 1103515245u + 12345u;
                record->timeStamp = 800000000u + (seed >> 8) % 100000000u;
                record->text = texts[i % 8];
                record->shownTime = 788918400u + i % 28 * 86400u + i % 12 * 2678400u + i % 24 * 3600u + i % 60 * 61u;
            }
            store->Insert(first, kBlock);
            QCoreApplication::processEvents();
        }
        ProcessPendingMessages();
        const double fill = watch.Wall(), fillCpu = watch.Cpu();
        const size_t residentFilled = ResidentBytes();

        // Show: split detail view, first row selected, painted once.
        watch = Stopwatch();
        store->SetEmphasis(store->First(), EMPHASIS_SELECTED | EMPHASIS_CURSORED, true);
        RecordViewApplySettings(view, {true, 1, 200});
        ShowWindow(view, true);
        ProcessPendingMessages();
        view->widget->grab();
        const double show = watch.Wall(), showCpu = watch.Cpu();

        watch = Stopwatch();
        RecordViewScrollTo(view, store->At(store->Count() - 1));
        ProcessPendingMessages();
        view->widget->grab();
        const double scroll = watch.Wall(), scrollCpu = watch.Cpu();

        // Sort by the time key, then paint again.
        watch = Stopwatch();
        store->Sort(NewestFirst, nullptr);
        ProcessPendingMessages();
        view->widget->grab();
        const double sort = watch.Wall(), sortCpu = watch.Cpu();
        const size_t residentEnd = ResidentBytes();

        const double records = static_cast<double>(store->Count());
        const double arena = static_cast<double>(store->ArenaBytes());
        state.counters["fill_s"] = fill;
        state.counters["show_s"] = show;
        state.counters["scroll_end_s"] = scroll;
        state.counters["sort_s"] = sort;
        state.counters["fill_cpu_s"] = fillCpu;
        state.counters["show_cpu_s"] = showCpu;
        state.counters["scroll_end_cpu_s"] = scrollCpu;
        state.counters["sort_cpu_s"] = sortCpu;
        state.counters["record_bytes"] = arena / records;
        state.counters["view_bytes_per_record"] =
            (static_cast<double>(residentEnd) - static_cast<double>(residentBefore) - arena) / records;
        state.counters["view_bytes_per_record_filled"] =
            (static_cast<double>(residentFilled) - static_cast<double>(residentBefore) - arena) / records;
        DestroyWindow(frame);
    }
}
BENCHMARK(BM_RecordViewMillion)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    InitWindowSystem(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    EndWindowSystem();
    return 0;
}
