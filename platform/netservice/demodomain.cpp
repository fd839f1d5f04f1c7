// The demo domain: the default when no requester configuration exists.
#include <stdlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/base/base.h"
#include "platform/base/requester.h"
#include "platform/netservice/domainwriter.h"

namespace {
bool FileExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}
}  // namespace

bool EnsureDemoDomain() {
    if (FileExists(RequesterConfigPath())) return true;
    const char* named = std::getenv("CORVID_REQUESTER_CONF");
    if (named && *named) return false;
    const std::string demo = DemoDomainDirectory();
    if (FileExists(demo + "/requester.conf")) return true;
    const std::string parent = std::filesystem::path(demo).parent_path().string();
    std::error_code error;
    std::filesystem::create_directories(parent, error);
    if (error) {
        ReportProblem("cannot create the demo domain: " + parent + ": " + error.message());
        return false;
    }
    // Written aside and renamed into place, so that a half-written demo domain
    // is never used, and two programs starting at once agree on one domain.
    std::string temporary = parent + "/.demo.XXXXXX";
    if (!mkdtemp(temporary.data())) {
        ReportProblem("cannot create the demo domain: " + temporary + ": " + std::strerror(errno));
        return false;
    }
    DomainOptions options;
    std::string problem;
    const bool written = WriteDomain(temporary, options, problem) == 0;
    if (written && std::rename(temporary.c_str(), demo.c_str()) == 0) {
        ReportProblem("created the demo domain " + demo);
        return true;
    }
    if (!written) ReportProblem("cannot create the demo domain: " + problem);
    std::filesystem::remove_all(temporary, error);
    return FileExists(demo + "/requester.conf");
}
