// Loads the gRPC station backend on first need, from lib/corvid/ beside the
// running program's bin/, and keeps it for the rest of the process (the
// stations it opened run its code).
#include "platform/netservice/stationmodule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <mutex>

#include "platform/base/base.h"

namespace netservice {
namespace {

constexpr uint16_t kStationUnreachable = 53;
constexpr const char* kModuleFile = "libcorvid-grpcstation.so";

std::mutex g_moduleMutex;
RemoteStationOpener g_opener = nullptr;
bool g_loadTried = false;

std::string RunningProgram() {
    std::array<char, 4096> path;
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<size_t>(length) >= path.size()) return {};
    return std::string(path.data(), static_cast<size_t>(length));
}

RemoteStationOpener LoadModule() {
    const std::string program = RunningProgram();
    if (program.empty()) {
        ReportProblem("remote stations cannot be reached: the program's own place is unknown");
        return nullptr;
    }
    const std::string path = StationModulePath(program);
    // Its own symbols stay its own: it brings copies of what it uses of the platform.
    // The functions of the libraries it brings (gRPC's, some thousands) are bound
    // when first called, not all at loading; their versions come with their
    // file names, so a library that does not fit is not found at all.
    void* module = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!module) {
        const char* reason = dlerror();
        ReportProblem("remote stations cannot be reached: " + std::string(reason ? reason : path));
        return nullptr;
    }
    const auto entry = reinterpret_cast<StationModuleEntry>(dlsym(module, kStationModuleEntry));
    RemoteStationOpener opener = entry ? entry(kStationModuleInterface) : nullptr;
    if (!opener) ReportProblem("remote stations cannot be reached: " + path + " does not fit this program");
    return opener;
}

}  // namespace

std::string StationModulePath(const std::string& executable) {
    const std::filesystem::path bin = std::filesystem::path(executable).parent_path();
    return (bin.parent_path() / "lib" / "corvid" / kModuleFile).string();
}

void UseLinkedRemoteStations(RemoteStationOpener opener) {
    std::lock_guard lock(g_moduleMutex);
    g_opener = opener;
    g_loadTried = true;
}

uint16_t OpenRemoteStationModule(const std::string& name, const RemoteAccess& access,
                                 std::unique_ptr<StationBackend>& station) {
    RemoteStationOpener opener;
    {
        std::lock_guard lock(g_moduleMutex);
        if (!g_loadTried) {
            g_opener = LoadModule();
            g_loadTried = true;
        }
        opener = g_opener;
    }
    if (!opener) return kStationUnreachable;
    station = opener(name, access);
    return station ? 0 : kStationUnreachable;
}

}  // namespace netservice
