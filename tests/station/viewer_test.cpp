// trailview run as a user runs it against stations behind their station
// services: the local station from its directory, REMOTE1 and REMOTE2 each
// through a service of its own on loopback (their directories lie outside the
// domain, so nothing but the service reaches them). Read, sort, details,
// listing, clear, log size, switching servers, and a station that goes away
// and comes back.
#include "apps/kinds.h"
#include "platform/netservice/entries.h"
#include "resources/resources.h"
#include "stationd/service.h"
#include "tests/e2e/e2efixture.h"
#include "tests/station/silentlistener.h"
#include "tools/mkdomain/certificates.h"

namespace e2e {
namespace {

enum : uint16_t {
    kServerDialog = 10071, kServerName = 10074, kServerOk = 10078,
    kAuditSizeDialog = 10042, kSizeField = 10045, kSizeOk = 10046,
    kSortDialog = 10121, kDetailsDialog = 10101,
};

std::vector<uint8_t> AuditLog(const std::vector<std::string>& users) {
    std::vector<uint8_t> log;
    uint32_t time = 819828309;
    for (const auto& user : users) {
        using netservice::AuditWord;
        auto entry = netservice::MakeAuditEntry(time += 86400, 7,
                                                {AuditWord::Text("WKS01"), AuditWord::Text(user),
                                                 AuditWord::Text("\\\\SRV\\DATEN\\" + user + ".TXT"),
                                                 AuditWord::Number(3)});
        log.insert(log.end(), entry.begin(), entry.end());
    }
    return log;
}

class RemoteViewerRun : public ProgramRun {
protected:
    std::string remoteDir = dir.path + "/remote";
    std::unique_ptr<stationd::StationServer> services[2];
    int ports[2] = {0, 0};

    std::string Remote(int i) const { return remoteDir + "/REMOTE" + std::to_string(i + 1); }

    bool StartService(int i) {
        static KeyAndCertificate authority, station[2], admin, foreignAuthority, foreignAdmin;
        static bool made = [] {
            std::string problem;
            return MakeAuthority("Test authority", authority, problem) &&
                   IssueCertificate(authority, "REMOTE1", {"remote1"}, station[0], problem) &&
                   IssueCertificate(authority, "REMOTE2", {"remote2"}, station[1], problem) &&
                   IssueCertificate(authority, "ADMIN", {}, admin, problem) &&
                   MakeAuthority("Test authority", foreignAuthority, problem) &&
                   IssueCertificate(foreignAuthority, "ADMIN", {}, foreignAdmin, problem);
        }();
        if (!made) return false;
        WriteTextFile(dir.path + "/authority.pem", authority.certificatePem);
        WriteTextFile(dir.path + "/admin.pem", admin.certificatePem);
        WriteTextFile(dir.path + "/admin.key", admin.keyPem);
        // ADMIN's certificate from another domain's authority, for a user who took the wrong one.
        WriteTextFile(dir.path + "/foreign.pem", foreignAdmin.certificatePem);
        WriteTextFile(dir.path + "/foreign.key", foreignAdmin.keyPem);
        stationd::ServiceOptions options;
        options.stationDirs = {Remote(i)};
        options.listenAddress = "127.0.0.1:" + std::to_string(ports[i]);
        options.authorityPem = authority.certificatePem;
        options.certificatePem = station[i].certificatePem;
        options.keyPem = station[i].keyPem;
        auto service = std::make_unique<stationd::StationServer>();
        std::string problem;
        if (!service->Start(options, problem)) return false;
        ports[i] = service->port();
        services[i] = std::move(service);
        return true;
    }

    void SetUp() override {
        ProgramRun::SetUp();
        for (int i = 0; i < 2; ++i) {
            std::filesystem::create_directories(Remote(i));
            WriteTextFile(Remote(i) + "/station.conf",
                          "[station]\ncomment = Fernserver\nmaxerrorlog = 64\nmaxauditlog = 64\n"
                          "[services]\nserver = started\npeer = absent\n[users]\nADMIN = 2\n");
            ASSERT_TRUE(StartService(i));
        }
        baseConfig = ReadFileBytes(dir.path + "/requester.conf");
        Configure();
    }
    // The requester configuration: REMOTE1 at `remote1` ("" its service; "none": not
    // named, so from the domain directory), the user's certificate `user`, the deadline.
    void Configure(const std::string& remote1 = {}, const std::string& user = "admin", int timeoutSeconds = 10) {
        std::string conf = baseConfig;
        conf.insert(conf.find("[requester]\n") + 12, "stationtimeout = " + std::to_string(timeoutSeconds) + "\n");
        conf += "\n[stations]\n";
        if (remote1 != "none")
            conf += "REMOTE1 = " + (remote1.empty() ? "127.0.0.1:" + std::to_string(ports[0]) : remote1) + "\n";
        conf += "REMOTE2 = 127.0.0.1:" + std::to_string(ports[1]) + "\n[tls]\nauthority = " + dir.path +
                "/authority.pem\ncertificate = " + dir.path + "/" + user + ".pem\nkey = " + dir.path + "/" + user +
                ".key\n";
        WriteTextFile(dir.path + "/requester.conf", conf);
    }
    std::string baseConfig;
    void TearDown() override {
        for (auto& service : services) service.reset();
        ProgramRun::TearDown();
    }
};

TEST_F(RemoteViewerRun, ReadSortDetailsListingClearSizeAndSwitchOverTheNetwork) {
    const std::vector<uint8_t> log = AuditLog({"MEIER", "SCHULZ", "WAGNER"});
    WriteLog(LogId::audit, log);  // the local station has the same log as REMOTE1
    {
        std::ofstream out(Remote(0) + "/audit.log", std::ios::binary);
        out.write(reinterpret_cast<const char*>(log.data()), static_cast<std::streamsize>(log.size()));
        const std::vector<uint8_t> other = AuditLog({"KRAUSE", "LANGE"});
        std::ofstream(Remote(1) + "/audit.log", std::ios::binary)
            .write(reinterpret_cast<const char*>(other.data()), static_cast<std::streamsize>(other.size()));
    }
    static std::string nextServer;
    static std::vector<std::string> detailUsers;
    detailUsers.clear();
    SetDialogOpenedHook([](WinHandle dialog, uint16_t templateId) {
        if (templateId == kServerDialog) {
            SetControlText(dialog, kServerName, nextServer);
            SendMsg(dialog, MSG_COMMAND, kServerOk, CommandSource::PushButton);
        } else if (templateId == kSortDialog) {  // newest first
            EXPECT_TRUE(ClickControl(dialog, 10125));
            EXPECT_TRUE(ClickControl(dialog, 10129));
        } else if (templateId == kDetailsDialog) {
            detailUsers.push_back(ControlText(dialog, 10104));
            EXPECT_TRUE(ClickControl(dialog, 10113));
            detailUsers.push_back(ControlText(dialog, 10104));
            EXPECT_TRUE(ClickControl(dialog, 10111));
        } else if (templateId == kAuditSizeDialog) {
            SetControlText(dialog, kSizeField, "2048");
            SendMsg(dialog, MSG_COMMAND, kSizeOk, CommandSource::PushButton);
        }
    });
    auto on = [](const char* server, uint32_t count) {
        return [server, count] { return selectedServer == server && PassShown(count); };
    };
    const std::string localListing = dir.path + "/local.lst", remoteListing = dir.path + "/remote.lst";
    size_t boxesBefore = 0;

    kindRoutines = &kTrailviewKind;
    Run("trailview",
        {{on("\\\\HOST", 3),
          [&] {
              listingPath = localListing;
              Command(5);
              nextServer = "REMOTE1";
              Command(12);
          }},
         {on("\\\\REMOTE1", 3),
          [&] {
              Command(9);
              Command(7);
              listingPath = remoteListing;
              Command(5);
              Command(3);
          }},
         {[] { return PassShown(1) && readState.logEmpty; },
          [&] {
              Command(13);
              // The station goes away: the refresh ends with a box, not a hang.
              services[0].reset();
              boxesBefore = boxes.size();
              Command(10);
          }},
         {[&] { return boxes.size() > boxesBefore && !progressDialog && !CurrentModalDialog(); },
          [&] {
              EXPECT_FALSE(IsWindowVisible(recordView));
              // Back on its port: the next refresh reads again.
              ASSERT_TRUE(StartService(0));
              Command(10);
          }},
         {[] { return selectedServer == "\\\\REMOTE1" && PassShown(1) && readState.logEmpty; },
          [&] {
              nextServer = "REMOTE2";
              Command(12);
          }},
         {on("\\\\REMOTE2", 2), [] { Command(20); }}});

    EXPECT_EQ(detailUsers, (std::vector<std::string>{"MEIER", "SCHULZ"}));
    const std::string local = ReadFileBytes(localListing);
    EXPECT_FALSE(local.empty());
    // Sorted newest first the remote listing has the same lines in the other order.
    EXPECT_EQ(local.size(), ReadFileBytes(remoteListing).size());
    EXPECT_NE(ReadFileBytes(remoteListing).find("WAGNER"), std::string::npos);
    EXPECT_LT(ReadFileBytes(remoteListing).find("WAGNER"), ReadFileBytes(remoteListing).find("MEIER"));
    EXPECT_EQ(ReadFileBytes(Remote(0) + "/audit.log"), "");
    EXPECT_NE(ReadFileBytes(Remote(0) + "/station.conf").find("maxauditlog = 2048"), std::string::npos);
    // The boxes: the question before clearing, and the station that did not answer.
    ASSERT_EQ(boxes.size(), 2u) << BoxTexts();
    EXPECT_NE(boxes.back().text.find("53"), std::string::npos) << BoxTexts();
}

// A station that never answers and a certificate the station refuses: each
// refresh ends with its box (121, 65), the progress dialog closed and the
// view hidden, and the next refresh reads again once the station answers.
// The listing of the pass over the network is the listing of the same
// station read from its directory, byte for byte.
TEST_F(RemoteViewerRun, TransportFailuresShowTheirBoxesAndTheSameListingAsTheDirectory) {
    {
        const std::vector<uint8_t> log = AuditLog({"MEIER", "SCHULZ", "WAGNER"});
        std::ofstream(Remote(0) + "/audit.log", std::ios::binary)
            .write(reinterpret_cast<const char*>(log.data()), static_cast<std::streamsize>(log.size()));
    }
    // The same station directory in the domain, for when REMOTE1 is not named in [stations].
    std::filesystem::create_directory_symlink(Remote(0), dir.path + "/domain/REMOTE1");
    station_testing::SilentListener silent;
    const std::string remoteListing = dir.path + "/remote.lst", directListing = dir.path + "/direct.lst";
    size_t boxesBefore = 0;
    auto failed = [&] { return boxes.size() > boxesBefore && !progressDialog && !CurrentModalDialog(); };
    auto refresh = [&] {
        boxesBefore = boxes.size();
        Command(CommandId::Refresh);
    };
    auto expectBox = [&](const char* code) {
        ASSERT_EQ(boxes.size(), boxesBefore + 1) << BoxTexts();
        EXPECT_NE(boxes.back().text.find(code), std::string::npos) << BoxTexts();
        EXPECT_FALSE(IsWindowVisible(recordView));
        EXPECT_EQ(ViewStore() ? ViewStore()->Count() : 0u, 0u);
    };

    kindRoutines = &kTrailviewKind;
    Run("trailview",
        {{[] { return selectedServer == "\\\\REMOTE1" && PassShown(3); },
          [&] {
              listingPath = remoteListing;
              Command(5);
              Configure("none");
              refresh();
          }},
         {[] { return PassShown(3); },
          [&] {
              listingPath = directListing;
              Command(5);
              Configure("127.0.0.1:" + std::to_string(silent.port()), "admin", 1);
              refresh();
          }},
         {failed,
          [&] {
              expectBox("121");
              Configure();
              refresh();
          }},
         {[] { return PassShown(3); },
          [&] {
              Configure({}, "foreign");
              refresh();
          }},
         {failed,
          [&] {
              expectBox("65");
              Configure();
              refresh();
          }},
         {[] { return PassShown(3); }, [] { Command(CommandId::Exit); }}},
        "\\\\REMOTE1");

    EXPECT_EQ(boxes.size(), 2u) << BoxTexts();
    EXPECT_GT(silent.accepted(), 0);
    const std::string remote = ReadFileBytes(remoteListing);
    EXPECT_NE(remote.find("WAGNER"), std::string::npos);
    EXPECT_EQ(remote, ReadFileBytes(directListing));
}

}  // namespace
}  // namespace e2e
