// The domain writer and mkdomain: the demo layout, logs with every kind of
// entry the viewers must show, and the same bytes for the same seed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>

#include "netservice/fixture.h"
#include "platform/netservice/domainwriter.h"
#include "platform/netservice/stationdir.h"
#include "services/netapi.h"

namespace {

using testing_support::ReadText;
using testing_support::RequesterEnvironment;
using testing_support::TempDir;

uint16_t Word(const std::string& log, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(log[at]) | (static_cast<uint8_t>(log[at + 1]) << 8));
}
uint32_t Time(const std::string& log, size_t at) {
    return Word(log, at) | (static_cast<uint32_t>(Word(log, at + 2)) << 16);
}

struct AuditEntryView {
    uint32_t time;
    uint16_t type;
    std::string typeData;
    // The text at a text offset word of the type data, or nothing for offset 0.
    std::optional<std::string> Text(size_t word) const {
        uint16_t offset = Word(typeData, word);
        if (offset == 0) return std::nullopt;
        return std::string(typeData.c_str() + offset);
    }
};

std::vector<AuditEntryView> Audit(const std::string& log) {
    std::vector<AuditEntryView> entries;
    for (size_t at = 0; at < log.size();) {
        uint16_t length = Word(log, at);
        EXPECT_GE(length, 12);
        if (length < 12) break;
        entries.push_back({Time(log, at + 4), Word(log, at + 8), log.substr(at + 12, length - 12)});
        at += length;
    }
    return entries;
}

DomainOptions Options(uint64_t seed) {
    DomainOptions options;
    options.seed = seed;
    options.auditEntries = 600;
    options.errorEntries = 120;
    options.bigAuditEntries = 2000;
    options.endTime = 1700000000;
    return options;
}

TEST(DomainWriter, SameSeedSameBytesOtherSeedOtherLogs) {
    TempDir a, b;
    std::string problem;
    ASSERT_EQ(WriteDomain(a.path(), Options(3), problem), 0) << problem;
    ASSERT_EQ(WriteDomain(b.path(), Options(3), problem), 0) << problem;
    for (const char* file : {"SERVER1/audit.log", "SERVER1/error.log", "BIGSERVER/audit.log",
                             "WORKSTN1/error.log", "ADMINPC/station.conf", "requester.conf"}) {
        EXPECT_EQ(ReadText(a / file), ReadText(b / file)) << file;
    }
    ASSERT_EQ(WriteDomain(b.path(), Options(4), problem), 0) << problem;
    EXPECT_NE(ReadText(a / "SERVER1/audit.log"), ReadText(b / "SERVER1/audit.log"));
    EXPECT_EQ(Audit(ReadText(a / "BIGSERVER/audit.log")).size(), 2000u);
    EXPECT_FALSE(std::filesystem::exists(a / "WORKSTN1/audit.log"));
}

TEST(DomainWriter, AuditLogsShowEveryKindOfEntry) {
    TempDir dir;
    std::string problem;
    ASSERT_EQ(WriteDomain(dir.path(), Options(11), problem), 0) << problem;
    auto entries = Audit(ReadText(dir / "SERVER1/audit.log"));
    ASSERT_EQ(entries.size(), 600u);
    std::set<uint16_t> types;
    std::set<std::string> users;
    bool before1980 = false, in2003 = false, timeZero = false, noUser = false, emptyUser = false;
    // Durations: an ending entry finds an earlier start of the same user ID.
    std::map<std::pair<uint16_t, std::string>, uint32_t> started;
    int paired = 0;
    const std::map<uint16_t, std::set<uint16_t>> startsOf = {{2, {1}}, {5, {4}}, {9, {7, 18}}, {15, {14}}};
    const std::map<uint16_t, std::pair<size_t, std::set<uint16_t>>> codes = {
        {0, {0, {0, 1, 2, 3}}},  {1, {4, {0, 1, 2}}},  {2, {4, {0, 1, 2, 3, 4}}}, {5, {8, {0, 1, 2}}},
        {6, {6, {0, 1, 2, 3}}},  {9, {12, {0, 1, 2}}}, {12, {6, {0, 1, 2}}},      {14, {4, {0, 1, 2}}},
        {16, {4, {0, 1, 4, 9}}}, {17, {6, {0, 1, 2}}}, {19, {6, {0, 1, 2, 9}}}};
    uint32_t previous = 0;
    for (const auto& e : entries) {
        EXPECT_GE(e.time, previous);  // the log is in the order it was written
        previous = e.time;
        types.insert(e.type);
        before1980 |= e.time > 0 && e.time < 315532800;
        in2003 |= e.time >= 1041379200 && e.time < 1072915200;
        timeZero |= e.time == 0;
        if (auto code = codes.find(e.type); code != codes.end()) {
            EXPECT_EQ(code->second.second.count(Word(e.typeData, code->second.first)), 1u)
                << "type " << e.type;
        }
        if (e.type == 0 || e.type > 19) continue;
        auto user = e.Text(2);
        noUser |= !user;
        emptyUser |= user && user->empty();
        if (!user) continue;
        users.insert(*user);
        for (const auto& [ending, starts] : startsOf) {
            if (starts.count(e.type)) started[{ending, *user}] = e.time;
        }
        if (startsOf.count(e.type) && started.count({e.type, *user}) && started[{e.type, *user}] <= e.time)
            ++paired;
    }
    for (uint16_t type = 0; type <= 20; ++type) EXPECT_EQ(types.count(type), 1u) << "type " << type;
    EXPECT_EQ(types.count(25), 1u);
    EXPECT_TRUE(before1980 && in2003 && timeZero && noUser && emptyUser);
    EXPECT_TRUE(users.count("smith") && users.count("SMITH"));
    EXPECT_GT(paired, 100);
    // The newest entries lie within the last days before the end time.
    EXPECT_GT(entries.back().time, 1700000000u - 3 * 86400);
    EXPECT_LE(entries.back().time, 1700000000u);
}

TEST(DomainWriter, ErrorLogsUseOnlyKnownCodes) {
    TempDir dir;
    std::string problem;
    ASSERT_EQ(WriteDomain(dir.path(), Options(5), problem), 0) << problem;
    const std::set<uint16_t> known = {2103, 2104, 2110, 2114, 2115, 2120, 2141, 2242, 3102, 3105, 3120,
                                      3170, 3185, 3213, 3250, 3301, 2,    5,    32,   112,  9999};
    std::string log = ReadText(dir / "ADMINPC/error.log");
    std::set<size_t> dataSizes, stringCounts;
    std::set<std::string> programs;
    size_t count = 0;
    for (size_t at = 0; at < log.size(); ++count) {
        uint16_t length = Word(log, at);
        ASSERT_GE(length, 32);
        EXPECT_EQ(Word(log, at + length - 2), length);  // the trailer repeats the length
        EXPECT_EQ(known.count(Word(log, at + 8)), 1u) << Word(log, at + 8);
        programs.insert(std::string(log.c_str() + at + 10));
        uint16_t dataOffset = Word(log, at + 26);
        size_t strings = Word(log, at + 28);
        size_t p = at + 30;
        for (size_t i = 0; i < strings; ++i) p += std::string(log.c_str() + p).size() + 1;
        EXPECT_EQ(p, at + dataOffset);
        dataSizes.insert(length - dataOffset - 2);
        stringCounts.insert(strings);
        at += length;
    }
    EXPECT_EQ(count, 120u);
    EXPECT_EQ(dataSizes, (std::set<size_t>{0, 3, 5, 16, 17}));
    EXPECT_TRUE(stringCounts.count(0) && stringCounts.count(12));
    EXPECT_GE(programs.size(), 6u);
}

TEST(DomainWriter, StationsOfTheDemoLayout) {
    TempDir dir;
    std::string problem;
    ASSERT_EQ(WriteDomain(dir.path(), Options(1), problem), 0) << problem;
    netservice::StationSettings settings;
    ASSERT_EQ(netservice::LoadStationSettings(dir / "WORKSTN1", settings), 0);
    EXPECT_FALSE(settings.ServesNetwork());
    ASSERT_EQ(netservice::LoadStationSettings(dir / "SERVER2", settings), 0);
    ASSERT_NE(settings.FindUser("admin"), nullptr);
    EXPECT_EQ(settings.FindUser("admin")->privilege, 1);
    ASSERT_EQ(netservice::LoadStationSettings(dir / "SERVER3", settings), 0);
    EXPECT_EQ(settings.FindUser("ADMIN"), nullptr);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "product/NWSPROG"));
    RequesterConfig config = LoadRequesterConfig(dir / "requester.conf");
    ASSERT_TRUE(config.valid) << config.problem;
    EXPECT_TRUE(config.started);
    EXPECT_EQ(config.computerName, "ADMINPC");
    EXPECT_EQ(config.domainDir, dir.path());
    EXPECT_EQ(config.productRoot, dir / "product");
}

TEST(DomainWriter, MkdomainProgram) {
    TempDir dir;
    std::string target = dir / "domain";
    std::string command = std::string(CORVID_BIN_DIR) + "/mkdomain " + target +
                          " --seed 9 --audit-entries 50 --error-entries 20 --big-entries 100 > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    RequesterEnvironment environment(dir, target + "/requester.conf");
    std::vector<ServerListEntry> entries;
    uint16_t returned = 0, available = 0;
    EXPECT_EQ(NetServerEnum(1, 4096, SERVER_TYPE_SERVER, entries, returned, available), ResultCode::Ok);
    EXPECT_EQ(available, 5);
    EXPECT_EQ(Audit(ReadText(target + "/SERVER1/audit.log")).size(), 50u);
    std::string bad = std::string(CORVID_BIN_DIR) + "/mkdomain " + target + " --seed x 2> /dev/null";
    EXPECT_NE(std::system(bad.c_str()), 0);
}

TEST(DomainWriter, TheStartUpCreatesTheDemoDomainAndReadingTheConfigurationDoesNot) {
    TempDir dir;
    RequesterEnvironment environment(dir);  // no configuration anywhere
    EXPECT_EQ(RequesterConfigPath(), dir / "config/corvid/requester.conf");
    EXPECT_EQ(DemoDomainDirectory(), dir / "data/corvid/demo");
    EXPECT_FALSE(CurrentRequesterConfig().valid);
    EXPECT_FALSE(std::filesystem::exists(dir / "data"));

    ASSERT_TRUE(EnsureDefaultDomain());
    RequesterConfig config = CurrentRequesterConfig();
    ASSERT_TRUE(config.valid) << config.problem;
    EXPECT_EQ(config.path, dir / "data/corvid/demo/requester.conf");
    WorkstationInfo info;
    ASSERT_EQ(NetWorkstationGetInfo("", 0, 511, info), ResultCode::Ok);
    EXPECT_EQ(info.computerName, "ADMINPC");
    EXPECT_EQ(Audit(ReadText(dir / "data/corvid/demo/BIGSERVER/audit.log")).size(), 100000u);
    EXPECT_TRUE(EnsureDemoDomain());  // once is enough
}

}  // namespace
