#include "platform/netservice/stationdir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>

#include "platform/base/asciitext.h"
#include "platform/base/base.h"
#include "platform/base/filestamp.h"
#include "platform/base/inifile.h"
#include "platform/base/requester.h"
#include "platform/netservice/logfile.h"

namespace netservice {
namespace {

constexpr uint16_t kBadNetPath = 53;
constexpr uint16_t kBadConfigFile = 2131;

const char* kServiceStates[] = {"absent", "stopped", "starting", "started"};

bool ParseServiceState(const std::string& text, ServiceState& state) {
    for (int i = 0; i < 4; ++i) {
        if (EqualsNoCase(text, kServiceStates[i])) {
            state = static_cast<ServiceState>(i);
            return true;
        }
    }
    return false;
}

std::string BaseNameOf(const std::string& dir) {
    std::string trimmed = dir;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    size_t slash = trimmed.find_last_of('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

bool Interpret(const IniDocument& document, const std::string& stationDir, StationSettings& settings,
               std::string& problem) {
    auto bad = [&problem](const std::string& what) {
        problem = what;
        return false;
    };
    settings = StationSettings{};
    settings.name = AsciiUpper(BaseNameOf(stationDir));
    if (const std::string* comment = document.Find("station", "comment")) settings.comment = *comment;
    unsigned long number = 0;
    const std::string* value = document.Find("station", "maxerrorlog");
    if (!value) return bad("maxerrorlog is missing");
    if (!ParseDecimal(*value, 1, 65535, number)) return bad("maxerrorlog must be a number from 1 to 65535");
    settings.maxErrorLogKB = static_cast<uint16_t>(number);
    value = document.Find("station", "maxauditlog");
    if (!value) return bad("maxauditlog is missing");
    if (!ParseDecimal(*value, 1, 65535, number)) return bad("maxauditlog must be a number from 1 to 65535");
    settings.maxAuditLogKB = static_cast<uint16_t>(number);
    for (auto [key, state] : {std::pair{"server", &settings.server}, std::pair{"peer", &settings.peer}}) {
        value = document.Find("services", key);
        if (!value) return bad(std::string(key) + " is missing in [services]");
        if (!ParseServiceState(*value, *state)) {
            return bad(std::string(key) + " must be absent, stopped, starting or started");
        }
    }
    for (const auto& section : document.sections) {
        if (!EqualsNoCase(section.name, "users")) continue;
        for (const auto& entry : section.entries) {
            if (!IsValidUserName(entry.key)) return bad("user " + entry.key + " is not a valid user name");
            if (settings.FindUser(entry.key)) return bad("user " + entry.key + " is listed twice");
            if (!ParseDecimal(entry.value, 0, 2, number)) {
                return bad("privilege of " + entry.key + " must be 0, 1 or 2");
            }
            settings.users.push_back(StationUser{entry.key, static_cast<uint16_t>(number)});
        }
    }
    return true;
}

struct CachedSettings {
    FileStamp stamp;
    std::string text;
    uint16_t result = 0;
    std::string problem;
    StationSettings settings;
};

std::mutex g_settingsMutex;
std::map<std::string, CachedSettings> g_settingsCache;

// Serialises the changes of station.conf between processes (a lock on the station directory).
class StationLock {
public:
    explicit StationLock(const std::string& stationDir) {
        fd_ = open(stationDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ >= 0) {
            while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~StationLock() {
        if (fd_ >= 0) close(fd_);
    }
    StationLock(const StationLock&) = delete;
    StationLock& operator=(const StationLock&) = delete;
    bool ok() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

class DirectoryStation : public StationBackend {
public:
    explicit DirectoryStation(std::string dir) : dir_(std::move(dir)) {}
    uint16_t QuerySettings(StationSettings& settings) override { return LoadStationSettings(dir_, settings); }
    uint16_t SetMaxLogSize(LogId log, uint16_t kilobytes) override {
        return SaveMaxLogSize(dir_, log, kilobytes);
    }
    uint16_t ReadLog(LogId log, LogPosition& position, void* buffer, uint32_t size, uint32_t& bytesRead,
                     uint32_t& bytesAvailable) override {
        return readers_[log == LogId::audit ? 0 : 1].Read(dir_, log, position, buffer, size, bytesRead,
                                                          bytesAvailable);
    }
    uint16_t ClearLog(LogId log) override { return ClearLogFile(dir_, log); }

private:
    std::string dir_;
    LogReader readers_[2];  // kept open between the reads of a pass
};

class DirectoryDomain : public DomainBackend {
public:
    explicit DirectoryDomain(std::string dir) : dir_(std::move(dir)) {}

    uint16_t OpenStation(const std::string& name, std::unique_ptr<StationBackend>& station) override {
        station.reset();
        if (!IsValidComputerName(name)) return kBadNetPath;
        std::string path = dir_ + "/" + name;
        struct stat info;
        if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            // A directory made by hand may not be in capitals.
            std::vector<std::string> names;
            std::string found;
            if (ListDirectories(names) == 0) {
                for (const auto& entry : names) {
                    if (EqualsNoCase(entry, name)) found = entry;
                }
            }
            if (found.empty()) return kBadNetPath;
            path = dir_ + "/" + found;
        }
        station = std::make_unique<DirectoryStation>(path);
        return 0;
    }

    uint16_t ListStations(std::vector<std::string>& names) override {
        names.clear();
        std::vector<std::string> directories;
        if (uint16_t result = ListDirectories(directories)) return result;
        for (const auto& entry : directories) {
            if (!IsValidComputerName(entry)) continue;
            struct stat info;
            if (stat((dir_ + "/" + entry + "/station.conf").c_str(), &info) != 0) continue;
            names.push_back(AsciiUpper(entry));
        }
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        return 0;
    }

private:
    uint16_t ListDirectories(std::vector<std::string>& names) {
        DIR* directory = opendir(dir_.c_str());
        if (!directory) return kBadNetPath;
        while (dirent* entry = readdir(directory)) {
            std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            struct stat info;
            if (stat((dir_ + "/" + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode)) names.push_back(name);
        }
        closedir(directory);
        return 0;
    }

    std::string dir_;
};

}  // namespace

const StationUser* StationSettings::FindUser(std::string_view userName) const {
    for (const auto& user : users) {
        if (EqualsNoCase(user.name, userName)) return &user;
    }
    return nullptr;
}

uint16_t LoadStationSettings(const std::string& stationDir, StationSettings& settings, std::string* problem) {
    std::string path = stationDir + "/station.conf";
    struct stat info;
    std::string text;
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        if (problem) *problem = path + ": cannot be read";
        return kBadNetPath;
    }
    FileStamp stamp = FileStamp::Of(info);
    std::lock_guard lock(g_settingsMutex);
    CachedSettings& cached = g_settingsCache[stationDir];
    if (!(cached.stamp == stamp && stamp.Settled())) {
        if (ReadWholeFile(path, text) != 0) {
            if (problem) *problem = path + ": cannot be read";
            cached.stamp = FileStamp{};
            return kBadNetPath;
        }
        if (cached.stamp.size < 0 || text != cached.text) {
            cached.problem.clear();
            IniDocument document;
            if (int line = ParseIniText(text, document)) {
                cached.result = kBadConfigFile;
                cached.problem = path + ": line " + std::to_string(line) + " is not valid";
            } else if (!Interpret(document, stationDir, cached.settings, cached.problem)) {
                cached.result = kBadConfigFile;
                cached.problem = path + ": " + cached.problem;
            } else {
                cached.result = 0;
            }
            cached.text = std::move(text);
        }
        cached.stamp = stamp;
    }
    if (problem) *problem = cached.problem;
    if (cached.result == 0) settings = cached.settings;
    return cached.result;
}

std::string StationConfText(const StationSettings& settings) {
    IniDocument document;
    document.Set("station", "comment", settings.comment);
    document.Set("station", "maxerrorlog", std::to_string(settings.maxErrorLogKB));
    document.Set("station", "maxauditlog", std::to_string(settings.maxAuditLogKB));
    document.Set("services", "server", kServiceStates[static_cast<int>(settings.server)]);
    document.Set("services", "peer", kServiceStates[static_cast<int>(settings.peer)]);
    document.sections.push_back(IniSection{"users", {}});
    for (const auto& user : settings.users) {
        document.sections.back().entries.push_back(IniEntry{user.name, std::to_string(user.privilege)});
    }
    return document.Serialize();
}

uint16_t SaveMaxLogSize(const std::string& stationDir, LogId log, uint16_t kilobytes) {
    if (kilobytes == 0) return 87;
    StationLock lock(stationDir);
    if (!lock.ok()) return kBadNetPath;
    std::string path = stationDir + "/station.conf";
    IniDocument document;
    std::string problem;
    uint16_t read = LoadIniFile(path, document, problem);
    if (read == 13) return kBadConfigFile;
    if (read != 0) return kBadNetPath;
    document.Set("station", log == LogId::audit ? "maxauditlog" : "maxerrorlog", std::to_string(kilobytes));
    std::string text = document.Serialize();
    return ReplaceNativeFile(path, text.data(), text.size());
}

std::unique_ptr<DomainBackend> OpenDirectoryDomain(const std::string& domainDir) {
    return std::make_unique<DirectoryDomain>(domainDir);
}

}  // namespace netservice
