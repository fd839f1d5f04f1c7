// station.conf as a user may have written it: a log size change touches the
// one value and nothing else, or refuses and leaves the file as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "netservice/fixture.h"
#include "killwhilewriting.h"
#include "platform/base/inifile.h"
#include "platform/netservice/stationdir.h"
#include "services/netapi.h"

namespace {

using netservice::LogId;
using netservice::RewriteMaxLogSize;
using netservice::StationSettings;
using testing_support::DomainTest;
using testing_support::ReadText;
using testing_support::TempDir;
using testing_support::WriteText;

// Pins down how a log size in station.conf is changed: the digits of the one value in force are
// replaced in the text, or the change is refused. Two groups of tests call RewriteMaxLogSize with
// whole file texts and compare the outcome byte by byte. The StationConfFile tests go through the
// Net calls against the station.conf of SERVER1, where links, FIFOs and a killed writer come in.
// In both, an accepted change is judged by the text on disk or by reading the settings back, and a
// refused one by what must still be there.
constexpr const char* kRest = "[services]\nserver = started\npeer = absent\n[users]\nADMIN = 2\n";

// The text with the first occurrence of `from` (after `after`) replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to, size_t after = 0) {
    // When `from` is missing the failure is only recorded and the text comes back as it was. The
    // second check is still needed, because std::string::replace throws when its position is npos.
    size_t at = text.find(from, after);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// `what` names the shape of the file and goes into the failure trace; `text` is the complete file
// content.
struct Accepted {
    const char* what;
    std::string text;
};

// Files the reader accepts, among them the shapes a rewrite used to damage.
std::vector<Accepted> AcceptedFiles() {
    // Shared start of the repeated-section case. There the second [station] sets maxauditlog to
    // 200, so 200 is the value in force, and a rewrite that touched the 100 up here would change
    // nothing for the reader.
    const std::string station = "[station]\nmaxerrorlog = 64\nmaxauditlog = 100\n";
    return {
        {"comments and odd spacing",
         "; written by hand\n[station]\n# sizes in KB\nmaxerrorlog=64\nmaxauditlog   :   100   ; was 50\n" +
             std::string(kRest)},
        {"a comment continued on an indented line",
         "[station]\ncomment = Abteilung\n  Vertrieb, 2. Stock\nmaxerrorlog = 64\nmaxauditlog = 100\n" +
             std::string(kRest)},
        {"a key repeated in one section", "[station]\ncomment = eins\ncomment = zwei\nmaxerrorlog = 64\n"
                                          "maxauditlog = 100\n" + std::string(kRest)},
        {"an empty key", "[station]\n=0\nmaxerrorlog = 64\nmaxauditlog = 100\n" + std::string(kRest)},
        {"a line of 198 characters",
         "[station]\ncomment=" + std::string(190, 'x') + "\nmaxerrorlog = 64\nmaxauditlog = 100\n" +
             std::string(kRest)},
        {"CR LF line ends and a byte order mark",
         "\xEF\xBB\xBF[station]\r\nmaxerrorlog = 64\r\nmaxauditlog = 100\r\n[services]\r\nserver = started\r\n"
         "peer = absent\r\n"},
        {"the section twice, the last value counts",
         station + kRest + "[station]\nmaxauditlog = 200\n"},
    };
}

// Tries the replacement at one place after another and compares the whole text each time, so a
// single stray byte elsewhere makes every candidate fail. It does not know which place is the
// right one: that the changed number is the one in force is shown by the caller, which loads the
// settings again.
void ExpectOnlyValueChanged(const std::string& before, const std::string& after, const std::string& oldValue,
                            const std::string& newValue) {
    // Some occurrence of the old value became the new one and every other byte stayed.
    bool found = false;
    // The search resumes one byte after the last hit, so overlapping occurrences are tried too.
    for (size_t at = before.find(oldValue); at != std::string::npos; at = before.find(oldValue, at + 1)) {
        std::string candidate = before;
        candidate.replace(at, oldValue.size(), newValue);
        if (candidate == after) found = true;
    }
    EXPECT_TRUE(found) << "before:\n" << before << "\nafter:\n" << after;
}

// Takes each accepted file through both logs: load the settings, rewrite the text, compare, write
// the result and load again. The old value comes from the loaded settings and not from the text,
// so for the file with two [station] sections it is 200.
TEST(StationConfRewrite, AcceptedBeforeMeansAcceptedAfterWithOnlyThatValueChanged) {
    TempDir dir;
    for (const Accepted& file : AcceptedFiles()) {
        SCOPED_TRACE(file.what);
        WriteText(dir / "station.conf", file.text);
        StationSettings before;
        ASSERT_EQ(netservice::LoadStationSettings(dir.path(), before), 0);
        // The two sizes move the length both ways. 65535, the largest uint16_t, makes the audit
        // value longer (100 becomes five digits), and 7 makes the error value shorter (64 becomes
        // one digit).
        for (auto [log, kilobytes] : {std::pair{LogId::audit, uint16_t{65535}}, std::pair{LogId::error, uint16_t{7}}}) {
            std::string rewritten, problem;
            ASSERT_EQ(RewriteMaxLogSize(dir.path(), file.text, log, kilobytes, rewritten, problem), 0) << problem;
            uint16_t old = log == LogId::audit ? before.maxAuditLogKB : before.maxErrorLogKB;
            ExpectOnlyValueChanged(file.text, rewritten, std::to_string(old), std::to_string(kilobytes));
            WriteText(dir / "station.conf", rewritten);
            StationSettings after;
            ASSERT_EQ(netservice::LoadStationSettings(dir.path(), after), 0);
            EXPECT_EQ(log == LogId::audit ? after.maxAuditLogKB : after.maxErrorLogKB, kilobytes);
            // A comment continued on a second line, or given twice, must still read the same after
            // the rewrite.
            EXPECT_EQ(after.comment, before.comment);
            EXPECT_EQ(after.users.size(), before.users.size());
            // Puts the first text back, since the next log is again rewritten from file.text and
            // compared with the settings in `before`.
            WriteText(dir / "station.conf", file.text);
        }
    }
}

// Each text is passed in directly, so no station.conf is written to the directory here. All three
// refusals share the code 2131, and `problem` must say something about the cause.
TEST(StationConfRewrite, RefusesWhatCannotBeChangedInPlace) {
    TempDir dir;
    // 15 characters up to the 1, 177 blanks and 6 for the note make 198, a length the reader still
    // takes. 12345 is four digits longer than 1, which gives 202. The blanks are not used up to
    // make room, so the change has to be refused.
    const std::string longLine = "maxauditlog = 1" + std::string(177, ' ') + "; note";  // 198 characters
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"the value would push its line past the reader's limit",
         "[station]\nmaxerrorlog = 64\n" + longLine + "\n" + kRest},
        {"not valid before", "[station]\nmaxerrorlog = viel\nmaxauditlog = 1\n" + std::string(kRest)},
        {"a line the reader refuses", "[station\nmaxerrorlog = 64\nmaxauditlog = 1\n" + std::string(kRest)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Filled beforehand, so that a refusal which still writes to its output is noticed.
        std::string rewritten = "unchanged", problem;
        EXPECT_EQ(RewriteMaxLogSize(dir.path(), c.text, LogId::audit, 12345, rewritten, problem), 2131);
        EXPECT_EQ(rewritten, "unchanged");
        EXPECT_FALSE(problem.empty());
    }
}

// Gives these tests a suite of their own on top of DomainTest, from which they use Station() and
// dir_.
class StationConfFile : public DomainTest {};

// Changes first the audit size through the server call and then the error size through the
// workstation call, so the second result must also contain the first. After that comes a change
// that has to be refused, on a fresh file.
TEST_F(StationConfFile, LogSizeChangeKeepsEveryOtherByteOrLeavesTheFile) {
    const std::string conf = Station("SERVER1") + "/station.conf";
    const std::string original = "# Vertrieb\n[station]\ncomment = Abteilungsserver\n  Vertrieb\n"
                                 "maxerrorlog = 64   ; KB\nmaxauditlog = 1024\n" + std::string(kRest) +
                                 "; ADMIN ist der Verwalter\n";
    WriteText(conf, original);
    ASSERT_EQ(NetServerSetInfo("\\\\SERVER1", 2, SERVER_SETTING_MAXAUDITLOG, 4321), ResultCode::Ok);
    EXPECT_EQ(ReadText(conf), Replaced(original, "maxauditlog = 1024", "maxauditlog = 4321"));
    ASSERT_EQ(NetWorkstationSetInfo("\\\\SERVER1", 0, WKSTA_SETTING_MAXERRORLOG, 321), ResultCode::Ok);
    // 321 is one digit longer than 64. The blanks before "; KB" all stay and the note moves one
    // place to the right, because nothing is realigned.
    EXPECT_EQ(ReadText(conf), Replaced(Replaced(original, "maxauditlog = 1024", "maxauditlog = 4321"),
                                       "maxerrorlog = 64 ", "maxerrorlog = 321 "));

    // A change the file cannot take in place: refused, the file not touched.
    const std::string tight = "[station]\nmaxerrorlog = 64\nmaxauditlog = 1" + std::string(180, ' ') + "; x\n" + kRest;
    WriteText(conf, tight);
    struct stat before, after;
    ASSERT_EQ(stat(conf.c_str(), &before), 0);
    EXPECT_EQ(NetServerSetInfo("\\\\SERVER1", 2, SERVER_SETTING_MAXAUDITLOG, 65535), ResultCode::BadConfiguration);
    ASSERT_EQ(stat(conf.c_str(), &after), 0);
    EXPECT_EQ(ReadText(conf), tight);
    // Equal text alone would not show that the file was left alone, as a new file with the same
    // content renamed over it would pass. That file would have another inode number.
    EXPECT_EQ(after.st_ino, before.st_ino);
    ServerInfo server;
    ASSERT_EQ(NetServerGetInfo("\\\\SERVER1", 2, 134, server), ResultCode::Ok);
    // The refused change must leave the file readable, with the old size in force.
    EXPECT_EQ(server.maxAuditLogKB, 1);
}

// Moves the content of station.conf to another file and puts a link in its place. A rewrite that
// renames a new file over the link's own name would turn the link into a regular file and leave
// the shared one with the old size.
TEST_F(StationConfFile, SymlinkedStationConfStaysALink) {
    const std::string conf = Station("SERVER1") + "/station.conf";
    const std::string target = dir_ / "shared-station.conf";
    std::string original = ReadText(conf);
    WriteText(target, original);
    ASSERT_EQ(unlink(conf.c_str()), 0);
    ASSERT_EQ(symlink(target.c_str(), conf.c_str()), 0);
    ASSERT_EQ(NetServerSetInfo("\\\\SERVER1", 2, SERVER_SETTING_MAXAUDITLOG, 4321), ResultCode::Ok);
    struct stat link;
    // lstat looks at the link itself; stat would follow it and report the target.
    ASSERT_EQ(lstat(conf.c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    EXPECT_NE(ReadText(target).find("maxauditlog = 4321"), std::string::npos);
}

// Logs and configuration that are no regular files: a code at once, no hang, nothing replaced.
TEST_F(StationConfFile, FifosAndDevicesGiveCodesWithoutBlocking) {
    const std::string server = Station("SERVER1");
    for (const char* name : {"/audit.log", "/error.log"}) {
        // mkfifo fails on a name that exists, so the regular log has to go first.
        ASSERT_EQ(unlink((server + name).c_str()), 0);
        ASSERT_EQ(mkfifo((server + name).c_str(), 0644), 0);
    }
    LogReadHandle handle = kLogReadStart;
    std::vector<uint8_t> buffer(4096);
    uint32_t got = 0, available = 0;
    // Opening a FIFO for reading normally waits until somebody opens it for writing. Nobody does
    // so here, so a plain blocking open would hang the test instead of failing it.
    EXPECT_EQ(NetAuditRead("\\\\SERVER1", handle, 0, 0, buffer.data(), 4096, got, available),
              ResultCode::AccessDenied);
    // The handle is passed to the read call as a variable, so it is set to the start again for the
    // other log.
    handle = kLogReadStart;
    EXPECT_EQ(NetErrorLogRead("\\\\SERVER1", handle, 0, 0, buffer.data(), 4096, got, available),
              ResultCode::AccessDenied);
    EXPECT_EQ(NetAuditClear("\\\\SERVER1", nullptr), ResultCode::AccessDenied);
    struct stat info;
    ASSERT_EQ(stat((server + "/audit.log").c_str(), &info), 0);
    // Clearing must not have put an empty regular file in place of the FIFO.
    EXPECT_TRUE(S_ISFIFO(info.st_mode));

    const std::string conf = server + "/station.conf";
    ASSERT_EQ(unlink(conf.c_str()), 0);
    ASSERT_EQ(mkfifo(conf.c_str(), 0644), 0);
    ServerInfo info2;
    EXPECT_EQ(NetServerGetInfo("\\\\SERVER1", 2, 134, info2), ResultCode::BadNetworkPath);
    // Any code but Ok will do here; what counts is that the call returns and that the FIFO is
    // still there afterwards.
    EXPECT_NE(NetServerSetInfo("\\\\SERVER1", 2, SERVER_SETTING_MAXAUDITLOG, 100), ResultCode::Ok);
    ASSERT_EQ(stat(conf.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

}  // namespace

namespace {

// Killed while it changes a log size: station.conf before or after, whole.
TEST_F(StationConfFile, KilledWhileRewritingLeavesOldOrNewFile) {
    // Both possible contents are worked out beforehand from the same original. As a rewrite
    // changes only the digits, going from the small text to 65535 gives exactly `large`, and going
    // back to 7 gives exactly `small`, however often the two alternate.
    const std::string station = Station("SERVER1");
    const std::string original = ReadText(station + "/station.conf");
    std::string small, large, problem;
    ASSERT_EQ(RewriteMaxLogSize(station, original, LogId::audit, 7, small, problem), 0) << problem;
    ASSERT_EQ(RewriteMaxLogSize(station, original, LogId::audit, 65535, large, problem), 0) << problem;
    testing_support::KillWhileWriting(station + "/station.conf", {small, large}, [&](size_t i) {
        // Even rounds write 7 and odd rounds 65535, so neighbouring rounds differ in content and
        // in length.
        netservice::SaveMaxLogSize(station, LogId::audit, i % 2 == 0 ? 7 : 65535);
    });
}

}  // namespace
