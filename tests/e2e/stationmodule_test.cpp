// The gRPC station backend is a module that a program loads only once it
// opens a remote station: a viewer on local stations maps no gRPC library,
// and one that opens a remote station loads the module from lib/corvid/
// beside its bin/ and reaches the station's service through it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "netservice/fixture.h"
#include "platform/base/requester.h"
#include "platform/netservice/logfile.h"
#include "platform/netservice/stationmodule.h"
#include "station/process.h"

namespace {

bool Mapped(const std::string& part) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find(part) != std::string::npos) return true;
    }
    return false;
}

// mkdomain's domain with the certificates of its stations and user, used
// through its requester.conf.
class StationModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string command = std::string(CORVID_BIN_DIR) + "/mkdomain " + dir_.path() +
                                    " --tls --audit-entries 50 --error-entries 5 --big-entries 10 >/dev/null";
        ASSERT_EQ(0, std::system(command.c_str()));
        environment_.emplace(dir_, dir_ / "requester.conf");
    }
    // SERVER1 reached through its service at `address` (the other stations
    // stay in the directory), with a deadline of one second.
    void NameRemoteServer1(const std::string& address) {
        std::string text = testing_support::ReadText(dir_ / "requester-remote.conf");
        const size_t stations = text.find("[stations]"), tls = text.find("[tls]");
        ASSERT_TRUE(stations != std::string::npos && tls != std::string::npos);
        text = text.substr(0, stations) + "[stations]\nSERVER1 = " + address + "\n\n" + text.substr(tls);
        text.replace(text.find("[requester]\n"), 12, "[requester]\nstationtimeout = 1\n");
        testing_support::WriteText(dir_ / "requester.conf", text);
    }

    testing_support::TempDir dir_;
    std::optional<testing_support::RequesterEnvironment> environment_;
};

TEST_F(StationModuleTest, LocalStationsLoadNoModuleAndARemoteOneLoadsItOnce) {
    std::unique_ptr<netservice::StationBackend> station;
    netservice::StationSettings settings;
    ASSERT_EQ(0, netservice::OpenConfiguredDomain(CurrentRequesterConfig())->OpenStation("SERVER1", station));
    ASSERT_EQ(0, station->QuerySettings(settings));
    EXPECT_EQ("SERVER1", settings.name);
    EXPECT_FALSE(Mapped("libcorvid-grpcstation.so"));
    EXPECT_FALSE(Mapped("libgrpc"));
    EXPECT_FALSE(Mapped("libprotobuf"));
    EXPECT_FALSE(Mapped("libssl"));

    // A service that is not there: the station cannot be reached.
    NameRemoteServer1("127.0.0.1:1");
    auto domain = netservice::OpenConfiguredDomain(CurrentRequesterConfig());
    ASSERT_EQ(0, domain->OpenStation("SERVER1", station));
    EXPECT_EQ(53, station->QuerySettings(settings));
    EXPECT_TRUE(Mapped("libcorvid-grpcstation.so"));
    EXPECT_TRUE(Mapped("libgrpc"));
    // The local stations of the same domain still answer from the directory.
    ASSERT_EQ(0, domain->OpenStation("SERVER2", station));
    EXPECT_EQ(0, station->QuerySettings(settings));
}

TEST_F(StationModuleTest, AStationServiceAnswersThroughTheModule) {
    station_testing::ChildProcess service;
    const int port =
        station_testing::StartServiceProcess(service, {dir_ / "SERVER1"}, dir_ / "tls", "SERVER1", 0);
    ASSERT_NE(0, port);
    NameRemoteServer1("127.0.0.1:" + std::to_string(port));
    std::unique_ptr<netservice::StationBackend> station;
    ASSERT_EQ(0, netservice::OpenConfiguredDomain(CurrentRequesterConfig())->OpenStation("SERVER1", station));
    netservice::StationSettings settings;
    ASSERT_EQ(0, station->QuerySettings(settings));
    EXPECT_EQ("SERVER1", settings.name);
    // The first block of the audit log is the file's.
    std::vector<uint8_t> block(4096);
    netservice::LogPosition position;
    uint32_t bytesRead = 0, bytesAvailable = 0;
    ASSERT_EQ(0, station->ReadLog(netservice::LogId::audit, position, block.data(), block.size(), bytesRead,
                                  bytesAvailable));
    ASSERT_GT(bytesRead, 0u);
    const std::string file = testing_support::ReadText(netservice::LogFilePath(dir_ / "SERVER1", netservice::LogId::audit));
    EXPECT_NE(std::string::npos, file.find(std::string(block.begin(), block.begin() + bytesRead)));
    EXPECT_TRUE(Mapped("libcorvid-grpcstation.so"));
}

// Run in a copy of this program that has no lib/corvid/ beside its bin/ (see below).
TEST_F(StationModuleTest, WithoutTheModuleARemoteStationCannotBeReached) {
    std::array<char, 4096> program{};
    ASSERT_GT(readlink("/proc/self/exe", program.data(), program.size() - 1), 0);
    if (std::filesystem::exists(netservice::StationModulePath(program.data())))
        GTEST_SKIP() << "the module is in its place";
    NameRemoteServer1("127.0.0.1:1");
    auto domain = netservice::OpenConfiguredDomain(CurrentRequesterConfig());
    std::unique_ptr<netservice::StationBackend> station;
    EXPECT_EQ(53, domain->OpenStation("SERVER1", station));
    EXPECT_EQ(nullptr, station);
    EXPECT_EQ(53, domain->OpenStation("SERVER1", station));  // asked again: still no module
    netservice::StationSettings settings;
    ASSERT_EQ(0, domain->OpenStation("SERVER2", station));
    EXPECT_EQ(0, station->QuerySettings(settings));
    EXPECT_FALSE(Mapped("libgrpc"));
}

TEST(StationModuleCopy, AProgramWithoutItsModuleReportsItAndGoesOn) {
    testing_support::TempDir dir;
    std::filesystem::create_directories(dir / "bin");
    const std::string copy = dir / "bin/program";
    std::filesystem::copy_file(std::string(CORVID_BIN_DIR) + "/test_e2e", copy);
    const std::string output = dir / "output";
    const std::string command = copy + " --gtest_filter=StationModuleTest.WithoutTheModule* >" + output + " 2>&1";
    EXPECT_EQ(0, std::system(command.c_str()));
    const std::string text = testing_support::ReadText(output);
    EXPECT_NE(std::string::npos, text.find("[  PASSED  ] 1 test")) << text;
    EXPECT_EQ(std::string::npos, text.find("SKIPPED")) << text;
    EXPECT_NE(std::string::npos, text.find("remote stations cannot be reached")) << text;
}

TEST(StationModulePath, IsLibCorvidBesideTheProgramsBin) {
    EXPECT_EQ("/usr/lib/corvid/libcorvid-grpcstation.so", netservice::StationModulePath("/usr/bin/trailview"));
    EXPECT_EQ("/opt/corvid/lib/corvid/libcorvid-grpcstation.so",
              netservice::StationModulePath("/opt/corvid/bin/faultview"));
}

}  // namespace
