// trailview run as a user runs it: the audit log of the local station read,
// sorted newest first, an entry's details stepped through, the listing saved,
// the log cleared and the program ended.
#include <cstring>

#include "apps/kinds.h"
#include "audit/audit.h"
#include "audit/record.h"
#include "resources/resources.h"
#include "tests/e2e/e2efixture.h"

namespace e2e {
namespace {

struct AuditEntry {
    uint16_t type;
    uint32_t time;
    std::string workstation, user, object;
    uint16_t permissions;
    std::string dateTime;     // as the listing shows the time (universal time)
    std::string description;  // as the program describes the entry
};

// 12-byte header, 14 bytes of words (text offsets and values), then the texts.
std::vector<uint8_t> AuditBytes(const AuditEntry& entry) {
    std::vector<uint8_t> bytes(26, 0);
    auto text = [&](size_t word, const std::string& value) {
        if (value.empty()) return;
        PutU16(bytes, 12 + word, static_cast<uint16_t>(bytes.size() - 12));
        bytes.insert(bytes.end(), value.begin(), value.end());
        bytes.push_back(0);
    };
    text(0, entry.workstation);
    text(2, entry.user);
    text(4, entry.object);
    PutU16(bytes, 12 + 6, entry.permissions);
    PutU16(bytes, 0, static_cast<uint16_t>(bytes.size()));
    PutU32(bytes, 4, entry.time);
    PutU16(bytes, 8, entry.type);
    bytes[10] = 12;
    return bytes;
}

std::string EventName(uint16_t type) {
    std::string name = LoadString(static_cast<uint16_t>(400 + type));
    JoinMessageLines(name.data());
    SqueezeBlanks(name.data());
    return name.c_str();
}

class TrailviewRun : public ProgramRun {};

TEST_F(TrailviewRun, ReadSortDetailsSaveClearAndExit) {
    const std::string file = "\\\\SRV\\DATEN\\BERICHT.TXT";
    const std::vector<AuditEntry> entries = {
        {7, 819828309, "WKS01", "MEIER", file, 0x0003, "24.12.95 18:05:09", "RW " + file},
        {8, 1047028500, "WKS02", "SCHULZ", file, 0x0011, "07.03.03 09:15:00", "RD " + file},
        {10, 1100000000, "WKS03", "WAGNER", "", 0, "09.11.04 11:33:20", "Unbekannter Ereignistyp 10."},
    };
    std::vector<uint8_t> log;
    for (const AuditEntry& entry : entries) {
        const std::vector<uint8_t> bytes = AuditBytes(entry);
        log.insert(log.end(), bytes.begin(), bytes.end());
    }
    WriteLog(LogId::audit, log);

    // The details dialog: opened on the selected entry, which the newest-first
    // order moved to the end; Previous goes to the entry before it, Next back.
    static std::vector<std::string> detailUsers;
    static std::vector<std::string> detailTimes;
    detailUsers.clear();
    detailTimes.clear();
    SetDialogOpenedHook([](WinHandle dialog, uint16_t templateId) {
        auto note = [dialog] {
            detailUsers.push_back(ControlText(dialog, 10104));
            detailTimes.push_back(ControlText(dialog, 10108));
        };
        if (templateId == 10121) {  // sort: newest first, no grouping
            EXPECT_TRUE(ClickControl(dialog, 10125));
            EXPECT_TRUE(ClickControl(dialog, 10129));
        } else if (templateId == 10101) {
            note();
            EXPECT_FALSE(ControlEnabled(dialog, 10112)) << "the last entry has no next one";
            EXPECT_TRUE(ClickControl(dialog, 10113));
            note();
            EXPECT_TRUE(ClickControl(dialog, 10112));
            note();
            EXPECT_TRUE(ClickControl(dialog, 10111));
        }
    });

    kindRoutines = &kTrailviewKind;
    std::vector<std::string> viewUsers;
    Run("trailview", {{[] { return PassShown(3); },
                       [&] {
                           Command(9);
                           for (uint32_t i = 0; i < ViewStore()->Count(); ++i)
                               viewUsers.push_back(AsAuditRecord(ViewStore()->At(i))->userId);
                           Command(7);
                           Command(5);
                           Command(3);
                       }},
                      {[] { return PassShown(1) && readState.logEmpty; }, [] { Command(20); }}});

    EXPECT_EQ(viewUsers, (std::vector<std::string>{"WAGNER", "SCHULZ", "MEIER"}));
    EXPECT_EQ(detailUsers, (std::vector<std::string>{"MEIER", "SCHULZ", "MEIER"}));
    ASSERT_EQ(detailTimes.size(), 3u);
    EXPECT_EQ(detailTimes[0], "24.12.95 18:05:09");
    EXPECT_EQ(detailTimes[1], "07.03.03 09:15:00");
    EXPECT_EQ(detailTimes[2], detailTimes[0]);

    // The only box is the question before clearing.
    ASSERT_EQ(boxes.size(), 1u) << BoxTexts();
    EXPECT_EQ(boxes[0].text, LoadString(205));

    std::string expected = LoadString(358) + "\r\n" + LoadString(359) + "\r\n";
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        expected += EntryLine({{0, entry->user},
                               {20, entry->workstation},
                               {37, EventName(entry->type)},
                               {64, entry->dateTime}});
        expected += entry->description + "\r\n";
    }
    EXPECT_EQ(ReadFileBytes(listingPath), expected);

    EXPECT_TRUE(std::filesystem::exists(LogFilePath(stationDir, LogId::audit)));
    EXPECT_EQ(ReadFileBytes(LogFilePath(stationDir, LogId::audit)), "");
    AuditSortChoice newest;
    newest.oldestFirst = false;
    const std::string settings = ReadFileBytes(productRoot + "/NWSPROG/CVTRAIL.INI");
    ASSERT_EQ(settings.size(), kSettingsFileSize);
    EXPECT_EQ(static_cast<uint8_t>(settings[0]), AuditSortModeFor(newest));
}

}  // namespace
}  // namespace e2e
