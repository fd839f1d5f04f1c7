/*
 * Serves stations from directories on disk: it reads, checks, caches and rewrites station.conf and
 * passes log work on to the log file functions. A DirectoryDomain finds a station's directory by
 * name and hands out a DirectoryStation, which keeps the path and its log readers but no settings.
 * LoadStationSettings answers from a process-wide cache under one mutex and parses again when the
 * file's text differs from the cached text. SaveMaxLogSize locks the station directory, reads the
 * file, has RewriteMaxLogSize make and verify the new text, and then replaces the file.
 */
#include "platform/netservice/stationdir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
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

// Indexed by the numeric value of ServiceState, for parsing as well as writing, so the order must
// match the enum.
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

// "domain/ALPHA/" gives "ALPHA": without dropping the trailing slash first, the part after the
// last slash would be empty. A lone "/" gives an empty name.
std::string BaseNameOf(const std::string& dir) {
    std::string trimmed = dir;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    size_t slash = trimmed.find_last_of('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

// Fills the settings from a parsed station.conf and stops at the first problem, leaving them
// partly filled, so callers must go by the return value. The station's name comes from its
// directory, not from the file. The comment may be missing; both log sizes and both service states
// may not.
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
    // Walks the sections itself instead of using Find, so that each one named users adds to the
    // same list and a name repeated in another section is still caught.
    for (const auto& section : document.sections) {
        if (!EqualsNoCase(section.name, "users")) continue;
        for (const auto& entry : section.entries) {
            if (!IsValidUserName(entry.key)) return bad("user " + entry.key + " is not a valid user name");
            // FindUser ignores case, so "guest" and "GUEST" count as the same user.
            if (settings.FindUser(entry.key)) return bad("user " + entry.key + " is listed twice");
            if (!ParseDecimal(entry.value, 0, 2, number)) {
                return bad("privilege of " + entry.key + " must be 0, 1 or 2");
            }
            settings.users.push_back(StationUser{entry.key, static_cast<uint16_t>(number)});
        }
    }
    return true;
}

// What the last reading of a station.conf gave. A failed parse is kept too: its result and problem
// are returned again without a new parse or report while the text stays the same.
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
    // Waits until another holder lets go; an interrupting signal just restarts the wait. Each
    // object opens its own descriptor, so two of them exclude each other within one process as
    // well. O_CLOEXEC keeps a program started meanwhile from inheriting the descriptor and with it
    // the lock.
    explicit StationLock(const std::string& stationDir) {
        fd_ = open(stationDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ >= 0) {
            while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    // Closing the descriptor is what releases the lock; a copy of the object would close it twice,
    // hence no copying.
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
        // Each log has its own reader, so reading one log between two reads of the other does not
        // disturb the other's reader.
        return readers_[log == LogId::audit ? 0 : 1].Read(dir_, log, position, buffer, size, bytesRead,
                                                          bytesAvailable);
    }
    uint16_t ClearLog(LogId log) override { return ClearLogFile(dir_, log); }
    uint16_t AppendEntry(LogId log, const std::vector<uint8_t>& entry) override {
        return log == LogId::audit ? AppendAuditEntry(dir_, entry) : AppendErrorEntry(dir_, entry);
    }

private:
    std::string dir_;
    LogReader readers_[2];  // kept open between the reads of a pass
};

class DirectoryDomain : public DomainBackend {
public:
    explicit DirectoryDomain(std::string dir) : dir_(std::move(dir)) {}

    // Tries the name as given and scans the domain directory just when that fails. Station.conf is
    // not looked at here: a directory without one still opens, and its QuerySettings then returns
    // 53. On failure the caller's pointer is left empty.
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

    uint16_t ListStations(std::vector<StationListing>& stations) override {
        stations.clear();
        std::vector<std::string> directories;
        if (uint16_t result = ListDirectories(directories)) return result;
        for (const auto& entry : directories) {
            if (!IsValidComputerName(entry)) continue;
            // A folder without station.conf is no station (tls/, product/, ...): nothing to report.
            struct stat conf;
            // lstat does not follow links, so a station.conf that is a dangling link gets past
            // this test and is reported by LoadStationSettings instead of being passed over in
            // silence.
            if (lstat((dir_ + "/" + entry + "/station.conf").c_str(), &conf) != 0 && errno == ENOENT) continue;
            StationSettings settings;
            if (LoadStationSettings(dir_ + "/" + entry, settings) != 0) continue;
            stations.push_back(StationListing{settings.name, settings.comment, settings.ServesNetwork()});
        }
        // Directories "alpha" and "ALPHA" both yield the station name ALPHA. Sorting brings such
        // doubles together, which std::unique needs to drop all but one.
        std::sort(stations.begin(), stations.end(),
                  [](const StationListing& a, const StationListing& b) { return a.name < b.name; });
        stations.erase(std::unique(stations.begin(), stations.end(),
                                   [](const StationListing& a, const StationListing& b) { return a.name == b.name; }),
                       stations.end());
        return 0;
    }

private:
    // Appends the names in the order readdir gives them, unsorted. stat follows links, so a link
    // to a directory counts as one.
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

// Searches a full copy of the settings for the user; `user` is written on success alone, and 2221
// means that the station does not list the name.
uint16_t StationBackend::QueryUser(std::string_view userName, StationUser& user) {
    StationSettings settings;
    if (uint16_t result = QuerySettings(settings)) return result;
    const StationUser* found = settings.FindUser(userName);
    if (!found) return 2221;
    user = *found;
    return 0;
}

// The pointer leads into `users` and holds until that vector changes or its settings go away; null
// when no name matches.
const StationUser* StationSettings::FindUser(std::string_view userName) const {
    for (const auto& user : users) {
        if (EqualsNoCase(user.name, userName)) return &user;
    }
    return nullptr;
}

uint16_t ParseStationSettings(const std::string& stationDir, const std::string& text, StationSettings& settings,
                              std::string& problem) {
    IniDocument document;
    if (int line = ParseIniText(text, document)) {
        problem = "line " + std::to_string(line) + " is not valid";
        return kBadConfigFile;
    }
    return Interpret(document, stationDir, settings, problem) ? 0 : kBadConfigFile;
}

uint16_t LoadStationSettings(const std::string& stationDir, StationSettings& settings, std::string* problem) {
    std::string path = stationDir + "/station.conf";
    struct stat info;
    std::string text;
    const bool found = stat(path.c_str(), &info) == 0;
    if (!found || !S_ISREG(info.st_mode)) {
        // Saved before the string work and the second stat, either of which may overwrite errno.
        const int error = errno;
        std::string reason = path + ": " + (found ? "not a regular file" : std::strerror(error));
        // A station that does not exist is the caller's to tell; a station without its settings is a fault.
        struct stat directory;
        if (found || error != ENOENT || stat(stationDir.c_str(), &directory) == 0)
            ReportProblem("station configuration " + reason);
        if (problem) *problem = reason;
        return kBadNetPath;
    }
    // Taken before the file is read: if the file changes in between, the cache holds the older
    // stamp with the newer text, and the next call sees the difference and reads again.
    FileStamp stamp = FileStamp::Of(info);
    std::lock_guard lock(g_settingsMutex);
    CachedSettings& cached = g_settingsCache[stationDir];
    // An equal stamp is not enough by itself: until it is settled, the file is read again and its
    // text compared.
    if (!(cached.stamp == stamp && stamp.Settled())) {
        std::string reason;
        if (ReadWholeFile(path, text, &reason) != 0) {
            ReportProblem("station configuration " + reason);
            if (problem) *problem = reason;
            cached.stamp = FileStamp{};
            return kBadNetPath;
        }
        // A stamp of negative size stands for nothing usable in the cache. Without that test, an
        // empty file would equal the empty text of a fresh entry and pass with result 0, unparsed.
        if (cached.stamp.size < 0 || text != cached.text) {
            cached.problem.clear();
            cached.result = ParseStationSettings(stationDir, text, cached.settings, cached.problem);
            if (cached.result) {
                cached.problem = path + ": " + cached.problem;
                ReportProblem("station configuration " + cached.problem);
            }
            cached.text = std::move(text);
        }
        cached.stamp = stamp;
    }
    if (problem) *problem = cached.problem;
    // On failure the caller's settings stay as they were.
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
    // Added directly, so that the section is there even without users; the loop below relies on
    // its being the last one.
    document.sections.push_back(IniSection{"users", {}});
    for (const auto& user : settings.users) {
        document.sections.back().entries.push_back(IniEntry{user.name, std::to_string(user.privilege)});
    }
    return document.Serialize();
}

namespace {

// The one value that differs between two documents, located as Find does.
std::string* FindValue(IniDocument& document, std::string_view section, std::string_view key) {
    return const_cast<std::string*>(static_cast<const IniDocument&>(document).Find(section, key));
}

// Compares exactly, including order and letter case, so a moved or respelled entry counts as a
// difference.
bool SameDocument(const IniDocument& a, const IniDocument& b) {
    if (a.sections.size() != b.sections.size()) return false;
    for (size_t i = 0; i < a.sections.size(); ++i) {
        const auto& x = a.sections[i];
        const auto& y = b.sections[i];
        if (x.name != y.name || x.entries.size() != y.entries.size()) return false;
        for (size_t j = 0; j < x.entries.size(); ++j) {
            if (x.entries[j].key != y.entries[j].key || x.entries[j].value != y.entries[j].value) return false;
        }
    }
    return true;
}

}  // namespace

// Makes the change twice and compares: once in the parsed document, once in the text, which is
// then parsed again. For an audit size of 512, both documents must show maxauditlog as 512 and
// agree in everything else. `rewritten` is set when that holds and the new text still passes
// Interpret.
uint16_t RewriteMaxLogSize(const std::string& stationDir, const std::string& text, LogId log, uint16_t kilobytes,
                           std::string& rewritten, std::string& problem) {
    const char* key = log == LogId::audit ? "maxauditlog" : "maxerrorlog";
    if (kilobytes == 0) return 87;
    IniDocument before;
    StationSettings settings;
    if (int line = ParseIniText(text, before)) {
        problem = "line " + std::to_string(line) + " is not valid";
        return kBadConfigFile;
    }
    // Passing Interpret also proves that both size keys exist, which the unchecked dereference of
    // FindValue below depends on.
    if (!Interpret(before, stationDir, settings, problem)) return kBadConfigFile;
    const std::string number = std::to_string(kilobytes);
    std::string changed;
    IniDocument after;
    StationSettings changedSettings;
    std::string ignored;
    // Only that one value may differ, and the file must read back as it did.
    *FindValue(before, "station", key) = number;
    if (!ReplaceIniValue(text, "station", key, number, changed) || ParseIniText(changed, after) != 0 ||
        !SameDocument(before, after) || !Interpret(after, stationDir, changedSettings, ignored)) {
        problem = std::string(key) + " cannot be changed in place without changing how the file reads";
        return kBadConfigFile;
    }
    rewritten = std::move(changed);
    return 0;
}

uint16_t SaveMaxLogSize(const std::string& stationDir, LogId log, uint16_t kilobytes) {
    if (kilobytes == 0) return 87;
    // Held from the reading to the replacing, so that two changes at once cannot both start from
    // the same text and the later one undo the earlier.
    StationLock lock(stationDir);
    if (!lock.ok()) return kBadNetPath;
    std::string path = stationDir + "/station.conf";
    std::string text, problem, rewritten;
    if (ReadWholeFile(path, text, &problem) != 0) {
        ReportProblem("station configuration " + problem);
        return kBadNetPath;
    }
    if (uint16_t result = RewriteMaxLogSize(stationDir, text, log, kilobytes, rewritten, problem)) {
        ReportProblem("station configuration " + path + ": " + problem + "; left unchanged");
        return result;
    }
    // The settings cache is not touched here; the next LoadStationSettings notices the new file by
    // its stamp.
    return ReplaceNativeFile(path, rewritten.data(), rewritten.size());
}

std::unique_ptr<DomainBackend> OpenDirectoryDomain(const std::string& domainDir) {
    return std::make_unique<DirectoryDomain>(domainDir);
}

}  // namespace netservice
