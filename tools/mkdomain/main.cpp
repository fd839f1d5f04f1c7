// mkdomain DIR [--seed N] [--audit-entries N] [--error-entries N]
//              [--big-entries N] [--end-time SECONDS] [--tls [--port N]]
// Writes a domain of stations with realistic logs into DIR, and
// DIR/requester.conf that uses it (point CORVID_REQUESTER_CONF there).
// With --tls also the domain's certificates (DIR/tls) and
// DIR/requester-remote.conf, which reaches the servers through their station
// services on loopback (ports N, N+1, ...), and prints how to start them.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/base.h"
#include "platform/netservice/domainwriter.h"
#include "tools/mkdomain/certificates.h"

namespace {

// Turns the command line into a DomainOptions and a directory, has WriteDomain fill that
// directory, and with --tls goes on to WriteTls. The order matters: WriteTls builds
// requester-remote.conf from the requester.conf already in the directory. Each step reports its
// own failure on stderr and ends the program with 1; a wrong command line ends it with 2 before
// anything is written.
const char kUsage[] =
    "usage: mkdomain DIR [--seed N] [--audit-entries N] [--error-entries N]\n"
    "                    [--big-entries N] [--end-time SECONDS] [--tls [--port N]]\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

int Help() {
    std::fputs(kUsage, stdout);
    std::fputs("\nWrites a domain of stations with realistic logs into DIR (created with its\n"
               "parents when missing) and DIR/requester.conf, which uses it:\n"
               "  CORVID_REQUESTER_CONF=DIR/requester.conf trailview\n"
               "See mkdomain(1).\n",
               stdout);
    return 0;
}

// Takes a whole decimal number from 0 to `maximum`; `value` is set only on success. A missing or
// empty text and trailing characters are refused: "12x" stops at the x, so *end is not zero.
bool ParseNumber(const char* text, uint64_t maximum, uint64_t& value) {
    if (!text || !*text) return false;
    char* end = nullptr;
    // strtoull reports overflow through errno but never clears it, so an older error would
    // otherwise be taken for one of this number.
    errno = 0;
    unsigned long long v = std::strtoull(text, &end, 10);
    // strtoull reads "-1" as 18446744073709551615, which the limit of --seed would let through;
    // the test of the first character stops it.
    if (errno || *end || text[0] == '-' || v > maximum) return false;
    value = v;
    return true;
}

// The servers of the domain, reached over the network when --tls is given;
// this station (ADMINPC) and the workstation stay local.
const char* const kRemoteServers[] = {"BIGSERVER", "SERVER1", "SERVER2", "SERVER3"};
const char kUser[] = "ADMIN";

// The directory of this program, where the service program lies beside it in a build.
std::string ProgramDirectory() {
    std::error_code error;
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.parent_path().string() + "/";
}

// Needs the requester.conf of a finished WriteDomain in `dir`. Server i gets port basePort + i,
// both in the configuration and in the printed commands, so the two loops must go through
// `servers` in the same order: with 7101, BIGSERVER has 7101 and SERVER3 has 7104.
int WriteTls(const std::string& dir, uint64_t basePort) {
    std::string problem;
    std::vector<std::string> servers(std::begin(kRemoteServers), std::end(kRemoteServers));
    if (!WriteDomainCertificates(dir + "/tls", servers, kUser, problem)) {
        std::fprintf(stderr, "mkdomain: %s\n", problem.c_str());
        return 1;
    }
    std::string conf;
    if (ReadWholeFile(dir + "/requester.conf", conf) != 0) {
        std::fprintf(stderr, "mkdomain: %s/requester.conf cannot be read\n", dir.c_str());
        return 1;
    }
    conf += "\n; Server, die über ihren Stationsdienst erreicht werden.\n[stations]\n";
    for (size_t i = 0; i < servers.size(); ++i)
        conf += servers[i] + " = 127.0.0.1:" + std::to_string(basePort + i) + "\n";
    // The std::string at the front is needed: a literal and kUser are both character arrays and
    // cannot be joined with +.
    conf += std::string("\n[tls]\nauthority = tls/authority.pem\ncertificate = tls/") + kUser + ".pem\nkey = tls/" +
            kUser + ".key\n";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the commands that use it are printed.
    std::ofstream(dir + "/requester-remote.conf", std::ios::binary | std::ios::trunc) << conf;
    std::error_code error;
    // The printed commands carry the absolute path, so they can be run from another directory than
    // this one.
    const std::string where = std::filesystem::absolute(dir, error).string();
    std::string service = ProgramDirectory();
    // Opened only to see whether the service lies beside this program; if not, the commands name
    // it without a directory and the shell looks it up in PATH.
    FILE* probe = std::fopen((service + "corvid-stationd").c_str(), "r");
    if (probe)
        std::fclose(probe);
    else
        service.clear();
    std::printf("Certificates written to %s/tls. Start the station services on loopback:\n", where.c_str());
    for (size_t i = 0; i < servers.size(); ++i) {
        const std::string& name = servers[i];
        std::printf("  %scorvid-stationd --station %s/%s --listen 127.0.0.1:%llu --authority %s/tls/authority.pem "
                    "--certificate %s/tls/%s.pem --key %s/tls/%s.key &\n",
                    service.c_str(), where.c_str(), name.c_str(), static_cast<unsigned long long>(basePort + i),
                    where.c_str(), where.c_str(), name.c_str(), where.c_str(), name.c_str());
    }
    std::printf("then use them with CORVID_REQUESTER_CONF=%s/requester-remote.conf\n", where.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    DomainOptions options;
    std::string dir;
    bool tls = false;
    uint64_t basePort = 7101;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        uint64_t value = 0;
        // Consumes the argument after the option by advancing the loop's own `i`. With no argument
        // left it returns false without advancing, and the option ends in the usage text.
        auto next = [&](uint64_t maximum) { return i + 1 < argc && ParseNumber(argv[++i], maximum, value); };
        if (argument == "--help" || argument == "-h") {
            return Help();
        } else if (argument == "--seed") {
            if (!next(UINT64_MAX)) return Usage();
            options.seed = value;
        } else if (argument == "--audit-entries") {
            // The limit of ten million keeps the count well inside 32 bits, so the cast below
            // loses nothing.
            if (!next(10000000)) return Usage();
            options.auditEntries = static_cast<uint32_t>(value);
        } else if (argument == "--error-entries") {
            if (!next(10000000)) return Usage();
            options.errorEntries = static_cast<uint32_t>(value);
        } else if (argument == "--big-entries") {
            if (!next(10000000)) return Usage();
            options.bigAuditEntries = static_cast<uint32_t>(value);
        } else if (argument == "--end-time") {
            if (!next(0xFFFFFFFFu)) return Usage();
            options.endTime = static_cast<int64_t>(value);
        } else if (argument == "--tls") {
            tls = true;
        } else if (argument == "--port") {
            // Leaves room for one port per server: with four servers the highest base is 65531,
            // which gives 65531 to 65534.
            if (!next(65535 - std::size(kRemoteServers)) || value == 0) return Usage();
            basePort = value;
        } else if (argument.empty() || argument[0] == '-' || !dir.empty()) {
            // Reached by an unknown option, an empty argument or a second directory. A directory
            // whose name starts with a dash has to be given as ./-name.
            return Usage();
        } else {
            dir = argument;
        }
    }
    if (dir.empty()) return Usage();
    std::string problem;
    if (WriteDomain(dir, options, problem) != 0) {
        std::fprintf(stderr, "mkdomain: %s\n", problem.c_str());
        return 1;
    }
    std::printf("Domain written to %s; use it with CORVID_REQUESTER_CONF=%s/requester.conf\n", dir.c_str(),
                dir.c_str());
    // Decided after the loop, so --port may stand before or after --tls; without --tls the port is
    // not used.
    return tls ? WriteTls(dir, basePort) : 0;
}
