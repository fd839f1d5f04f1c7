// Message boxes, the error box and its text lookup, and the centring of dialogs.
#include <gtest/gtest.h>

#include <string>

#include "platform/msgfile/msgfile.h"
#include "resources/resources.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "tests/shell/fixture.h"
#include "tests/shell/testkind.h"
#include "viewer/viewer.h"

namespace {

// Message files of our own in a temporary directory.
class ErrorTextTest : public ::testing::Test {
protected:
    TempDir dir;
    void SetUp() override {
        EnsureWindowSystem();
        InstallRecordingHooks();
        kindRoutines = &kTestAuditKind;
        // The entries bracket the lookup's limits: 8 spans two lines, which come back joined by a
        // space, 9 is 256 characters long and 10 is 255. Code 2106 is only in the second file, and
        // 4711 is in neither.
        WriteTextFile(dir.path + "/KRN001.MSG",
                      "CORVID-MSG 1 UTF-8\n8:\nNicht genug Speicher\nfür diese Operation.\n"
                      "9:\n" +
                          std::string(256, 'x') + "\n10:\n" + std::string(255, 'y') + "\n");
        WriteTextFile(dir.path + "/NWS.MSG", "CORVID-MSG 1 UTF-8\n2106:\nDies ist kein Server.\n");
        SetMessageFileDirectory(dir.path);
    }
    void TearDown() override {
        // dir is destroyed after TearDown, so the lookup is pointed away from it first.
        SetMessageFileDirectory("");
        RemoveRecordingHooks();
    }
};

// The lookup returns the string id of the box title and leaves its other results in the globals
// errorHelpId and errorText. All three have to agree on the branch taken, so each case checks them
// together.
TEST_F(ErrorTextTest, BranchesOfTheLookup) {
    struct Case {
        const char* what;
        uint16_t code;
        uint16_t title;
        uint16_t helpId;
        std::string text;
    };
    // The file holds UTF-8, but the expected text has the umlaut as the single byte 0x81, as in
    // code pages 437 and 850. A text that is too long counts as no text at all: code 9 is in the
    // system file and still gets 230 and 117.
    const Case cases[] = {
        {"system file", 8, 235, 119, "Nicht genug Speicher f\x81r diese Operation."},
        {"network file only", 2106, 230, 120, "Dies ist kein Server."},
        {"neither file", 4711, 230, 117, ""},
        {"text of 255 characters fits", 10, 235, 119, std::string(255, 'y')},
        {"text of 256 characters is too long", 9, 230, 117, ""},
    };
    for (const Case& c : cases) {
        // The stale text shows that a lookup without a result empties errorText instead of leaving
        // the previous message there.
        errorText = "old";
        EXPECT_EQ(LookUpCodeText(c.code), c.title) << c.what;
        EXPECT_EQ(errorHelpId, c.helpId) << c.what;
        EXPECT_EQ(errorText, c.text) << c.what;
    }
}

// NWS.MSG still holds 2106, which gives help id 120 when both files exist. Without the system file
// the outcome is that of a code found nowhere.
TEST_F(ErrorTextTest, MissingSystemFileDoesNotTryTheNetworkFile) {
    std::filesystem::remove(dir.path + "/KRN001.MSG");
    SetMessageFileDirectory(dir.path);
    EXPECT_EQ(LookUpCodeText(2106), 230);
    EXPECT_EQ(errorHelpId, 117);
    EXPECT_EQ(errorText, "");
}

TEST_F(ErrorTextTest, ErrorBoxShowsCodeAndText) {
    ShowErrorCode(2106);
    ASSERT_EQ(shownBoxes.size(), 1u);
    EXPECT_EQ(shownBoxes[0].text, "Unerwarteter Fehler 2106.  Dies ist kein Server.");
    EXPECT_EQ(shownBoxes[0].title, LoadString(230));
    EXPECT_EQ(shownBoxes[0].helpId, 120);
    EXPECT_EQ(shownBoxes[0].style, uint32_t{MessageBoxStyle::OkHelp | MessageBoxStyle::IconWarning | MessageBoxStyle::Moveable});

    // shownBoxes collects every box, so it is emptied to make index 0 the box of the next call.
    shownBoxes.clear();
    ShowErrorCode(8);
    ASSERT_EQ(shownBoxes.size(), 1u);
    EXPECT_EQ(shownBoxes[0].title, "Systemfehler");
    EXPECT_EQ(shownBoxes[0].helpId, 119);

    shownBoxes.clear();
    ShowErrorCode(4711);
    ASSERT_EQ(shownBoxes.size(), 1u);
    // With no text found, the sentence with the code is still shown and keeps its two trailing
    // spaces.
    EXPECT_EQ(shownBoxes[0].text, "Unerwarteter Fehler 4711.  ");
    EXPECT_EQ(shownBoxes[0].helpId, 117);
}

TEST_F(ErrorTextTest, MessageBoxStylesAndEmptyTitle) {
    struct Case {
        MessageStyle style;
        uint32_t boxStyle;
    };
    // The plain warning is the only style here without a help button. Moveable is not in the table
    // because it is expected on every style and added in the comparison.
    const Case cases[] = {
        {STYLE_YESNO, MessageBoxStyle::YesNoHelp | MessageBoxStyle::IconWarning},  {STYLE_NOTE, MessageBoxStyle::OkHelp | MessageBoxStyle::IconInformation},
        {STYLE_WARNING, MessageBoxStyle::OkHelp | MessageBoxStyle::IconWarning},   {STYLE_ERROR, MessageBoxStyle::OkHelp | MessageBoxStyle::IconError},
        {STYLE_PLAIN_WARNING, MessageBoxStyle::Ok | MessageBoxStyle::IconWarning},
    };
    for (const Case& c : cases) {
        shownBoxes.clear();
        // Title id 0 stands for an empty title, and the help id 101 must reach the box unchanged,
        // even for the style without a help button.
        ShowMessage("Text", 0, 101, c.style);
        ASSERT_EQ(shownBoxes.size(), 1u);
        EXPECT_EQ(shownBoxes[0].style, c.boxStyle | MessageBoxStyle::Moveable);
        EXPECT_EQ(shownBoxes[0].title, "");
        EXPECT_EQ(shownBoxes[0].helpId, 101);
    }
}

TEST(CentreDialogTest, Arithmetic) {
    const WinRect desktop{0, 0, 1024, 768};
    struct Case {
        const char* what;
        WinRect owner, dialog;
        int16_t x, y;
    };
    // A rectangle is x, y, width, height, with y growing upwards. The position is the owner's
    // origin plus half the size difference: 100 + (600 - 200) / 2 = 300. For sizes 101 and 200,
    // -99 / 2 gives -49 and so 51, where rounding down would give 50. The upper bound wins over
    // the lower one: a width of 1100 on 1024 gives -38, is raised to 0, then lowered to 1024 -
    // 1100 = -76.
    const Case cases[] = {
        {"centred over the owner", {100, 100, 600, 400}, {0, 0, 200, 100}, 300, 250},
        {"odd difference truncates", {100, 100, 601, 401}, {0, 0, 200, 100}, 300, 250},
        {"negative difference truncates toward zero", {100, 100, 101, 101}, {0, 0, 200, 200}, 51, 51},
        {"kept off the left and bottom edges", {-300, -300, 200, 200}, {0, 0, 100, 100}, 0, 0},
        {"kept off the right and top edges", {900, 700, 400, 300}, {0, 0, 200, 100}, 824, 668},
        {"wider than the desktop: right edges meet", {0, 0, 1024, 768}, {0, 0, 1100, 100}, -76, 334},
        {"taller than the desktop: top edges meet", {0, 0, 1024, 768}, {0, 0, 100, 800}, 462, -32},
    };
    for (const Case& c : cases) {
        int16_t x = 0, y = 0;
        CentredPosition(desktop, c.owner, c.dialog, x, y);
        EXPECT_EQ(x, c.x) << c.what;
        EXPECT_EQ(y, c.y) << c.what;
    }
}

TEST(CentreDialogTest, PositionsAreSigned16Bit) {
    int16_t x = 0, y = 0;
    // 70000 does not fit 16 bits: it wraps before the desktop bounds apply.
    CentredPosition(WinRect{0, 0, 100000, 100000}, WinRect{70000, 0, 0, 0}, WinRect{0, 0, 0, 0}, x, y);
    // 70000 lies inside the desktop of 100000, so the bounds alone would not change it. The
    // expected 4464 can come only from the wrap.
    EXPECT_EQ(x, static_cast<int16_t>(70000 - 65536));
}

}  // namespace
