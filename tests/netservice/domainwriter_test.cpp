// The domain writer and mkdomain: the demo layout, logs with every kind of
// entry the viewers must show, and the same bytes for the same seed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <fstream>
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

// The low byte comes first: 0x58 0x02 gives 600. Going through uint8_t keeps a char of 0x80 or
// more from being sign-extended over the high byte. Bytes at and at + 1 must both lie in the log.
uint16_t Word(const std::string& log, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(log[at]) | (static_cast<uint8_t>(log[at + 1]) << 8));
}
// Low word first. The high word is widened before the shift because a uint16_t is promoted to int,
// where 0x8000 or more shifted by 16 would not fit.
uint32_t Time(const std::string& log, size_t at) {
    return Word(log, at) | (static_cast<uint32_t>(Word(log, at + 2)) << 16);
}

// typeData is a copy of the bytes after the 12-byte header, so positions and text offsets count
// from its start, not from the start of the entry.
struct AuditEntryView {
    uint32_t time;
    uint16_t type;
    std::string typeData;
    // The text at a text offset word of the type data, or nothing for offset 0.
    std::optional<std::string> Text(size_t word) const {
        // Despite its name, word is a byte position: Text(2) reads bytes 2 and 3 of the type data.
        uint16_t offset = Word(typeData, word);
        if (offset == 0) return std::nullopt;
        // Copies up to the next zero byte. An offset that points at a zero byte gives an empty
        // string, which callers can tell from the missing text of offset 0.
        return std::string(typeData.c_str() + offset);
    }
};

// Walks the log by the length word that opens each entry, so one wrong length misplaces everything
// after it.
std::vector<AuditEntryView> Audit(const std::string& log) {
    std::vector<AuditEntryView> entries;
    for (size_t at = 0; at < log.size();) {
        uint16_t length = Word(log, at);
        EXPECT_GE(length, 12);
        // EXPECT_GE only records the failure and goes on. Without the break, a length of 0 would
        // loop forever, and one below 12 would turn length - 12 into a huge count for substr.
        if (length < 12) break;
        entries.push_back({Time(log, at + 4), Word(log, at + 8), log.substr(at + 12, length - 12)});
        at += length;
    }
    return entries;
}

// The fixed end time makes the output independent of the clock. The tests below repeat these
// numbers as expected counts and time bounds, so change them together.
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
        // requester.conf is compared too, though a and b are different directories, so it must not
        // spell out the directory it was written to.
        EXPECT_EQ(ReadText(a / file), ReadText(b / file)) << file;
    }
    // Writes over the domain already in b, so this also needs existing logs to be replaced.
    ASSERT_EQ(WriteDomain(b.path(), Options(4), problem), 0) << problem;
    EXPECT_NE(ReadText(a / "SERVER1/audit.log"), ReadText(b / "SERVER1/audit.log"));
    EXPECT_EQ(Audit(ReadText(a / "BIGSERVER/audit.log")).size(), 2000u);
    EXPECT_FALSE(std::filesystem::exists(a / "WORKSTN1/audit.log"));
}

// What an audit log holds, as the tests below look at it.
struct AuditFacts {
    size_t count = 0;
    std::set<uint16_t> types;
    std::set<std::string> users;
    // One matching entry is enough to set a flag. noUser means a text offset of 0, emptyUser an
    // offset that leads to an empty text.
    bool odd1970 = false, odd1975 = false, odd1980 = false, noUser = false, emptyUser = false;
    // The starting values are the opposite extremes, so the first entry replaces both.
    uint32_t oldest = UINT32_MAX, newest = 0;
    int paired = 0;  // ending entries that find an earlier start of the same user ID
};

// Gathers the facts in one pass and checks time order and code words on the way, so a bad log
// fails the calling test even if that test ignores the facts.
AuditFacts AuditFactsOf(const std::string& log) {
    AuditFacts facts;
    // Keyed by the type of the ending entry and the user ID, so an ending entry can look up its
    // start under its own type. User IDs are compared exactly: "smith" and "SMITH" are two users.
    std::map<std::pair<uint16_t, std::string>, uint32_t> started;
    // Ending type to the types that can start it; an entry of type 9 may follow a 7 or an 18.
    const std::map<uint16_t, std::set<uint16_t>> startsOf = {{2, {1}}, {5, {4}}, {9, {7, 18}}, {15, {14}}};
    // Type to the byte position of its code word in the type data and the values allowed there: in
    // type 5 the word at byte 8 must be 0, 1 or 2. Types not listed are not checked.
    const std::map<uint16_t, std::pair<size_t, std::set<uint16_t>>> codes = {
        {0, {0, {0, 1, 2, 3}}},  {1, {4, {0, 1, 2}}},  {2, {4, {0, 1, 2, 3, 4}}}, {5, {8, {0, 1, 2}}},
        {6, {6, {0, 1, 2, 3}}},  {9, {12, {0, 1, 2}}}, {12, {6, {0, 1, 2}}},      {14, {4, {0, 1, 2}}},
        {16, {4, {0, 1, 4, 9}}}, {17, {6, {0, 1, 2}}}, {19, {6, {0, 1, 2, 9}}}};
    uint32_t previous = 0;
    for (const auto& e : Audit(log)) {
        ++facts.count;
        // Equal times pass. An entry with time 0 passes only at the front of the log, before any
        // later time.
        EXPECT_GE(e.time, previous);  // the log is in the order it was written
        previous = e.time;
        facts.types.insert(e.type);
        facts.oldest = std::min(facts.oldest, e.time);
        facts.newest = std::max(facts.newest, e.time);
        facts.odd1970 |= e.time == 0;
        // Whole years in UTC seconds: 157766400 is 1826 days after the start of 1970, the start of
        // 1975, and the upper bound is the start of 1976. The next line does the same for 1980.
        facts.odd1975 |= e.time >= 157766400 && e.time < 189302400;
        facts.odd1980 |= e.time >= 315532800 && e.time < 347155200;
        if (auto code = codes.find(e.type); code != codes.end()) {
            EXPECT_EQ(code->second.second.count(Word(e.typeData, code->second.first)), 1u) << "type " << e.type;
        }
        // Only types 1 to 19 are read as having a user text offset at byte 2; type 0 has its code
        // word at byte 0.
        if (e.type == 0 || e.type > 19) continue;
        auto user = e.Text(2);
        facts.noUser |= !user;
        facts.emptyUser |= user && user->empty();
        if (!user) continue;
        facts.users.insert(*user);
        for (const auto& [ending, starts] : startsOf) {
            // A type 1 entry is stored under ending type 2. A later start of the same user
            // replaces the earlier time.
            if (starts.count(e.type)) started[{ending, *user}] = e.time;
        }
        // The count test comes before the subscript, which would otherwise insert a time of 0 and
        // find a start that never was. Starts are not removed, so one start can serve several
        // endings.
        if (startsOf.count(e.type) && started.count({e.type, *user}) && started[{e.type, *user}] <= e.time)
            ++facts.paired;
    }
    return facts;
}

TEST(DomainWriter, AuditLogsShowEveryKindOfEntryAndTheEdgeCasesOnTheirOwnStation) {
    TempDir dir;
    std::string problem;
    ASSERT_EQ(WriteDomain(dir.path(), Options(11), problem), 0) << problem;
    // An ordinary station: every known type, names everywhere, times within the span.
    for (const char* station : {"ADMINPC", "SERVER1"}) {
        const AuditFacts facts = AuditFactsOf(ReadText(dir / (std::string(station) + "/audit.log")));
        EXPECT_EQ(facts.count, 600u) << station;
        for (uint16_t type = 0; type <= 19; ++type) EXPECT_EQ(facts.types.count(type), 1u) << station << type;
        // The set is sorted, so its last element is the highest type; with the loop above, the
        // types are exactly 0 to 19.
        EXPECT_LE(*facts.types.rbegin(), 19) << station;
        EXPECT_FALSE(facts.noUser || facts.emptyUser) << station;
        EXPECT_GE(facts.oldest, 1700000000u - 43 * 86400) << station;
        EXPECT_TRUE(facts.users.count("smith") && facts.users.count("SMITH")) << station;
        EXPECT_GT(facts.paired, 100) << station;
        // The newest entries lie within the last days before the end time.
        EXPECT_GT(facts.newest, 1700000000u - 3 * 86400) << station;
        EXPECT_LE(facts.newest, 1700000000u) << station;
    }
    const AuditFacts edge = AuditFactsOf(ReadText(dir / "SONDERFALL/audit.log"));
    EXPECT_EQ(edge.count, 600u);
    EXPECT_TRUE(edge.odd1970 && edge.odd1975 && edge.odd1980 && edge.noUser && edge.emptyUser);
    // Types above 19 belong to the edge-case station alone; the ordinary stations were checked
    // above to have none.
    for (uint16_t type : {20, 25, 31}) EXPECT_EQ(edge.types.count(type), 1u) << type;
}

// Error entries: code, program and insertion texts.
struct ErrorEntryView {
    uint32_t time;
    uint16_t code;
    std::string program;
    std::vector<std::string> strings;
    size_t dataSize;
};
// Steps through the log by length like Audit, but each entry also has a list of strings, a data
// block and a closing length word to check.
std::vector<ErrorEntryView> Errors(const std::string& log) {
    std::vector<ErrorEntryView> entries;
    for (size_t at = 0; at < log.size();) {
        uint16_t length = Word(log, at);
        EXPECT_GE(length, 32);
        // 32 bytes are the 30 before the strings plus the 2-byte trailer. Stopping here avoids an
        // endless loop on 0 and a trailer position before the entry.
        if (length < 32) break;
        EXPECT_EQ(Word(log, at + length - 2), length);  // the trailer repeats the length
        ErrorEntryView entry{Time(log, at + 4), Word(log, at + 8), std::string(log.c_str() + at + 10), {}, 0};
        uint16_t dataOffset = Word(log, at + 26);
        // The strings start right after their count word at byte 28 and follow each other, each
        // ended by a zero byte.
        size_t p = at + 30;
        for (size_t i = 0, n = Word(log, at + 28); i < n; ++i) {
            entry.strings.emplace_back(log.c_str() + p);
            p += entry.strings.back().size() + 1;
        }
        // The data offset counts from the start of the entry and must point just behind the last
        // string, with no gap.
        EXPECT_EQ(p, at + dataOffset);
        // The 2 is the trailer: length 60 with data offset 53 leaves 5 bytes of data.
        entry.dataSize = length - dataOffset - 2;
        entries.push_back(std::move(entry));
        at += length;
    }
    return entries;
}

// The empty text is refused explicitly because all_of is true for an empty range. Callers rely on
// this before std::stoi, which throws on a text without digits.
bool AllDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

TEST(DomainWriter, ErrorMessagesGetInsertionsOfTheirKindAndNumber) {
    TempDir dir;
    std::string problem;
    ASSERT_EQ(WriteDomain(dir.path(), Options(5), problem), 0) << problem;
    // Code -> the number of insertions its message text has (%1 ... %n).
    const std::map<uint16_t, size_t> insertions = {
        {2103, 1}, {2104, 0}, {2110, 2}, {2114, 1}, {2115, 2}, {2120, 1}, {2141, 0}, {2242, 1}, {3102, 3},
        {3105, 4}, {3120, 1}, {3170, 2}, {3185, 4}, {3213, 2}, {3250, 1}, {3301, 3}, {2, 0},    {5, 0},
        {32, 0},   {112, 0}};
    const std::vector<ErrorEntryView> entries = Errors(ReadText(dir / "ADMINPC/error.log"));
    EXPECT_EQ(entries.size(), 120u);
    std::set<size_t> dataSizes;
    std::set<std::string> programs;
    for (const ErrorEntryView& e : entries) {
        // Must stop the test here, since insertions.at throws for a code that is not in the table.
        ASSERT_EQ(insertions.count(e.code), 1u) << e.code;
        EXPECT_EQ(e.strings.size(), insertions.at(e.code)) << e.code;
        EXPECT_GE(e.time, 1700000000u - 43 * 86400);
        dataSizes.insert(e.dataSize);
        programs.insert(e.program);
        switch (e.code) {
            case 3213:  // "Auf dem Laufwerk %1 sind nur noch %2 KB frei."
                EXPECT_TRUE(e.strings[0].size() == 2 && e.strings[0][1] == ':') << e.strings[0];
                EXPECT_TRUE(AllDigits(e.strings[1])) << e.strings[1];
                break;
            case 3170:  // "Das Prüfprotokoll des Servers %1 ist zu %2 Prozent gefüllt."
                // rfind with position 0 is a prefix test: the server name must begin with two
                // backslashes.
                EXPECT_EQ(e.strings[0].rfind("\\\\", 0), 0u) << e.strings[0];
                EXPECT_TRUE(AllDigits(e.strings[1]) && std::stoi(e.strings[1]) <= 100) << e.strings[1];
                break;
            case 3102:  // "Der Dienst %1 konnte die Datei %2 nicht öffnen. Systemfehler: %3."
                EXPECT_EQ(e.strings[0], e.program);
                EXPECT_NE(e.strings[1].find('\\'), std::string::npos) << e.strings[1];
                EXPECT_TRUE(AllDigits(e.strings[2])) << e.strings[2];
                break;
            case 3105:  // station, seconds, user, open files
                EXPECT_TRUE(AllDigits(e.strings[1]) && AllDigits(e.strings[3]));
                break;
            default:
                break;
        }
    }
    // An exact comparison: each of these sizes must occur at least once and no other may; 0 is an
    // entry without data.
    EXPECT_EQ(dataSizes, (std::set<size_t>{0, 3, 5, 16, 17}));
    EXPECT_GE(programs.size(), 6u);

    // The edge cases: a code nobody knows, too many and too few insertions, odd clocks.
    bool unknown = false, twelve = false, missing = false, odd1970 = false, odd1975 = false, odd1980 = false;
    for (const ErrorEntryView& e : Errors(ReadText(dir / "SONDERFALL/error.log"))) {
        unknown |= e.code == 9999;
        twelve |= e.strings.size() == 12;
        // Only codes in the table can count as missing insertions, so the unknown code 9999 does
        // not. A 3105 with three strings would.
        missing |= insertions.count(e.code) && e.strings.size() < insertions.at(e.code);
        odd1970 |= e.time == 0;
        odd1975 |= e.time >= 157766400 && e.time < 189302400;
        odd1980 |= e.time >= 315532800 && e.time < 347155200;
    }
    EXPECT_TRUE(unknown && twelve && missing && odd1970 && odd1975 && odd1980);
}

TEST(DomainWriter, StationsOfTheDemoLayout) {
    TempDir dir;
    std::string problem;
    ASSERT_EQ(WriteDomain(dir.path(), Options(1), problem), 0) << problem;
    netservice::StationSettings settings;
    ASSERT_EQ(netservice::LoadStationSettings(dir / "WORKSTN1", settings), 0);
    EXPECT_FALSE(settings.ServesNetwork());
    ASSERT_EQ(netservice::LoadStationSettings(dir / "SERVER2", settings), 0);
    // Asserted rather than expected, because the next line dereferences the pointer.
    ASSERT_NE(settings.FindUser("admin"), nullptr);
    EXPECT_EQ(settings.FindUser("admin")->privilege, 1);
    ASSERT_EQ(netservice::LoadStationSettings(dir / "SERVER3", settings), 0);
    EXPECT_EQ(settings.FindUser("ADMIN"), nullptr);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "product/NWSPROG"));
    RequesterConfig config = LoadRequesterConfig(dir / "requester.conf");
    ASSERT_TRUE(config.valid) << config.problem;
    EXPECT_TRUE(config.started);
    EXPECT_EQ(config.computerName, "ADMINPC");
    // The domain directory is the one that holds requester.conf, and the product root lies below
    // it.
    EXPECT_EQ(config.domainDir, dir.path());
    EXPECT_EQ(config.productRoot, dir / "product");
}

TEST(DomainWriter, MkdomainProgram) {
    TempDir dir;
    std::string target = dir / "domain";
    std::string command = std::string(CORVID_BIN_DIR) + "/mkdomain " + target +
                          " --seed 9 --audit-entries 50 --error-entries 20 --big-entries 100 > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // Set up after mkdomain has run, so that the configuration it names exists when NetServerEnum
    // is called.
    RequesterEnvironment environment(dir, target + "/requester.conf");
    std::vector<ServerListEntry> entries;
    uint16_t returned = 0, available = 0;
    EXPECT_EQ(NetServerEnum(1, 4096, SERVER_TYPE_SERVER, entries, returned, available), ResultCode::Ok);
    EXPECT_EQ(available, 6);
    EXPECT_EQ(Audit(ReadText(target + "/SERVER1/audit.log")).size(), 50u);
    std::string bad = std::string(CORVID_BIN_DIR) + "/mkdomain " + target + " --seed x 2> /dev/null";
    // std::system returns a wait status, not the plain exit code, so it is only compared with 0.
    EXPECT_NE(std::system(bad.c_str()), 0);
    const std::string help = std::string(CORVID_BIN_DIR) + "/mkdomain --help > /dev/null";
    EXPECT_EQ(std::system(help.c_str()), 0);
}

TEST(DomainWriter, MissingParentsAreCreatedAndFailuresGiveTheirReasonInWords) {
    TempDir dir;
    std::string problem;
    DomainOptions options = Options(2);
    options.bigAuditEntries = 10;
    ASSERT_EQ(WriteDomain(dir / "a/b/c", options, problem), 0) << problem;
    EXPECT_TRUE(std::filesystem::exists(dir / "a/b/c/requester.conf"));

    // Below a plain file no directory can be made.
    std::ofstream(dir / "file") << "x";
    // The stream above is a temporary closed at the end of its statement, so the plain file
    // already exists here.
    EXPECT_NE(WriteDomain(dir / "file/domain", options, problem), 0);
    EXPECT_NE(problem.find(dir / "file/domain"), std::string::npos) << problem;
    EXPECT_NE(problem.find("Not a directory"), std::string::npos) << problem;
    // Keeps out wording such as the "filesystem error" that starts the library's exception texts;
    // the reason must stand in plain words.
    EXPECT_EQ(problem.find("error"), std::string::npos) << problem;
}

TEST(DomainWriter, TheStartUpCreatesTheDemoDomainAndReadingTheConfigurationDoesNot) {
    TempDir dir;
    RequesterEnvironment environment(dir);  // no configuration anywhere
    EXPECT_EQ(RequesterConfigPath(), dir / "config/corvid/requester.conf");
    EXPECT_EQ(DemoDomainDirectory(), dir / "data/corvid/demo");
    EXPECT_FALSE(CurrentRequesterConfig().valid);
    // Has to be checked before EnsureDefaultDomain, which creates this directory.
    EXPECT_FALSE(std::filesystem::exists(dir / "data"));

    ASSERT_TRUE(EnsureDefaultDomain());
    // Read again, because the reading above found no valid configuration; this one must find the
    // file of the new demo domain.
    RequesterConfig config = CurrentRequesterConfig();
    ASSERT_TRUE(config.valid) << config.problem;
    EXPECT_EQ(config.path, dir / "data/corvid/demo/requester.conf");
    WorkstationInfo info;
    ASSERT_EQ(NetWorkstationGetInfo("", 0, 511, info), ResultCode::Ok);
    EXPECT_EQ(info.computerName, "ADMINPC");
    // No options are passed on this path, so 100000 is the size the start-up itself chooses for
    // the big log.
    EXPECT_EQ(Audit(ReadText(dir / "data/corvid/demo/BIGSERVER/audit.log")).size(), 100000u);
    EXPECT_TRUE(EnsureDemoDomain());  // once is enough
}

}  // namespace
