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
        static KeyAndCertificate authority, station[2], admin;
        static bool made = [] {
            std::string problem;
            return MakeAuthority("Test authority", authority, problem) &&
                   IssueCertificate(authority, "REMOTE1", {"remote1"}, station[0], problem) &&
                   IssueCertificate(authority, "REMOTE2", {"remote2"}, station[1], problem) &&
                   IssueCertificate(authority, "ADMIN", {}, admin, problem);
        }();
        if (!made) return false;
        WriteTextFile(dir.path + "/authority.pem", authority.certificatePem);
        WriteTextFile(dir.path + "/admin.pem", admin.certificatePem);
        WriteTextFile(dir.path + "/admin.key", admin.keyPem);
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
        std::string conf = ReadFileBytes(dir.path + "/requester.conf");
        conf.insert(conf.find("[requester]\n") + 12, "stationtimeout = 10\n");
        conf += "\n[stations]\nREMOTE1 = 127.0.0.1:" + std::to_string(ports[0]) +
                "\nREMOTE2 = 127.0.0.1:" + std::to_string(ports[1]) + "\n[tls]\nauthority = " + dir.path +
                "/authority.pem\ncertificate = " + dir.path + "/admin.pem\nkey = " + dir.path + "/admin.key\n";
        WriteTextFile(dir.path + "/requester.conf", conf);
    }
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

}  // namespace
}  // namespace e2e
