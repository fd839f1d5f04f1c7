// Station services on loopback for tests: a fixture domain whose servers
// SERVER1 and SERVER2 answer through one service and BIGSERVER through a
// second, each in this process on 127.0.0.1 with a port of its own choosing,
// the certificates of the domain made here, and the requester configuration
// naming them in [stations] and [tls]. Every service stops in TearDown.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "netservice/fixture.h"
#include "services/netapi.h"
#include "stationd/service.h"
#include "tests/station/silentlistener.h"
#include "tools/mkdomain/certificates.h"

namespace station_testing {

using testing_support::DomainTest;
using testing_support::ReadText;
using testing_support::WriteText;

// The domain's certificates, made once per test program.
struct Certificates {
    KeyAndCertificate authority, serviceA, serviceB, admin, smith;
    // Authority and user bear the same names as the domain's own, so only the keys and signatures
    // tell them apart.
    KeyAndCertificate foreignAuthority, foreignAdmin;  // another domain's
    static const Certificates& Get() {
        static Certificates made = [] {
            Certificates c;
            std::string problem;
            // The chain stops at the first failure, whose reason is left in problem. The lists are
            // the station names a service's certificate vouches for; users get none.
            bool ok = MakeAuthority("Test authority", c.authority, problem) &&
                      IssueCertificate(c.authority, "SERVICE-A", {"server1", "server2"}, c.serviceA, problem) &&
                      IssueCertificate(c.authority, "SERVICE-B", {"bigserver"}, c.serviceB, problem) &&
                      IssueCertificate(c.authority, "ADMIN", {}, c.admin, problem) &&
                      IssueCertificate(c.authority, "SMITH", {}, c.smith, problem) &&
                      MakeAuthority("Test authority", c.foreignAuthority, problem) &&
                      IssueCertificate(c.foreignAuthority, "ADMIN", {}, c.foreignAdmin, problem);
            if (!ok) ADD_FAILURE() << problem;
            return c;
        }();
        return made;
    }
};

class StationTest : public DomainTest {
protected:
    void SetUp() override {
        DomainTest::SetUp();
        const Certificates& c = Certificates::Get();
        std::filesystem::create_directories(dir_ / "tls");
        // The names follow the pattern user.pem and user.key that WriteStationsConfig builds, so
        // admin, smith, foreign and serviceb can be passed to it as the user.
        for (auto [name, pem] : {std::pair{"authority.pem", &c.authority.certificatePem},
                                 std::pair{"admin.pem", &c.admin.certificatePem},
                                 std::pair{"admin.key", &c.admin.keyPem},
                                 std::pair{"smith.pem", &c.smith.certificatePem},
                                 std::pair{"smith.key", &c.smith.keyPem},
                                 std::pair{"foreign.pem", &c.foreignAdmin.certificatePem},
                                 std::pair{"foreign.key", &c.foreignAdmin.keyPem},
                                 std::pair{"serviceb.pem", &c.serviceB.certificatePem},
                                 std::pair{"serviceb.key", &c.serviceB.keyPem}})
            WriteText(dir_ / ("tls/" + std::string(name)), *pem);
        ASSERT_TRUE(StartA());
        ASSERT_TRUE(StartB());
        // Comes after both starts, because the ports it writes are known only once the services
        // listen.
        WriteStationsConfig();
    }
    void TearDown() override {
        serviceA_.reset();
        serviceB_.reset();
    }

    stationd::ServiceOptions Options(const KeyAndCertificate& service, std::vector<std::string> stations,
                                     int port) {
        stationd::ServiceOptions options;
        for (const auto& name : stations) options.stationDirs.push_back(Station(name));
        options.listenAddress = "127.0.0.1:" + std::to_string(port);
        options.authorityPem = Certificates::Get().authority.certificatePem;
        options.certificatePem = service.certificatePem;
        options.keyPem = service.keyPem;
        return options;
    }
    // Service A (SERVER1, SERVER2), on its former port when it ran before.
    bool StartA() {
        // The old service has to let go of the port before the new one can listen on it.
        serviceA_.reset();
        auto server = std::make_unique<stationd::StationServer>();
        std::string problem;
        // portA_ is 0 at the first start, which lets the system choose. Later starts ask for the
        // port kept from before, so the addresses in requester.conf stay right across a restart.
        if (!server->Start(Options(Certificates::Get().serviceA, {"SERVER1", "SERVER2"}, portA_), problem)) {
            ADD_FAILURE() << problem;
            return false;
        }
        portA_ = server->port();
        serviceA_ = std::move(server);
        return true;
    }
    bool StartB() {
        auto server = std::make_unique<stationd::StationServer>();
        std::string problem;
        if (!server->Start(Options(Certificates::Get().serviceB, {"BIGSERVER"}, 0), problem)) {
            ADD_FAILURE() << problem;
            return false;
        }
        portB_ = server->port();
        serviceB_ = std::move(server);
        return true;
    }
    // portA_ is kept, so clients meet a closed port until StartA takes it again.
    void StopA() { serviceA_.reset(); }

    // [stations] and [tls] added to the domain's requester.conf; `extra` more stations.
    void WriteStationsConfig(const std::string& user = "admin", const std::string& extra = {},
                             int timeoutSeconds = 10) {
        // The original text is read once and kept, so a second call replaces the stations and the
        // timeout instead of adding another set of sections to the first.
        std::string text = baseConfig_.empty() ? (baseConfig_ = ReadText(dir_ / "requester.conf")) : baseConfig_;
        // The extra lines land inside [stations], before [tls], and a newline follows them, so a
        // single entry needs none of its own.
        text += "\n[stations]\nSERVER1 = 127.0.0.1:" + std::to_string(portA_) +
                "\nSERVER2 = 127.0.0.1:" + std::to_string(portA_) + "\nBIGSERVER = 127.0.0.1:" +
                std::to_string(portB_) + "\n" + extra + "\n[tls]\nauthority = tls/authority.pem\ncertificate = tls/" +
                user + ".pem\nkey = tls/" + user + ".key\n";
        size_t at = text.find("[requester]\n");
        // 12 is the length of the section line with its newline, so the timeout becomes the first
        // key of [requester]. The domain's file must contain that line.
        text.insert(at + 12, "stationtimeout = " + std::to_string(timeoutSeconds) + "\n");
        WriteText(dir_ / "requester.conf", text);
    }

    // Null while a service is stopped, so a test may ask for calls() only while it runs.
    std::unique_ptr<stationd::StationServer> serviceA_, serviceB_;
    int portA_ = 0, portB_ = 0;
    std::string baseConfig_;
};

// The viewers' block size.
inline constexpr uint32_t kRequest = 32668;

// Reads a whole log in the viewers' blocks; checks every block holds whole entries.
struct Pass {
    std::string data;
    NetResult last = 0;
    // Counts the reads made, including a last one that failed or brought nothing, so it is at
    // least 1 after ReadAll.
    size_t blocks = 0;
};
// A failed read is not reported as a test failure here; it ends the pass, and the caller checks
// last.
inline Pass ReadAll(const char* target, bool audit = true, uint32_t size = kRequest) {
    Pass pass;
    // One handle serves the whole pass, as it carries the place from one read to the next.
    LogReadHandle handle = kLogReadStart;
    std::vector<uint8_t> buffer(size);
    // The bound ends the test even if a station keeps announcing more data.
    for (int guard = 0; guard < 100000; ++guard) {
        uint32_t got = 0, available = 0;
        pass.last = audit ? NetAuditRead(target, handle, 0, 0, buffer.data(), size, got, available)
                          : NetErrorLogRead(target, handle, 0, 0, buffer.data(), size, got, available);
        // An entry starts with its whole length in two bytes, low byte first, and the loop hops
        // from entry to entry. Entries of 20 and 30 bytes take at from 0 to 20 to 50, which
        // matches a block of 50; a block cut at 45 would still give 50 and fail.
        size_t at = 0;
        while (at + 2 <= got) at += buffer[at] | (buffer[at + 1] << 8);
        EXPECT_EQ(at, got) << "a block ends inside an entry";
        pass.data.append(reinterpret_cast<char*>(buffer.data()), got);
        ++pass.blocks;
        // An empty block ends the pass even when more is announced, since repeating the read might
        // bring nothing again.
        if (pass.last != 0 || available == 0 || got == 0) break;
    }
    return pass;
}

}  // namespace station_testing
