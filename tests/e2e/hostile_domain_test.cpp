// Each program on a station gone bad, as a user meets it: its log damaged,
// its configuration damaged while the program runs, a FIFO in place of its
// log. Each time a box shows the code, the program ends when the user ends it
// (nothing hangs), and no file of the domain changes.
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>

#include "apps/kinds.h"
#include "resources/ids.h"
#include "tests/e2e/e2efixture.h"

namespace e2e {
namespace {

struct Program {
    const char* name;
    const LogKindRoutines* kind;
    LogId log;
};

// Every file below a directory: its type, and the bytes and change time of a regular file.
std::map<std::string, std::string> Snapshot(const std::string& directory) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
        struct stat info;
        if (lstat(entry.path().c_str(), &info) != 0) continue;
        std::string state = std::to_string(info.st_mode) + "/" + std::to_string(info.st_ino) + "/" +
                            std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
        if (S_ISREG(info.st_mode)) state += "/" + ReadFileBytes(entry.path());
        files[entry.path().string()] = state;
    }
    return files;
}

class HostileDomain : public ProgramRun, public ::testing::WithParamInterface<Program> {};

TEST_P(HostileDomain, BoxesWithCodesNoHangNoFileChanged) {
    const Program& program = GetParam();
    const std::string logPath = LogFilePath(stationDir, program.log);
    const std::string confPath = stationDir + "/station.conf";
    const std::string goodConf = ReadFileBytes(confPath);
    // One whole entry, then one whose length is shorter than any entry.
    std::vector<uint8_t> damaged(program.log == LogId::audit ? 26 : 32, 0);
    PutU16(damaged, 0, static_cast<uint16_t>(damaged.size()));
    PutU32(damaged, 4, 1100000000);
    if (program.log == LogId::audit)
        damaged[10] = 12;
    else
        PutU16(damaged, 26, 30);
    damaged.insert(damaged.end(), {3, 0, 0xFF, 0xFF});

    kindRoutines = program.kind;
    const std::string domain = dir.path + "/domain";
    // The program shows a box with the code and nothing modal is left open.
    auto shown = [this](uint16_t code) {
        return [this, code] {
            if (progressDialog || CurrentModalDialog()) return false;
            const std::string wanted = "Fehler " + std::to_string(code) + ".";
            for (const MessageBoxRecord& box : boxes)
                if (box.text.find(wanted) != std::string::npos) return true;
            return false;
        };
    };
    auto exit = [] { Command(CommandId::Exit); };

    {
        SCOPED_TRACE("a damaged log");
        WriteLog(program.log, damaged);
        const auto before = Snapshot(domain);
        boxes.clear();
        Run(program.name, {{shown(2379), exit}});
        EXPECT_TRUE(shown(2379)()) << BoxTexts();
        EXPECT_EQ(Snapshot(domain), before);
    }
    {
        // Damaged while the program runs, then Optionen > Max. Größe.
        SCOPED_TRACE("a damaged station configuration");
        WriteLog(program.log, {});
        std::map<std::string, std::string> before;
        boxes.clear();
        Run(program.name, {{[] { return PassShown(0) || PassShown(1); },
                            [&] {
                                WriteTextFile(confPath, "[station\nmaxerrorlog = 64\n");
                                before = Snapshot(domain);
                                Command(CommandId::MaximumLogSize);
                            }},
                           {shown(2131), exit}});
        EXPECT_TRUE(shown(2131)()) << BoxTexts();
        EXPECT_EQ(Snapshot(domain), before);
    }
    {
        SCOPED_TRACE("a FIFO in place of the log");
        WriteTextFile(confPath, goodConf);
        std::filesystem::remove(logPath);
        ASSERT_EQ(mkfifo(logPath.c_str(), 0644), 0);
        const auto before = Snapshot(domain);
        boxes.clear();
        Run(program.name, {{shown(5), exit}});
        EXPECT_TRUE(shown(5)()) << BoxTexts();
        EXPECT_EQ(Snapshot(domain), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, HostileDomain,
                         ::testing::Values(Program{"trailview", &kTrailviewKind, LogId::audit},
                                           Program{"faultview", &kFaultviewKind, LogId::error}),
                         [](const ::testing::TestParamInfo<Program>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
