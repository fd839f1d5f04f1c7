// The station service measured against the station directory.
//
//   station_bench prepare DIR      a domain in DIR whose BIGSERVER keeps an audit log
//                                  of 65,535 KB, with the domain's certificates
//   station_bench open DIR directory|grpc|grpc-process
//                                  trailview's main window on the offscreen platform:
//                                  BIGSERVER's log read, decoded, sorted and shown;
//                                  grpc: through a station service on loopback (TLS)
//                                  in this process; grpc-process: through one in a
//                                  child process, as corvid-stationd runs on a station
//                                  (its time counts with this process's once it has
//                                  been waited for). Prints the pass's wall time.
//   station_bench open DIR at:PORT the same through a station service already listening
//                                  on 127.0.0.1:PORT (corvid-stationd --station DIR/BIGSERVER
//                                  with the certificates of DIR/tls), in a process of its own
//   station_bench stream DIR [N]   bytes per second of one read stream, and of 16 at once,
//                                  through the service (the viewers' 32,668-byte blocks);
//                                  with N, only N streams at once (to time whole processes)
//   station_bench servers DIR N    N stations, each its own service on loopback: the time
//                                  the server selection dialog takes to fill, and the
//                                  calls the services answered meanwhile
//
// Time whole processes with /usr/bin/time or a harness that pairs two commands;
// the figures printed here are the parts inside.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "apps/kinds.h"
#include "audit/audit.h"
#include "bench/benchdomain.h"
#include "platform/base/base.h"
#include "platform/netservice/grpcstation.h"
#include "platform/netservice/logfile.h"
#include "platform/msgfile/msgfile.h"
#include "platform/window/recordstore.h"
#include "platform/window/window.h"
#include "resources/resources.h"
#include "server/server.h"
#include "services/netapi.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "stationd/service.h"
#include "tools/mkdomain/certificates.h"
#include "viewer/viewer.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint64_t kLogBytes = 65535ull * 1024;
constexpr uint32_t kRequest = 32668;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

std::string Slurp(const std::string& path) {
    std::string text;
    ReadWholeFile(path, text);
    return text;
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

int Prepare(const std::string& dir) {
    std::string problem;
    if (!bench::WriteSmallDomain(dir, problem)) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
    // The largest log a station keeps.
    std::string log = bench::ServerSizedAuditLog(kLogBytes);
    if (netservice::ReplaceLogFile(dir + "/BIGSERVER", netservice::LogId::audit, log, false) != 0) return 1;
    std::string conf = Slurp(dir + "/BIGSERVER/station.conf");
    conf.replace(conf.find("maxauditlog = 1024"), 18, "maxauditlog = 65535");
    WriteFile(dir + "/BIGSERVER/station.conf", conf);
    std::error_code error;
    std::filesystem::create_directories(dir + "/tls", error);
    KeyAndCertificate authority, station, admin;
    if (!MakeAuthority("Bench authority", authority, problem) ||
        !IssueCertificate(authority, "BIGSERVER", {"bigserver"}, station, problem) ||
        !IssueCertificate(authority, "ADMIN", {}, admin, problem)) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
    WriteFile(dir + "/tls/authority.pem", authority.certificatePem);
    WriteFile(dir + "/tls/authority.key", authority.keyPem);
    WriteFile(dir + "/tls/station.pem", station.certificatePem);
    WriteFile(dir + "/tls/station.key", station.keyPem);
    WriteFile(dir + "/tls/admin.pem", admin.certificatePem);
    WriteFile(dir + "/tls/admin.key", admin.keyPem);
    std::printf("prepared %s: BIGSERVER audit log %zu bytes\n", dir.c_str(), log.size());
    return 0;
}

stationd::ServiceOptions ServiceFor(const std::string& dir, const std::vector<std::string>& stations) {
    stationd::ServiceOptions options;
    for (const auto& station : stations) options.stationDirs.push_back(dir + "/" + station);
    options.listenAddress = "127.0.0.1:0";
    options.authorityPem = Slurp(dir + "/tls/authority.pem");
    options.certificatePem = Slurp(dir + "/tls/station.pem");
    options.keyPem = Slurp(dir + "/tls/station.key");
    return options;
}

// The requester configuration with `stations` reached through services at their ports.
void UseRemote(const std::string& dir, const std::string& stations) {
    std::string conf = Slurp(dir + "/requester.conf");
    conf += "\n[stations]\n" + stations +
            "\n[tls]\nauthority = tls/authority.pem\ncertificate = tls/admin.pem\nkey = tls/admin.key\n";
    WriteFile(dir + "/requester-bench.conf", conf);
    setenv("CORVID_REQUESTER_CONF", (dir + "/requester-bench.conf").c_str(), 1);
}

uint32_t AnswerBox(const MessageBoxRecord& box) {
    std::fprintf(stderr, "box: %s\n", box.text.c_str());
    return MessageBoxButton::Ok;
}

bool CreateTrailviewWindow(const std::string& dir) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("HOME", (dir + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir + "/home/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir + "/home/data").c_str(), 1);
    static int argc = 1;
    static char name[] = "station_bench";
    static char* argv[] = {name, nullptr};
    if (!InitWindowSystem(argc, argv)) return false;
    SetMessageFileDirectory(CORVID_DATA_DIR);
    SetMessageBoxAnswerHook(AnswerBox);
    kindRoutines = &kTrailviewKind;
    sortMode = 13;
    currentComparator = AuditComparatorFor(sortMode);
    localComputerName = "\\\\ADMINPC";
    userName = "ADMIN";
    selectedServer = "\\\\BIGSERVER";
    if (!CreateViewerFrame(CLIENTWNDPROC, "trailview")) return false;
    SetWindowRect(frameWindow, WinRect{100, 100, 900, 600});
    ShowWindow(frameWindow, true);
    SendMsg(mainWindow, UM_CREATEVIEW);
    ProcessPendingMessages();
    return recordView != nullptr;
}

// A station service in a child process, forked before anything of gRPC or Qt
// exists in this one. It serves until `stop` is closed.
struct ChildService {
    pid_t pid = -1;
    int stop = -1;  // write end of the pipe the child waits on
    int port = 0;
};

bool StartChildService(const std::string& dir, ChildService& child) {
    int portPipe[2], stopPipe[2];
    if (pipe2(portPipe, O_CLOEXEC) != 0) return false;
    if (pipe2(stopPipe, O_CLOEXEC) != 0) return false;
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        close(portPipe[0]);
        close(stopPipe[1]);
        // Ended without the service's orderly stop, which would wait out its grace
        // for the connection the parent still holds: that is no part of a pass.
        auto* service = new stationd::StationServer;
        std::string problem;
        int port = 0;
        if (service->Start(ServiceFor(dir, {"BIGSERVER"}), problem))
            port = service->port();
        else
            std::fprintf(stderr, "%s\n", problem.c_str());
        if (write(portPipe[1], &port, sizeof port) != sizeof port) port = 0;
        close(portPipe[1]);
        char byte;
        while (port != 0 && read(stopPipe[0], &byte, 1) < 0 && errno == EINTR) {
        }
        _exit(port != 0 ? 0 : 1);
    }
    close(portPipe[1]);
    close(stopPipe[0]);
    child.pid = pid;
    child.stop = stopPipe[1];
    if (read(portPipe[0], &child.port, sizeof child.port) != sizeof child.port) child.port = 0;
    close(portPipe[0]);
    return child.port != 0;
}

void StopChildService(ChildService& child) {
    if (child.pid < 0) return;
    close(child.stop);
    int status;
    while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    child.pid = -1;
}

int Open(const std::string& dir, const std::string& backend) {
    std::unique_ptr<stationd::StationServer> service;
    ChildService child;
    if (backend == "grpc-process") {
        if (!StartChildService(dir, child)) {
            StopChildService(child);
            return 1;
        }
        UseRemote(dir, "BIGSERVER = 127.0.0.1:" + std::to_string(child.port));
    } else if (backend == "grpc") {
        service = std::make_unique<stationd::StationServer>();
        std::string problem;
        if (!service->Start(ServiceFor(dir, {"BIGSERVER"}), problem)) {
            std::fprintf(stderr, "%s\n", problem.c_str());
            return 1;
        }
        UseRemote(dir, "BIGSERVER = 127.0.0.1:" + std::to_string(service->port()));
    } else if (backend.rfind("at:", 0) == 0) {
        UseRemote(dir, "BIGSERVER = 127.0.0.1:" + backend.substr(3));
    } else if (backend == "directory") {
        setenv("CORVID_REQUESTER_CONF", (dir + "/requester.conf").c_str(), 1);
    } else {
        return 2;
    }
    if (!CreateTrailviewWindow(dir)) {
        StopChildService(child);
        return 1;
    }
    auto start = Clock::now();
    SendMsg(mainWindow, UM_READLOG, OP_READ);  // returns when the progress dialog has closed
    ProcessPendingMessages();
    double seconds = Seconds(start);
    const RecordStore* store = ViewStore();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%s: %u records sorted and shown in %.3f s, peak resident %ld MiB\n", backend.c_str(),
                store ? store->Count() : 0u, seconds, usage.ru_maxrss / 1024);
    bool shown = store && store->Count() > 1 && IsWindowVisible(recordView);
    DestroyWindow(frameWindow);
    StopChildService(child);
    return shown ? 0 : 1;
}

uint64_t ReadWhole(const char* target) {
    std::vector<uint8_t> buffer(kRequest);
    LogReadHandle handle = kLogReadStart;
    uint64_t total = 0;
    for (;;) {
        uint32_t got = 0, available = 0;
        if (NetAuditRead(target, handle, 0, 0, buffer.data(), kRequest, got, available) != 0) return 0;
        total += got;
        if (available == 0 || got == 0) return total;
    }
}

int Stream(const std::string& dir, std::vector<int> counts) {
    stationd::StationServer service;
    std::string problem;
    if (!service.Start(ServiceFor(dir, {"BIGSERVER"}), problem)) return 1;
    UseRemote(dir, "BIGSERVER = 127.0.0.1:" + std::to_string(service.port()));
    ReadWhole("\\\\BIGSERVER");  // connection made, file in the page cache
    for (int streams : counts) {
        std::atomic<uint64_t> bytes{0};
        auto start = Clock::now();
        std::vector<std::thread> threads;
        for (int i = 0; i < streams; ++i) threads.emplace_back([&] { bytes += ReadWhole("\\\\BIGSERVER"); });
        for (auto& thread : threads) thread.join();
        double seconds = Seconds(start);
        std::printf("%2d stream(s): %.1f MiB in %.3f s, %.1f MiB/s together, %.1f MiB/s each\n", streams,
                    bytes / 1048576.0, seconds, bytes / 1048576.0 / seconds, bytes / 1048576.0 / seconds / streams);
    }
    return 0;
}

int Servers(const std::string& dir, int count) {
    // Stations S0000.. made from SERVER1, each served by a service of its own.
    std::vector<std::unique_ptr<stationd::StationServer>> services;
    std::string stations;
    auto setupStart = Clock::now();
    for (int i = 0; i < count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "S%04d", i);
        std::string station = dir + "/far/" + name;
        std::error_code error;
        std::filesystem::create_directories(station, error);
        std::filesystem::copy_file(dir + "/SERVER1/station.conf", station + "/station.conf",
                                   std::filesystem::copy_options::overwrite_existing, error);
        stationd::ServiceOptions options = ServiceFor(dir, {});
        options.stationDirs = {station};
        auto service = std::make_unique<stationd::StationServer>();
        std::string problem;
        if (!service->Start(options, problem)) {
            std::fprintf(stderr, "service %d: %s\n", i, problem.c_str());
            return 1;
        }
        stations += std::string(name) + " = 127.0.0.1:" + std::to_string(service->port()) + "\n";
        services.push_back(std::move(service));
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%d services started in %.2f s, peak resident %ld MiB\n", count, Seconds(setupStart),
                usage.ru_maxrss / 1024);
    UseRemote(dir, stations);
    if (!CreateTrailviewWindow(dir)) return 1;
    static Clock::time_point opened;
    static int rows = 0;
    SetDialogOpenedHook([](WinHandle dialog, uint16_t templateId) {
        if (templateId != 10071) return;
        rows = ListCount(dialog, 10077);
        opened = Clock::now();
        SendMsg(dialog, MSG_COMMAND, 10079, CommandSource::PushButton);
    });
    auto start = Clock::now();
    SendMsg(mainWindow, MSG_COMMAND, 12, CommandSource::Menu);
    ProcessPendingMessages();
    double seconds = std::chrono::duration<double>(opened - start).count();
    uint64_t calls = 0;
    for (const auto& service : services) calls += service->calls();
    std::printf("server selection dialog: %d rows filled in %.3f s; calls to the %d services: %llu\n", rows,
                seconds, count, static_cast<unsigned long long>(calls));
    DestroyWindow(frameWindow);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The services run in this process: its remote stations use the linked backend, not the module.
    netservice::UseLinkedRemoteStations(netservice::OpenRemoteStation);
    std::string mode = argc > 2 ? argv[1] : "";
    std::string dir = argc > 2 ? argv[2] : "";
    if (mode == "prepare") return Prepare(dir);
    if (mode == "open" && argc > 3) return Open(dir, argv[3]);
    if (mode == "stream" && argc > 3 && std::atoi(argv[3]) > 0) return Stream(dir, {std::atoi(argv[3])});
    if (mode == "stream") return Stream(dir, {1, 16});
    if (mode == "servers" && argc > 3) return Servers(dir, std::atoi(argv[3]));
    std::fprintf(stderr,
                 "usage: station_bench prepare DIR | open DIR directory|grpc|grpc-process|at:PORT | stream DIR [N] |"
                 " servers DIR N\n");
    return 2;
}
