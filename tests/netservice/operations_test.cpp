// The operations over the demo layout: targets, privilege, a stopped
// requester, server lists, the information levels and the settings.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "netservice/fixture.h"
#include "services/netapi.h"

namespace {

using testing_support::DomainTest;
using testing_support::ReadText;
using testing_support::WriteText;

// Makes one read with a fresh start handle, so it is the first read of a new pass and no state
// carries over from an earlier call. Only the result code is handed back; the entries and both
// counts are dropped. The target goes through unchanged, which lets callers tell the local station
// ("") from the same station by name.
NetResult ReadOnce(bool audit, const char* target) {
    LogReadHandle handle = kLogReadStart;
    // The size is repeated as a number in both calls below. A smaller buffer here would let a read
    // write past its end.
    std::vector<uint8_t> buffer(32668);
    uint32_t got = 0, available = 0;
    return audit ? NetAuditRead(target, handle, 0, 0, buffer.data(), 32668, got, available)
                 : NetErrorLogRead(target, handle, 0, 0, buffer.data(), 32668, got, available);
}

// The test framework builds a new fixture object for each test, and with it a new domain. That is
// why the tests below can rewrite, damage or delete station files without putting them back.
class Operations : public DomainTest {};

// The rows separate three stages. A malformed name gives BadServerName, a well-formed name that
// leads to no station gives BadNetworkPath, and a station that is found but does not serve gives
// NotAServer. A name without the two leading backslashes counts as a path that is not found, not
// as a malformed name.
TEST_F(Operations, TargetsByName) {
    ServerInfo info;
    struct Case {
        const char* target;
        NetResult expected;
    } cases[] = {
        {nullptr, ResultCode::Ok},
        {"", ResultCode::Ok},
        {"\\\\SERVER1", ResultCode::Ok},
        {"\\\\server1", ResultCode::Ok},  // names compare without letter case
        {"\\\\NOSUCHSERVER", ResultCode::BadNetworkPath},
        {"SERVER1", ResultCode::BadNetworkPath},  // no two backslashes
        {"\\SERVER1", ResultCode::BadNetworkPath},
        {"\\\\ABCDEFGHIJKLMNOP", ResultCode::BadServerName},  // 16 characters
        {"\\\\", ResultCode::BadServerName},
        {"\\\\..", ResultCode::BadServerName},
        {"\\\\SERVER1\\DATEN", ResultCode::BadServerName},
        {"\\\\A/B", ResultCode::BadServerName},
        {"\\\\PRODUCT", ResultCode::BadNetworkPath},   // a directory of the domain that is no station
        {"\\\\WORKSTN1", ResultCode::NotAServer},  // no server service
    };
    // The message replaces a null target with text, because streaming a null character pointer is
    // undefined behaviour.
    for (const auto& c : cases) {
        EXPECT_EQ(NetServerGetInfo(c.target, 0, 16, info), c.expected) << (c.target ? c.target : "(null)");
    }
    // The target is in lower case, but the name comes back as SERVER1, so the answer does not echo
    // what the caller typed. 134 bytes at level 2 are enough for the comment as well.
    ASSERT_EQ(NetServerGetInfo("\\\\server1", 2, 134, info), ResultCode::Ok);
    EXPECT_EQ(info.name, "SERVER1");
    EXPECT_EQ(info.comment, "Abteilungsserver Vertrieb");
    EXPECT_EQ(info.maxAuditLogKB, 1024);
}

TEST_F(Operations, LogsNeedAnAdministrator) {
    // ADMIN: administrator on ADMINPC, SERVER1, BIGSERVER and WORKSTN1; a user
    // on SERVER2; unknown on SERVER3.
    for (const char* target : {"", "\\\\SERVER1", "\\\\BIGSERVER"}) {
        EXPECT_EQ(ReadOnce(true, target), ResultCode::Ok) << target;
        EXPECT_EQ(ReadOnce(false, target), ResultCode::Ok) << target;
    }
    // ADMIN is a plain user on the first station and unknown on the second. Both give the same
    // AccessDenied here, whereas NetUserGetInfo tells the two apart (see UserEntries).
    for (const char* target : {"\\\\SERVER2", "\\\\SERVER3"}) {
        SCOPED_TRACE(target);
        EXPECT_EQ(ReadOnce(true, target), ResultCode::AccessDenied);
        EXPECT_EQ(ReadOnce(false, target), ResultCode::AccessDenied);
        EXPECT_EQ(NetAuditClear(target, nullptr), ResultCode::AccessDenied);
        EXPECT_EQ(NetErrorLogClear(target, nullptr), ResultCode::AccessDenied);
        // The value 100 is an ordinary size, so the refusal comes from the missing privilege and
        // not from the parameter check.
        EXPECT_EQ(NetServerSetInfo(target, 2, SERVER_SETTING_MAXAUDITLOG, 100), ResultCode::AccessDenied);
        EXPECT_EQ(NetWorkstationSetInfo(target, 0, WKSTA_SETTING_MAXERRORLOG, 100), ResultCode::AccessDenied);
    }
    // The refused clear must leave the log as it was. A check for the result code alone would miss
    // a clear that empties the file first and reports the denial afterwards.
    EXPECT_FALSE(ReadText(Station("SERVER2") + "/audit.log").empty());
    // A workstation without server service does not answer the network.
    EXPECT_EQ(ReadOnce(false, "\\\\WORKSTN1"), ResultCode::BadNetworkPath);
}

TEST_F(Operations, UserEntries) {
    // 9 is none of the levels expected below (0 to 2), so a call that returns Ok without storing a
    // level fails the next check.
    uint16_t privilege = 9;
    EXPECT_EQ(NetUserGetInfo("", "admin", 11, 86, privilege), ResultCode::Ok);
    EXPECT_EQ(privilege, 2);
    EXPECT_EQ(NetUserGetInfo("\\\\SERVER2", "ADMIN", 11, 86, privilege), ResultCode::Ok);
    EXPECT_EQ(privilege, 1);
    EXPECT_EQ(NetUserGetInfo("\\\\SERVER3", "ADMIN", 11, 86, privilege), ResultCode::UserNotFound);
    EXPECT_EQ(NetUserGetInfo("", "GAST", 11, 86, privilege), ResultCode::Ok);
    EXPECT_EQ(privilege, 0);
    // Three sizes at level 11: 20 bytes do not hold the fixed part, 62 hold just that, and 86 are
    // enough for the whole answer.
    EXPECT_EQ(NetUserGetInfo("", "ADMIN", 11, 20, privilege), ResultCode::BufferTooSmall);
    EXPECT_EQ(NetUserGetInfo("", "ADMIN", 11, 62, privilege), ResultCode::MoreData);  // fixed part only
    // The GAST query left 0 in this variable, so 2 is newly stored: MoreData still delivers the
    // fixed part, and callers may use it.
    EXPECT_EQ(privilege, 2);
    EXPECT_EQ(NetUserGetInfo("", "ADMIN", 1, 86, privilege), ResultCode::InvalidLevel);
}

// Two changes of the same size within one tick of the file system's clock.
TEST_F(Operations, ChangedFilesAreReadAgainHoweverFast) {
    // The files are written directly here and not through WriteText, which moves the modification
    // time on and would hide the very case under test.
    std::string conf = Station("SERVER2") + "/station.conf";
    std::string text = ReadText(conf);
    uint16_t privilege = 0;
    for (char level : {'2', '0', '1'}) {
        // "ADMIN = " is 8 characters long, so this overwrites the one digit behind it and the file
        // keeps its size. The levels run 2, 0, 1, so each write differs from the one before, and
        // an answer kept from the previous round would show.
        text[text.find("ADMIN = ") + 8] = level;
        { std::ofstream(conf, std::ios::binary | std::ios::trunc) << text; }
        ASSERT_EQ(NetUserGetInfo("\\\\SERVER2", "ADMIN", 11, 86, privilege), ResultCode::Ok);
        EXPECT_EQ(privilege, level - '0');
    }
    std::string requester = dir_ / "requester.conf";
    std::string config = ReadText(requester);
    // "no " has a trailing space to make it as long as "yes": the file size stays the same in both
    // rounds, and the reader has to ignore the space.
    for (const char* state : {"no ", "yes"}) {
        config.replace(config.find("started = ") + 10, 3, state);
        { std::ofstream(requester, std::ios::binary | std::ios::trunc) << config; }
        // The expected value follows from the first letter: "no " gives false, "yes" gives true.
        EXPECT_EQ(CurrentRequesterConfig().started, state[0] == 'y');
    }
}

TEST_F(Operations, WorkstationAndServerInformation) {
    WorkstationInfo workstation;
    ASSERT_EQ(NetWorkstationGetInfo("", 0, 511, workstation), ResultCode::Ok);
    EXPECT_EQ(workstation.computerName, "ADMINPC");
    EXPECT_EQ(workstation.userName, "ADMIN");
    EXPECT_EQ(workstation.productRoot, dir_ / "product");
    EXPECT_GE(workstation.maxErrorLogKB, 64);
    ASSERT_EQ(NetWorkstationGetInfo(nullptr, 10, 451, workstation), ResultCode::Ok);
    EXPECT_EQ(workstation.computerName, "ADMINPC");
    // The same object held the product root from the level 0 call. Level 10 does not carry it, so
    // the call has to empty the field and not leave the old text.
    EXPECT_EQ(workstation.productRoot, "");
    EXPECT_EQ(NetWorkstationGetInfo("", 0, 10, workstation), ResultCode::BufferTooSmall);
    // 70 bytes hold the fixed part but not the strings, so the numbers are still delivered, as the
    // next check shows. With 10 bytes above, not even the fixed part fits.
    EXPECT_EQ(NetWorkstationGetInfo("", 0, 70, workstation), ResultCode::MoreData);
    EXPECT_EQ(workstation.maxErrorLogKB > 0, true);
    EXPECT_EQ(NetWorkstationGetInfo("", 1, 511, workstation), ResultCode::InvalidLevel);
    // Another station tells its own name.
    ASSERT_EQ(NetWorkstationGetInfo("\\\\server2", 10, 451, workstation), ResultCode::Ok);
    EXPECT_EQ(workstation.computerName, "SERVER2");

    ServerInfo server;
    EXPECT_EQ(NetServerGetInfo("", 2, 100, server), ResultCode::MoreData);  // the comment does not fit
    // A comment that does not fit is left empty, not cut short, while the log size beside it is
    // still filled in.
    EXPECT_EQ(server.comment, "");
    EXPECT_EQ(server.maxAuditLogKB, 1024);
    EXPECT_EQ(NetServerGetInfo("", 2, 50, server), ResultCode::BufferTooSmall);
    // The comment is UTF-8 in station.conf and comes back in code page 437.
    ASSERT_EQ(NetServerGetInfo("\\\\SERVER3", 2, 134, server), ResultCode::Ok);
    // In code page 437 the umlaut is the single byte 0x84, where UTF-8 needs two. The escape ends
    // before the "u", which is no hexadecimal digit.
    EXPECT_EQ(server.comment, "Druckserver Lager, Geb\x84ude 2");
}

TEST_F(Operations, ServicesAndConfigurationSections) {
    std::string conf = Station("ADMINPC") + "/station.conf";
    // serverState counts only in rows where serverControl is Ok; the 0 in the other rows is a
    // filler that is not compared.
    struct Case {
        const char* server;
        const char* peer;
        NetResult serverSection, serverControl;
        uint16_t serverState;
        NetResult peerSection;
    } cases[] = {
        {"started", "absent", ResultCode::MoreData, ResultCode::Ok, SERVICE_STATE_INSTALLED, ResultCode::SectionNotFound},
        {"starting", "stopped", ResultCode::MoreData, ResultCode::Ok, SERVICE_STATE_INSTALL_PENDING, ResultCode::MoreData},
        {"stopped", "started", ResultCode::MoreData, ResultCode::ServiceNotStarted, 0, ResultCode::MoreData},
        {"absent", "absent", ResultCode::SectionNotFound, ResultCode::ServiceNotStarted, 0, ResultCode::SectionNotFound},
    };
    // Each case is patched from this copy. Patching the previous case's text would fail, because
    // "server = started" is gone after the first change to another state.
    std::string original = ReadText(conf);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.server) + "/" + c.peer);
        std::string text = original;
        // 16 and 13 are the lengths of the two searched texts: 6 + 3 + 7 for "server = started"
        // and 4 + 3 + 6 for "peer = absent".
        text.replace(text.find("server = started"), 16, std::string("server = ") + c.server);
        text.replace(text.find("peer = absent"), 13, std::string("peer = ") + c.peer);
        WriteText(conf, text);
        // With 0 as the second argument, a section that exists answers MoreData, so MoreData means
        // "found" here. It is also what separates a stopped service from an absent one, since
        // NetServiceControl answers ServiceNotStarted for both.
        EXPECT_EQ(NetConfigSectionQuery("server", 0), c.serverSection);
        EXPECT_EQ(NetConfigSectionQuery("peer", 0), c.peerSection);
        uint16_t state = 99;
        EXPECT_EQ(NetServiceControl("server", SERVICE_INTERROGATE, 0, 88, state), c.serverControl);
        if (c.serverControl == ResultCode::Ok) {
            EXPECT_EQ(state, c.serverState);
        }
        // A station serves the network while either service runs.
        ServerInfo info;
        // "starting" does not count as running: in the second row the service control call
        // succeeds with the pending state, yet the station is still NotAServer. In the third row
        // the peer service alone is enough.
        bool serves = std::string(c.server) == "started" || std::string(c.peer) == "started";
        EXPECT_EQ(NetServerGetInfo("", 0, 16, info), serves ? ResultCode::Ok : ResultCode::NotAServer);
    }
    uint16_t state = 0;
    // station.conf still holds the last case, where the server service is absent. A large enough
    // buffer would give ServiceNotStarted, so this also shows that the size is checked before the
    // state.
    EXPECT_EQ(NetServiceControl("server", SERVICE_INTERROGATE, 0, 40, state), ResultCode::BufferTooSmall);
    EXPECT_EQ(NetConfigSectionQuery("nonsense", 0), ResultCode::SectionNotFound);
}

TEST_F(Operations, ServerListWithSmallBuffers) {
    std::vector<ServerListEntry> entries;
    uint16_t returned = 0, available = 0;
    ASSERT_EQ(NetServerEnum(1, 64 * 1024, SERVER_TYPE_SERVER, entries, returned, available), ResultCode::Ok);
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.name);
    // The order is part of the check, and the later index 2 for SERVER1 relies on it. The local
    // station is listed too, while WORKSTN1, which has no server service, is not.
    EXPECT_EQ(names,
              (std::vector<std::string>{"ADMINPC", "BIGSERVER", "SERVER1", "SERVER2", "SERVER3", "SONDERFALL"}));
    EXPECT_EQ(returned, 6);
    EXPECT_EQ(available, 6);
    EXPECT_TRUE(entries[2].hasComment);
    EXPECT_EQ(entries[2].comment, "Abteilungsserver Vertrieb");

    // There is room for two entries and 74 bytes over. Two entries come back, and the available
    // count still gives all six, so a caller can tell how many are missing.
    ASSERT_EQ(
        NetServerEnum(1, 2 * kServerListEntryBytes + 74, SERVER_TYPE_SERVER, entries, returned, available),
        ResultCode::MoreData);
    EXPECT_EQ(returned, 2);
    EXPECT_EQ(entries.size(), 2u);
    EXPECT_EQ(available, 6);
    // One byte short of a single entry: nothing is returned and the code changes from MoreData to
    // BufferTooSmall, but the available count is still set.
    ASSERT_EQ(NetServerEnum(1, kServerListEntryBytes - 1, SERVER_TYPE_SERVER, entries, returned, available),
              ResultCode::BufferTooSmall);
    EXPECT_EQ(returned, 0);
    EXPECT_EQ(available, 6);
    // Six times the entry size is exactly enough for the whole list; the comments need no room on
    // top of that.
    EXPECT_EQ(NetServerEnum(1, 6 * kServerListEntryBytes, SERVER_TYPE_SERVER, entries, returned, available),
              ResultCode::Ok);
}

// Folders beside the stations (certificates, a product tree) are no stations
// and no fault: the list leaves them out without a word on standard error.
TEST_F(Operations, ServerListSkipsFoldersThatAreNoStations) {
    std::filesystem::create_directories(dir_ / "tls");
    WriteText(dir_ / "tls/authority.pem", "not read\n");
    std::filesystem::create_directories(dir_ / "product/bin");
    // This name would be valid for a station, so only the contents of the folder can tell that it
    // is none.
    std::filesystem::create_directories(dir_ / "BACKUP");
    std::vector<ServerListEntry> entries;
    uint16_t returned = 0, available = 0;
    // The capture is ended before the first ASSERT. An ASSERT leaves the test at once, and
    // standard error would otherwise stay captured.
    testing::internal::CaptureStderr();
    NetResult result = NetServerEnum(1, 64 * 1024, SERVER_TYPE_SERVER, entries, returned, available);
    std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_EQ(result, ResultCode::Ok);
    EXPECT_EQ(available, 6);
    EXPECT_EQ(errors, "");
    for (const auto& e : entries) EXPECT_NE(e.name, "TLS");
}

TEST_F(Operations, StoppedRequesterAnswersOnlyTheLocalErrorLog) {
    SetRequesterKey("started", "no");
    WorkstationInfo workstation;
    ServerInfo server;
    std::vector<ServerListEntry> entries;
    // value takes both the service state and the privilege level below; neither is looked at,
    // since these calls must fail.
    uint16_t returned = 0, available = 0, value = 0;
    EXPECT_EQ(NetWorkstationGetInfo("", 0, 511, workstation), ResultCode::RequesterNotStarted);
    EXPECT_EQ(NetWorkstationGetInfo("", 10, 451, workstation), ResultCode::RequesterNotStarted);
    EXPECT_EQ(NetServerGetInfo("", 0, 16, server), ResultCode::RequesterNotStarted);
    EXPECT_EQ(NetServerEnum(1, 4096, SERVER_TYPE_SERVER, entries, returned, available),
              ResultCode::RequesterNotStarted);
    EXPECT_EQ(NetConfigSectionQuery("server", 0), ResultCode::RequesterNotStarted);
    EXPECT_EQ(NetServiceControl("server", 0, 0, 88, value), ResultCode::RequesterNotStarted);
    EXPECT_EQ(NetUserGetInfo("", "ADMIN", 11, 86, value), ResultCode::RequesterNotStarted);
    EXPECT_EQ(NetWorkstationSetInfo("", 0, WKSTA_SETTING_MAXERRORLOG, 100), ResultCode::RequesterNotStarted);
    EXPECT_EQ(ReadOnce(true, ""), ResultCode::RequesterNotStarted);
    EXPECT_EQ(NetAuditClear("", nullptr), ResultCode::RequesterNotStarted);
    EXPECT_EQ(ReadOnce(false, "\\\\ADMINPC"), ResultCode::RequesterNotStarted);  // by name it goes through the network
    EXPECT_EQ(ReadOnce(false, "\\\\SERVER1"), ResultCode::RequesterNotStarted);
    // The empty target reads the station's own error log without the network, so it works while
    // the requester is stopped. The audit log has no such way round: the same target was refused
    // for it above.
    EXPECT_EQ(ReadOnce(false, ""), ResultCode::Ok);
    EXPECT_EQ(NetErrorLogClear("", nullptr), ResultCode::Ok);
    // Starting the requester is an edit of the file; the service follows it.
    SetRequesterKey("started", "yes");
    EXPECT_EQ(NetWorkstationGetInfo("", 0, 511, workstation), ResultCode::Ok);
}

TEST_F(Operations, LogSizeChangesKeepTheRestOfStationConf) {
    std::string conf = Station("SERVER1") + "/station.conf";
    // The two limits are set through different calls, the audit log through the server and the
    // error log through the workstation, but both land in the same station.conf. The second write
    // must therefore keep what the first one stored.
    ASSERT_EQ(NetServerSetInfo("\\\\SERVER1", 2, SERVER_SETTING_MAXAUDITLOG, 4321), ResultCode::Ok);
    ASSERT_EQ(NetWorkstationSetInfo("\\\\SERVER1", 0, WKSTA_SETTING_MAXERRORLOG, 321), ResultCode::Ok);
    ServerInfo server;
    WorkstationInfo workstation;
    ASSERT_EQ(NetServerGetInfo("\\\\SERVER1", 2, 134, server), ResultCode::Ok);
    EXPECT_EQ(server.maxAuditLogKB, 4321);
    EXPECT_EQ(server.comment, "Abteilungsserver Vertrieb");
    ASSERT_EQ(NetWorkstationGetInfo("\\\\SERVER1", 0, 511, workstation), ResultCode::Ok);
    EXPECT_EQ(workstation.maxErrorLogKB, 321);
    std::string text = ReadText(conf);
    // Neither call above deals with users or services. Finding a line of each shows that a change
    // of size rewrites its own key and does not build the file anew from the known settings.
    EXPECT_NE(text.find("MEIER = 1"), std::string::npos);
    EXPECT_NE(text.find("server = started"), std::string::npos);
    // 0 is no valid size. In the next call it is the setting number 12 that is refused, not the
    // value.
    EXPECT_EQ(NetServerSetInfo("\\\\SERVER1", 2, SERVER_SETTING_MAXAUDITLOG, 0), ResultCode::InvalidParameter);
    EXPECT_EQ(NetServerSetInfo("\\\\SERVER1", 2, 12, 10), ResultCode::InvalidParameter);
    EXPECT_EQ(NetServerSetInfo("\\\\WORKSTN1", 2, SERVER_SETTING_MAXAUDITLOG, 10), ResultCode::NotAServer);
}

// Bad station files and a bad requester configuration give result codes.
TEST_F(Operations, DamagedConfigurationGivesResultCodes) {
    std::string conf = Station("SERVER1") + "/station.conf";
    // Two cases append a line to this text, which works because the user list stands at its end.
    // "NEU = 3" is above the highest level, 2, and "meier = 2" repeats MEIER, as user names
    // compare without letter case. In another case, 65536 is one more than a 16-bit number holds.
    std::string original = ReadText(conf);
    struct Case {
        const char* what;
        std::string text;
        NetResult expected;
    } cases[] = {
        {"wrong number",
         "[station]\nmaxerrorlog = viel\nmaxauditlog = 10\n[services]\nserver = started\npeer = absent\n",
         ResultCode::BadConfiguration},
        {"number too large",
         "[station]\nmaxerrorlog = 65536\nmaxauditlog = 10\n[services]\nserver = started\npeer = absent\n",
         ResultCode::BadConfiguration},
        {"missing key", "[station]\nmaxauditlog = 10\n[services]\nserver = started\npeer = absent\n",
         ResultCode::BadConfiguration},
        {"unknown state",
         "[station]\nmaxerrorlog = 1\nmaxauditlog = 10\n[services]\nserver = running\npeer = absent\n",
         ResultCode::BadConfiguration},
        {"bad privilege", original + "NEU = 3\n", ResultCode::BadConfiguration},
        {"user twice", original + "meier = 2\n", ResultCode::BadConfiguration},
        {"not INI", "this is not\nan INI file\n", ResultCode::BadConfiguration},
        {"overlong line", "[station]\ncomment = " + std::string(300, 'x') + "\n", ResultCode::BadConfiguration},
        {"repaired", original, ResultCode::Ok},
    };
    // The cases run one after another on the same station, and the intact text comes last: Ok
    // there shows that an earlier failure is not remembered once the file is good again.
    for (const auto& c : cases) {
        WriteText(conf, c.text);
        ServerInfo info;
        EXPECT_EQ(NetServerGetInfo("\\\\SERVER1", 0, 16, info), c.expected) << c.what;
    }
    // A station whose station.conf cannot be read is not there.
    std::filesystem::remove(conf);
    // A directory in place of the file cannot be read as one by any user. Removing the read
    // permission would not stop a test that runs as root.
    std::filesystem::create_directory(conf);
    ServerInfo info;
    // The answer is the same as for a name that does not exist, and not BadConfiguration, which is
    // kept for files that can be read but make no sense.
    EXPECT_EQ(NetServerGetInfo("\\\\SERVER1", 0, 16, info), ResultCode::BadNetworkPath);
    std::vector<ServerListEntry> entries;
    uint16_t returned = 0, available = 0;
    EXPECT_EQ(NetServerEnum(1, 4096, SERVER_TYPE_SERVER, entries, returned, available), ResultCode::Ok);
    // Of the six servers, only the one that cannot be read drops out; the list as a whole still
    // succeeds.
    EXPECT_EQ(available, 5);

    // The requester configuration: unusable, then pointing at a domain without this station.
    SetRequesterKey("computername", "not a name");
    WorkstationInfo workstation;
    // A name with spaces makes the configuration unusable. That gives a different code from a
    // requester that is merely stopped, and the reason is kept as text in problem.
    EXPECT_EQ(NetWorkstationGetInfo("", 0, 511, workstation), ResultCode::NetworkNotStarted);
    EXPECT_FALSE(CurrentRequesterConfig().problem.empty());
    SetRequesterKey("computername", "GHOST");
    // GHOST is a well-formed name, but the domain has no such station, so questions about the
    // local station fail in the same way.
    EXPECT_EQ(NetWorkstationGetInfo("", 0, 511, workstation), ResultCode::NetworkNotStarted);
    // Other stations can still be asked by name at level 0, even though the local one is missing.
    EXPECT_EQ(NetServerGetInfo("\\\\SERVER2", 0, 16, info), ResultCode::Ok);
}

}  // namespace
