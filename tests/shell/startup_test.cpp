// The start-up and shut-down sequence run in this process with the test log
// kind: the requester prompt of the audit tool, wrong parameters, and the
// settings file read at start and written at the end.
#include <gtest/gtest.h>

#include <QTimer>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "resources/ids.h"
#include "resources/resources.h"
#include "server/server.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "tests/shell/fixture.h"
#include "tests/shell/testkind.h"
#include "viewer/viewer.h"

namespace {

// Holds the yes/no boxes alone, a subset of shownBoxes; its length decides the next answer, so
// SetUp empties it before each test.
std::vector<MessageBoxRecord> prompts;
// Answers Ok to plain boxes. The first yes/no box gets Yes, after which the prompt is expected
// again; later ones get No, which ends the repetition.
uint32_t AnswerYesThenNo(const MessageBoxRecord& box) {
    shownBoxes.push_back(box);
    if (!(box.style & MessageBoxStyle::YesNoHelp)) return MessageBoxButton::Ok;
    prompts.push_back(box);
    return prompts.size() == 1 ? MessageBoxButton::Yes : MessageBoxButton::No;
}

class StartViewerTest : public ::testing::Test {
protected:
    FixtureDomain domain;
    // Declared after domain because members are initialised in declaration order and this path is
    // made from domain.productRoot.
    std::string settings = domain.productRoot + "/NWSPROG/CVTRAIL.INI";

    void SetUp() override {
        EnsureWindowSystem();
        InstallRecordingHooks();
        ResetTestKind();
        prompts.clear();
        kindRoutines = &kTestAuditKind;
        productRoot.clear();
    }
    void TearDown() override {
        RemoveRecordingHooks();
        EnsureWindowSystem();  // the viewer ended the window system
        productRoot.clear();
        localComputerName.clear();
        userName.clear();
        selectedServer.clear();
    }
    int Start(std::vector<std::string> arguments) {
        // The pointers lead into the strings of the by-value parameter, which live until
        // StartViewer returns. The closing null is not counted: three arguments give a count of 3
        // and four pointers.
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        return StartViewer(static_cast<int>(arguments.size()), argv.data());
    }
    // Ends the viewer through F3 once its loop runs.
    static void ExitSoon() {
        QTimer::singleShot(300, [] {
            if (mainWindow) SendMsg(mainWindow, MSG_COMMAND, CommandId::Exit, CommandSource::Accelerator);
        });
    }
};

TEST_F(StartViewerTest, RequesterPromptRepeatsUntilNoAndEndsWithoutSettings) {
    domain.AddStation({"WS1", "started", "absent", {{"ADMIN", 2}}, ""});
    domain.WriteRequester("WS1", "ADMIN", false);
    SetMessageBoxAnswerHook(AnswerYesThenNo);
    EXPECT_EQ(Start({"trailview"}), 0);
    ASSERT_EQ(prompts.size(), 2u);
    for (const MessageBoxRecord& box : prompts) {
        EXPECT_EQ(box.text, LoadString(364));
        EXPECT_EQ(box.title, LoadString(365));
        EXPECT_EQ(box.helpId, 129);
        // The mask lets the box carry further style bits without failing the test.
        EXPECT_EQ(box.style & (MessageBoxStyle::YesNoHelp | MessageBoxStyle::IconWarning),
                  uint32_t{MessageBoxStyle::YesNoHelp | MessageBoxStyle::IconWarning});
    }
    EXPECT_EQ(frameWindow, nullptr);
    EXPECT_TRUE(testKind.servers.empty());  // no read was started
    EXPECT_FALSE(std::filesystem::exists(settings));
}

TEST_F(StartViewerTest, RunsReadsAndWritesItsSettingsBack) {
    domain.AddStation({"WS1", "started", "absent", {{"ADMIN", 2}}, ""});
    domain.WriteRequester("WS1", "ADMIN");
    // Byte 0 is the sort mode, bytes 1 to 3 stay zero, and four 32-bit values follow from offset
    // 4, lowest byte first. So 450 (0x1C2) in field 2 fills bytes 12 to 15 with C2 01 00 00.
    std::vector<uint8_t> saved(20, 0);
    saved[0] = 22;
    const uint32_t values[4] = {40, 50, 450, 260};
    for (int field = 0; field < 4; ++field)
        for (int i = 0; i < 4; ++i) saved[4 + 4 * field + i] = static_cast<uint8_t>(values[field] >> (8 * i));
    WriteTextFile(settings, std::string(saved.begin(), saved.end()));
    testKind.reads = {{0, 12, 0}};
    // Must come before Start, which returns only after the viewer's loop has ended.
    ExitSoon();
    EXPECT_EQ(Start({"trailview", "A", "B"}), 0);

    // Two arguments: the wrong-parameter box, then the local station as usual.
    ASSERT_FALSE(shownBoxes.empty());
    EXPECT_EQ(shownBoxes[0].text, LoadString(353));
    EXPECT_EQ(shownBoxes[0].helpId, 101);
    EXPECT_EQ(testKind.servers, std::vector<std::string>{""});
    EXPECT_EQ(sortMode, 22);
    std::ifstream in(settings, std::ios::binary);
    // Compares whole files, so a changed length fails as well as a changed byte.
    EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}), saved);
}

}  // namespace
