// The requester configuration: where it is, reading it (libinih), and
// keeping the last reading until the file changes. Without a configuration
// the demo domain's is read; the start-up creates it (EnsureDemoDomain).
#include "platform/base/requester.h"

#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "platform/base/asciitext.h"
#include "platform/base/base.h"
#include "platform/base/filestamp.h"
#include "platform/base/inifile.h"

namespace {

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// An empty HOME counts as unset and falls back to the password database, then to "/" when the user
// has no entry there.
std::string HomeDirectory() {
    std::string home = EnvironmentValue("HOME");
    if (!home.empty()) return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return "/";
}

// An XDG base directory: the variable when it holds an absolute path, else the default below HOME.
std::string XdgDirectory(const char* variable, const char* fallback) {
    std::string value = EnvironmentValue(variable);
    if (!value.empty() && value[0] == '/') return value;
    return HomeDirectory() + "/" + fallback;
}

bool FileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The result is not empty, which ResolveAgainst relies on: "/x.conf" gives "/", "etc/x.conf" gives
// "etc", and a bare name gives the current directory.
std::string DirectoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        std::error_code error;
        auto current = std::filesystem::current_path(error);
        return error ? std::string(".") : current.string();
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// `base` must not be empty, as its last character is read. With base "/etc/corvid", "./dom" gives
// "/etc/corvid/dom" and "../dom" gives "/etc/corvid/../dom", as ".." is not folded. An empty path
// stays empty rather than turning into the base.
std::string ResolveAgainst(const std::string& base, const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    std::string result = base;
    if (result.back() != '/') result += '/';
    if (path == ".") return base;
    result += path.substr(0, 2) == "./" ? path.substr(2) : path;
    return result;
}

bool ParseYesNo(const std::string& text, bool& value) {
    for (const char* yes : {"yes", "true", "on", "1"}) {
        // The comma expression assigns the value and then returns true for "understood"; `value`
        // keeps what it held when no word matches.
        if (EqualsNoCase(text, yes)) return value = true, true;
    }
    for (const char* no : {"no", "false", "off", "0"}) {
        if (EqualsNoCase(text, no)) return value = false, true;
    }
    return false;
}

bool ParseSeparator(const std::string& text, char& value) {
    if (text.size() != 1 || text[0] < ' ' || text[0] > '~') return false;
    value = text[0];
    return true;
}

// Fills `config` from the document; returns false with `problem` set at the first bad key.
bool Interpret(const IniDocument& document, const std::string& baseDirectory, RequesterConfig& config) {
    auto bad = [&config](const std::string& what) {
        config.problem = config.path + ": " + what;
        return false;
    };
    if (!document.FindSection("requester")) return bad("section [requester] is missing");
    if (const std::string* v = document.Find("requester", "started")) {
        if (!ParseYesNo(*v, config.started)) return bad("started must be yes or no");
    }
    const std::string* computer = document.Find("requester", "computername");
    if (!computer) return bad("computername is missing");
    if (!IsValidComputerName(*computer)) return bad("computername is not a valid computer name");
    config.computerName = *computer;
    const std::string* user = document.Find("requester", "username");
    if (!user) return bad("username is missing");
    if (!IsValidUserName(*user)) return bad("username is not a valid user name");
    config.userName = *user;
    const std::string* domain = document.Find("requester", "domain");
    // An empty domain is refused like a missing one, because ResolveAgainst would leave it empty.
    if (!domain || domain->empty()) return bad("domain is missing");
    config.domainDir = ResolveAgainst(baseDirectory, *domain);
    if (const std::string* v = document.Find("requester", "productroot")) {
        config.productRoot = ResolveAgainst(baseDirectory, *v);
        // Trailing slashes go, but "/" itself stays: "/opt/corvid//" becomes "/opt/corvid".
        while (config.productRoot.size() > 1 && config.productRoot.back() == '/')
            config.productRoot.pop_back();
    }
    unsigned long number = 0;
    if (const std::string* v = document.Find("requester", "codepage")) {
        if (!ParseDecimal(*v, 1, 65535, number)) return bad("codepage must be a number from 1 to 65535");
        config.codePage = static_cast<uint16_t>(number);
    }
    if (const std::string* v = document.Find("country", "dateorder")) {
        if (!ParseDecimal(*v, 0, 2, number)) return bad("dateorder must be 0, 1 or 2");
        config.dateOrder = static_cast<int32_t>(number);
    }
    char separator;
    if (const std::string* v = document.Find("country", "dateseparator")) {
        if (!ParseSeparator(*v, separator)) return bad("dateseparator must be one character");
        config.dateSeparator = separator;
    }
    if (const std::string* v = document.Find("country", "timeseparator")) {
        if (!ParseSeparator(*v, separator)) return bad("timeseparator must be one character");
        config.timeSeparator = separator;
    }
    if (const std::string* v = document.Find("country", "clock")) {
        if (!ParseDecimal(*v, 12, 24, number) || (number != 12 && number != 24))
            return bad("clock must be 12 or 24");
        config.clock = static_cast<int32_t>(number);
    }
    if (const std::string* v = document.Find("requester", "stationtimeout")) {
        if (!ParseDecimal(*v, 1, 600, number)) return bad("stationtimeout must be a number of seconds from 1 to 600");
        config.stationTimeoutMs = static_cast<uint32_t>(number) * 1000;
    }
    // FindSection answers the first match only, while a file may hold several [stations] sections
    // apart from each other, so the whole list is walked. Names are stored in capitals: "srv1" in
    // one section and "SRV1" in a later one share an entry, and the later address stands.
    for (const auto& section : document.sections) {
        if (!EqualsNoCase(section.name, "stations")) continue;
        for (const auto& entry : section.entries) {
            if (!IsValidComputerName(entry.key)) return bad("station " + entry.key + " is not a valid computer name");
            if (!IsValidStationAddress(entry.value)) return bad("station " + entry.key + " needs host:port");
            config.remoteStations[AsciiUpper(entry.key)] = entry.value;
        }
    }
    // This must follow the stations loop: the three files are optional while remoteStations is
    // empty, and each is required once it has an entry. An empty value counts as missing.
    for (auto [key, file] : {std::pair{"authority", &config.authorityFile},
                             std::pair{"certificate", &config.certificateFile}, std::pair{"key", &config.keyFile}}) {
        if (const std::string* v = document.Find("tls", key); v && !v->empty()) *file = ResolveAgainst(baseDirectory, *v);
        if (!config.remoteStations.empty() && file->empty()) return bad(std::string("[tls] ") + key + " is missing");
    }
    if (const IniSection* drives = document.FindSection("drives")) {
        for (const auto& section : document.sections) {
            if (!EqualsNoCase(section.name, drives->name)) continue;
            for (const auto& entry : section.entries) {
                // A key that is not exactly one character becomes '\0', which the range test below
                // rejects: "c" is stored as 'C', "cd" is refused.
                char letter = entry.key.size() == 1 ? AsciiUpper(entry.key[0]) : '\0';
                if (letter < 'A' || letter > 'Z') return bad("drive " + entry.key + " is not a drive letter");
                if (entry.value.empty()) return bad("drive " + entry.key + " names no directory");
                std::string directory = ResolveAgainst(baseDirectory, entry.value);
                while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
                config.drives[letter] = directory;
            }
        }
    }
    return true;
}

// The last file read, with its stamp and exact text beside the parsed result. The text is kept so
// that a rewrite with the same content can be told from a real change.
struct CachedConfig {
    std::string path;
    FileStamp stamp;
    std::string text;
    RequesterConfig config;
};

// Guards g_cache. CurrentRequesterConfig holds it through reading and parsing, so callers that
// arrive meanwhile wait instead of parsing the same file side by side.
std::mutex g_cacheMutex;
CachedConfig g_cache;

// The configuration file in force: the configured place, else the demo domain's.
std::string EffectiveConfigPath() {
    std::string path = RequesterConfigPath();
    // A place given in the variable is used even when no file is there, so a wrong setting shows
    // up as an error instead of selecting the demo domain.
    if (!EnvironmentValue("CORVID_REQUESTER_CONF").empty() || FileExists(path)) return path;
    ReportProblem("no requester configuration at " + path + "; using the demo domain " + DemoDomainDirectory());
    return DemoDomainDirectory() + "/requester.conf";
}

}  // namespace

bool IsValidComputerName(std::string_view name) {
    if (name.empty() || name.size() > 15) return false;
    bool onlyDots = true;
    for (char c : name) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                  std::strchr("!#$%&'()-.@^_{}~", c) != nullptr;
        // strchr also finds the terminating zero of its list, so a zero byte in the name would
        // pass without the separate test.
        if (!ok || c == '\0') return false;
        if (c != '.') onlyDots = false;
    }
    return !onlyDots;
}

bool IsValidStationAddress(std::string_view address) {
    // The last colon splits off the port, which leaves the colons of a bracketed IPv6 host alone:
    // "[::1]:7000" gives host "[::1]" and port 7000. Without brackets, "::1:7000" fails in the
    // character loop, where ':' is not allowed.
    size_t colon = address.rfind(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    std::string_view host = address.substr(0, colon);
    unsigned long port = 0;
    if (!ParseDecimal(address.substr(colon + 1), 1, 65535, port)) return false;
    if (host.front() == '[') return host.size() > 2 && host.back() == ']';
    for (char c : host) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
        if (!ok) return false;
    }
    return true;
}

bool IsValidUserName(std::string_view name) {
    if (name.empty() || name.size() > 20) return false;
    for (char c : name) {
        // Bytes from 0x80 up are accepted; without the cast they would compare as less than 0x20
        // where char is signed.
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || std::strchr("\"/\\[]:|<>+=;,?*", c) != nullptr) return false;
    }
    return true;
}

std::string RequesterConfigPath() {
    std::string configured = EnvironmentValue("CORVID_REQUESTER_CONF");
    if (!configured.empty()) return configured;
    return XdgDirectory("XDG_CONFIG_HOME", ".config") + "/corvid/requester.conf";
}

std::string DemoDomainDirectory() { return XdgDirectory("XDG_DATA_HOME", ".local/share") + "/corvid/demo"; }

namespace {

RequesterConfig ParseRequesterConfig(const std::string& path, const std::string& text) {
    RequesterConfig config;
    config.path = path;
    IniDocument document;
    if (int line = ParseIniText(text, document)) {
        config.problem = path + ": line " + std::to_string(line) + " is not valid";
        return config;
    }
    std::string base = DirectoryOf(path);
    // The base is made absolute so that the domain, drive and certificate paths built from it keep
    // their meaning after SetCurrentDirectory moves the process elsewhere.
    if (!base.empty() && base[0] != '/') {
        std::error_code error;
        auto absolute = std::filesystem::absolute(base, error);
        if (!error) base = absolute.string();
    }
    // Interpret works on a second object, so a failure midway hands out only path and problem
    // beside default settings, not a half-filled mixture.
    RequesterConfig parsed;
    parsed.path = path;
    if (!Interpret(document, base, parsed)) {
        config.problem = parsed.problem;
        return config;
    }
    parsed.valid = true;
    return parsed;
}

RequesterConfig Unreadable(const std::string& path, const std::string& problem) {
    RequesterConfig config;
    config.path = path;
    config.problem = problem;
    return config;
}

}  // namespace

RequesterConfig LoadRequesterConfig(const std::string& path) {
    std::string text, problem;
    if (ReadWholeFile(path, text, &problem)) return Unreadable(path, problem);
    return ParseRequesterConfig(path, text);
}

// Hands out a copy of the cached settings. Unless path and stamp match and the stamp is old
// enough, the file is read again, and it is parsed again only if its path or text differs.
RequesterConfig CurrentRequesterConfig() {
    std::string path = EffectiveConfigPath();
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        RequesterConfig missing;
        missing.path = path;
        missing.problem = path + ": " + std::strerror(errno);
        ReportProblem("requester configuration " + missing.problem);
        return missing;
    }
    // Taken before the read: if the file changes in between, the older stamp is stored and the
    // next call sees a difference.
    FileStamp stamp = FileStamp::Of(info);
    std::lock_guard lock(g_cacheMutex);
    // Settled asks for more than two whole seconds: a file modified at second 100 is read on each
    // call until the clock shows 103.
    if (g_cache.path == path && g_cache.stamp == stamp && stamp.Settled()) return g_cache.config;
    std::string text, problem;
    // A failed read leaves g_cache as it was. ReportProblem runs with g_cacheMutex held here and
    // below, so it must not lead back into this function: the mutex is not recursive.
    if (ReadWholeFile(path, text, &problem)) {
        ReportProblem("requester configuration " + problem);
        return Unreadable(path, problem);
    }
    // With equal text the earlier result stands, an invalid one included, so the same problem is
    // not reported again on each reading.
    if (g_cache.path != path || g_cache.text != text) {
        g_cache.config = ParseRequesterConfig(path, text);
        g_cache.text = std::move(text);
        if (!g_cache.config.valid) ReportProblem("requester configuration " + g_cache.config.problem);
    }
    g_cache.path = path;
    g_cache.stamp = stamp;
    return g_cache.config;
}
