// corvid-log: appends an entry to a log of this station through its station
// service, as logger(1) does to the system log. See corvid-log(1).
//
//   corvid-log audit|error [options] [TEXT ...]
//
// Without TEXT each line of standard input becomes one entry. By default the
// entry goes over the service's local socket (--station picks one of several
// stations a service serves); with --remote it goes over the network with the
// certificate of the requester configuration, which the station accepts only
// from an administrator.
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <string>
#include <vector>

#include "platform/base/asciitext.h"
#include "platform/base/base.h"
#include "platform/base/requester.h"
#include "platform/netservice/entries.h"
#include "platform/netservice/grpcstation.h"

namespace {

using netservice::AuditWord;
using netservice::LogId;

constexpr const char* kDefaultSocket = "/run/corvid-stationd/log.socket";

int Usage() {
    std::fprintf(stderr,
                 "usage: corvid-log audit|error [--socket PATH] [--station NAME | --remote NAME]\n"
                 "                  [--type N] [--code N] [--program NAME] [--user NAME]\n"
                 "                  [--workstation NAME] [--codepage N] [TEXT ...]\n");
    return 2;
}

// Each caller passes 0xFFFF as the maximum, so the casts to uint16_t in MakeEntry lose nothing:
// 65535 is taken, 65536 ends in the usage text.
bool ParseNumber(const std::string& text, unsigned long maximum, unsigned long& value) {
    return ParseDecimal(text, 0, maximum, value);
}

struct Options {
    LogId log = LogId::audit;
    std::string socket = kDefaultSocket;
    std::string station;  // one of the stations on the local socket
    bool remote = false;  // over the network to `station`
    unsigned long type = 11;  // "service status changed"
    unsigned long code = 0;
    std::string program = "CORVLOG";
    std::string user, workstation;
    unsigned long codePage = 437;
};

// Where a type keeps the object text and its code (word indexes, -1 none).
struct AuditLayout {
    // Indexes count 16-bit words, not bytes. Words 0 and 1 hold the workstation and the user, so
    // places for a type start at 2.
    int object, code;
};
// The largest index must stay below the seven words MakeEntry allots. Type 9 reaches the last one:
// its object goes to word 3 and its code to word 6. A type not listed gets no places, so its entry
// carries neither the text nor the code.
AuditLayout LayoutOf(unsigned long type) {
    switch (type) {
        case 1: case 2: case 14: case 16: return {-1, 2};
        case 4: return {2, -1};
        case 5: return {2, 4};
        case 6: case 12: case 13: case 19: return {2, 3};
        case 7: case 8: case 11: case 18: return {2, 3};
        case 9: return {3, 6};
        case 17: return {-1, 3};
        default: return {-1, -1};
    }
}

// Builds the bytes of one entry in the layout of the chosen log. An error entry takes the code,
// the program and the text; the type, user and workstation count only for audit entries. The
// caller treats an empty result as an entry that is too long.
std::vector<uint8_t> MakeEntry(const Options& options, const std::string& text) {
    // Taken anew for each entry, so lines that arrive slowly on standard input each carry their
    // own time.
    uint32_t now = static_cast<uint32_t>(std::time(nullptr));
    uint16_t codePage = static_cast<uint16_t>(options.codePage);
    std::string bytes = Utf8ToCodePage(text, codePage);
    if (options.log == LogId::error) {
        std::vector<std::string> strings;
        // An empty text gives an error entry with no strings rather than one empty string.
        if (!bytes.empty()) strings.push_back(bytes);
        return netservice::MakeErrorEntry(now, static_cast<uint16_t>(options.code), options.program, strings, {});
    }
    AuditLayout layout = LayoutOf(options.type);
    // Words that the layout leaves unassigned stay the number 0.
    std::vector<AuditWord> words(7, AuditWord::Number(0));
    // The cut comes after the conversion, so the limit of 16 counts bytes of the code page. An
    // umlaut takes two bytes in UTF-8 but one in code page 437.
    words[0] = AuditWord::Text(Utf8ToCodePage(options.workstation, codePage).substr(0, 16));
    words[1] = AuditWord::Text(Utf8ToCodePage(options.user, codePage).substr(0, 20));
    if (layout.object >= 0) words[layout.object] = bytes.empty() ? AuditWord::NoText() : AuditWord::Text(bytes);
    if (layout.code >= 0) words[layout.code] = AuditWord::Number(static_cast<uint16_t>(options.code));
    return netservice::MakeAuditEntry(now, static_cast<uint16_t>(options.type), words);
}

// Uses the real user id; a user without a password entry gives an empty name.
std::string LoginName() {
    const passwd* entry = getpwuid(getuid());
    return entry && entry->pw_name ? entry->pw_name : "";
}

std::string HostName() {
    // One byte is held back because gethostname need not terminate a name it had to cut; the
    // zeroed array then ends it.
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) return "";
    std::string host(name);
    // Keeps the part before the first dot: "host7.example" becomes "HOST7". Without a dot, find
    // gives npos and the whole name stays.
    return AsciiUpper(host.substr(0, host.find('.')));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    Options options;
    std::string kind = argv[1];
    if (kind == "audit")
        options.log = LogId::audit;
    else if (kind == "error")
        options.log = LogId::error;
    else
        return Usage();
    std::vector<std::string> texts;
    for (int i = 2; i < argc; ++i) {
        std::string argument = argv[i];
        // Whatever starts with two dashes is read as an option wherever it stands, so a text word
        // of that form can only come through standard input.
        if (argument.rfind("--", 0) != 0) {
            texts.push_back(argument);
            continue;
        }
        if (i + 1 >= argc) return Usage();
        std::string value = argv[++i];
        if (argument == "--socket")
            options.socket = value;
        else if (argument == "--station" || argument == "--remote") {
            // The service keeps its station names in upper case, so the name may be typed in
            // either case.
            options.station = AsciiUpper(value);
            // Both options share one name, and the last one given decides the name as well as the
            // way: "--remote A --station B" goes to B over the local socket.
            options.remote = argument == "--remote";
        }
        else if (argument == "--type") {
            if (!ParseNumber(value, 0xFFFF, options.type)) return Usage();
        } else if (argument == "--code") {
            if (!ParseNumber(value, 0xFFFF, options.code)) return Usage();
        } else if (argument == "--program")
            options.program = value;
        else if (argument == "--user")
            options.user = value;
        else if (argument == "--workstation")
            options.workstation = value;
        else if (argument == "--codepage") {
            if (!ParseNumber(value, 0xFFFF, options.codePage)) return Usage();
        } else
            return Usage();
    }
    // An option given with an empty value counts as not given and gets the default too.
    if (options.user.empty()) options.user = LoginName();
    if (options.workstation.empty()) options.workstation = HostName();

    netservice::RemoteAccess access;
    // Holds for the local socket only; the remote branch replaces the whole structure and takes
    // its timeout from the configuration.
    access.timeoutMs = 10000;
    std::string name;
    if (!options.remote) {
        access.address = "unix:" + options.socket;
        name = options.station;
    } else {
        RequesterConfig config = LoadRequesterConfig(RequesterConfigPath());
        if (!config.valid) {
            std::fprintf(stderr, "corvid-log: %s\n", config.problem.c_str());
            return 1;
        }
        auto found = config.remoteStations.find(options.station);
        if (found == config.remoteStations.end()) {
            std::fprintf(stderr, "corvid-log: station %s is not in [stations] of %s\n", options.station.c_str(),
                         config.path.c_str());
            return 1;
        }
        access = netservice::RemoteAccess{found->second, config.authorityFile, config.certificateFile,
                                          config.keyFile, config.stationTimeoutMs};
        name = options.station;
    }
    auto station = netservice::OpenRemoteStation(name, access);

    // Reports its own failures, so the callers below only turn the result into an exit status. All
    // entries of a run go through the one station object opened above.
    auto append = [&](const std::string& text) {
        std::vector<uint8_t> entry = MakeEntry(options, text);
        if (entry.empty()) {
            std::fprintf(stderr, "corvid-log: the entry would be longer than 65535 bytes\n");
            return false;
        }
        if (uint16_t result = station->AppendEntry(options.log, entry)) {
            std::fprintf(stderr, "corvid-log: the station refused the entry (error %u)\n", static_cast<unsigned>(result));
            return false;
        }
        return true;
    };
    if (!texts.empty()) {
        std::string text;
        // The words form a single entry, joined by one blank as a shell's echo does: the arguments
        // disk and full become "disk full".
        for (const auto& part : texts) text += (text.empty() ? "" : " ") + part;
        return append(text) ? 0 : 1;
    }
    std::string line;
    // An empty line is appended too, as an entry without text, and a last line without a newline
    // still counts. No input at all ends with status 0.
    while (std::getline(std::cin, line)) {
        // Stops at the first failure. Entries sent before it remain in the log, so running the
        // same input again would append them twice.
        if (!append(line)) return 1;
    }
    return 0;
}
