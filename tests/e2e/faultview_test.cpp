// faultview run as a user runs it: the error log of the local station read,
// sorted newest first, an entry's details stepped through, the listing saved,
// the log cleared and the program ended.
#include "apps/kinds.h"
#include "errorlog/errorlog.h"
#include "errorlog/record.h"
#include "resources/resources.h"
#include "tests/e2e/e2efixture.h"

namespace e2e {
namespace {

struct ErrorEntry {
    uint32_t time;
    std::string program;
    uint16_t code;
    std::vector<uint8_t> data;
    std::string dateTime;  // as the listing shows the time (universal time)
    std::string dump;      // the listing's lines of the raw data
};

// 30-byte header (length, time, code, program, data offset, string count),
// the raw data, and a two-byte trailer.
std::vector<uint8_t> ErrorBytes(const ErrorEntry& entry) {
    std::vector<uint8_t> bytes(30, 0);
    PutU32(bytes, 4, entry.time);
    PutU16(bytes, 8, entry.code);
    std::copy(entry.program.begin(), entry.program.end(), bytes.begin() + 10);
    PutU16(bytes, 26, 30);
    bytes.insert(bytes.end(), entry.data.begin(), entry.data.end());
    bytes.push_back(0xAB);
    bytes.push_back(0xCD);
    PutU16(bytes, 0, static_cast<uint16_t>(bytes.size()));
    return bytes;
}

class FaultviewRun : public ProgramRun {};

TEST_F(FaultviewRun, ReadSortDetailsSaveClearAndExit) {
    // Code 9999 has no text in either message file: the listing shows a blank line for it.
    const std::vector<ErrorEntry> entries = {
        {819828309, "SERVER", 9999, {}, "24.12.95 18:05:09", ""},
        {1047028500, "NETWKSTA", 9999, {0x05, 0x00, 0x41}, "07.03.03 09:15:00", "  05 00 41 \r\n"},
        {1100000000, "ALERTER", 9999, {}, "09.11.04 11:33:20", ""},
    };
    std::vector<uint8_t> log;
    for (const ErrorEntry& entry : entries) {
        const std::vector<uint8_t> bytes = ErrorBytes(entry);
        log.insert(log.end(), bytes.begin(), bytes.end());
    }
    WriteLog(LogId::error, log);

    // The details dialog: opened on the selected entry, which the newest-first
    // order moved to the end; Previous goes to the entry before it, Next back.
    static std::vector<std::string> detailPrograms;
    static std::vector<std::string> detailTimes;
    detailPrograms.clear();
    detailTimes.clear();
    SetDialogOpenedHook([](WinHandle dialog, uint16_t templateId) {
        auto note = [dialog] {
            detailPrograms.push_back(ControlText(dialog, 10004));
            detailTimes.push_back(ControlText(dialog, 10006));
        };
        if (templateId == 10021) {  // sort: newest first, not grouped
            EXPECT_TRUE(ClickControl(dialog, 10025));
            EXPECT_TRUE(ClickControl(dialog, 10027));
        } else if (templateId == 10001) {
            note();
            EXPECT_FALSE(ControlEnabled(dialog, 10012)) << "the last entry has no next one";
            EXPECT_TRUE(ClickControl(dialog, 10013));
            note();
            EXPECT_TRUE(ClickControl(dialog, 10012));
            note();
            EXPECT_TRUE(ClickControl(dialog, 10011));
        }
    });

    kindRoutines = &kFaultviewKind;
    std::vector<std::string> viewPrograms;
    Run("faultview", {{[] { return PassShown(3); },
                       [&] {
                           Command(9);
                           for (uint32_t i = 0; i < ViewStore()->Count(); ++i)
                               viewPrograms.push_back(AsErrorRecord(ViewStore()->At(i))->programName);
                           Command(7);
                           Command(5);
                           Command(3);
                       }},
                      {[] { return PassShown(1) && readState.logEmpty; }, [] { Command(20); }}});

    EXPECT_EQ(viewPrograms, (std::vector<std::string>{"ALERTER", "NETWKSTA", "SERVER"}));
    EXPECT_EQ(detailPrograms, (std::vector<std::string>{"SERVER", "NETWKSTA", "SERVER"}));
    ASSERT_EQ(detailTimes.size(), 3u);
    EXPECT_EQ(detailTimes[0], "24.12.95 18:05:09");
    EXPECT_EQ(detailTimes[1], "07.03.03 09:15:00");
    EXPECT_EQ(detailTimes[2], detailTimes[0]);

    // The only box is the question before clearing.
    ASSERT_EQ(boxes.size(), 1u) << BoxTexts();
    EXPECT_EQ(boxes[0].text, LoadString(205));

    std::string expected = LoadString(288) + "\r\n" + LoadString(289) + "\r\n";
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        expected +=
            EntryLine({{0, entry->program}, {20, std::to_string(entry->code)}, {40, entry->dateTime}});
        expected += " \r\n" + entry->dump;
    }
    EXPECT_EQ(ReadFileBytes(listingPath), expected);

    EXPECT_TRUE(std::filesystem::exists(LogFilePath(stationDir, LogId::error)));
    EXPECT_EQ(ReadFileBytes(LogFilePath(stationDir, LogId::error)), "");
    const std::string settings = ReadFileBytes(productRoot + "/NWSPROG/CVFAULT.INI");
    ASSERT_EQ(settings.size(), kSettingsFileSize);
    EXPECT_EQ(static_cast<uint8_t>(settings[0]), 3);  // newest first, not grouped
}

}  // namespace
}  // namespace e2e
