// The help facility: finding the library, the help tables, the help window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/help/help.h"
#include "platform/window/window.h"
#include "resources/resources.h"
#include "scratchdir.h"

namespace {

namespace fs = std::filesystem;

// Drives the help facility from creating an instance to reading back what its window shows. The
// fixture starts the window system once, then gives each test a directory of its own as the search
// path. A test puts a library there and creates instance_ from it, and TearDown destroys it again.
// The show calls are checked through LastShownHelpPanel, which gives the recorded panel number,
// and QueryHelpWindow, which gives the state, titles and text of the window.
const std::string kBuiltLibrary = std::string(CORVID_DATA_DIR) + "/CVLOGH.HLP";

class HelpFacility : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Qt needs argc and argv to stay valid as long as the application object lives, so they
        // are static rather than locals of this function.
        static int argc = 1;
        static char name[] = "test_help";
        static char* argv[] = {name, nullptr};
        // The offscreen platform lets widgets be created without a display. A platform chosen in
        // the environment is kept, and the choice must stand before the window system starts.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // Keep any lookup of the requester configuration inside a temporary home.
        static const std::string home =
            (testing_support::ProcessScratchDirectory() / "help-home").string();
        fs::create_directories(home);
        // The last argument 1 overwrites values inherited from the caller, which could otherwise
        // lead out of the temporary home.
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        setenv("CORVID_REQUESTER_CONF", (home + "/requester.conf").c_str(), 1);
        ASSERT_TRUE(InitWindowSystem(argc, argv));
    }

    void SetUp() override {
        // The process id and the test name keep test programs running side by side apart.
        // Leftovers under the same name go first, since copy_file throws when its target already
        // exists.
        directory_ =
            fs::temp_directory_path() / ("help-test-" + std::to_string(getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(directory_);
        fs::create_directories(directory_);
        SetHelpSearchPath(directory_.string());
    }

    void TearDown() override {
        // instance_ is still null in tests that create none, and destroying null does nothing.
        DestroyHelpInstance(instance_);
        instance_ = nullptr;
        SetHelpSearchPath("");
        fs::remove_all(directory_);
    }

    // The tests share help table 20, so the window and control numbers they expect are rows of
    // that table. The library can be a bare name, a path or empty.
    HelpInstanceSpec Description(const std::string& library) {
        HelpInstanceSpec desc;
        desc.table = FindHelpTable(20);
        desc.windowTitle = LoadString(200);
        desc.library = library;
        return desc;
    }

    // An instance on the library of the build, found by its bare name.
    HelpInstance CreateFromBuiltLibrary() {
        // SetUp has made directory_ the search path, so the copy is what the bare name finds. Call
        // this once per test, as a second copy onto the same file would throw.
        fs::copy_file(kBuiltLibrary, directory_ / "CVLOGH.HLP");
        instance_ = CreateHelpInstance(Description("CVLOGH.HLP"));
        return instance_;
    }

    void WriteFile(const std::string& name, const std::string& text) {
        std::ofstream(directory_ / name, std::ios::binary) << text;
    }

    fs::path directory_;
    HelpInstance instance_ = nullptr;
};

TEST_F(HelpFacility, BareNameIsFoundAlongTheSearchPath) {
    EXPECT_EQ(CreateHelpInstance(Description("CVLOGH.HLP")), nullptr) << "not in the search path yet";

    const fs::path second = directory_ / "second";
    fs::create_directories(second);
    fs::copy_file(kBuiltLibrary, second / "CVLOGH.HLP");
    // The first directory of the path was never created. The search has to pass over it and go on
    // to the one after the colon.
    SetHelpSearchPath((directory_ / "empty").string() + ":" + second.string());
    instance_ = CreateHelpInstance(Description("CVLOGH.HLP"));
    EXPECT_NE(instance_, nullptr) << "found in the second directory of the path";
}

TEST_F(HelpFacility, PathNamesAreNotLookedForAlongTheSearchPath) {
    fs::copy_file(kBuiltLibrary, directory_ / "CVLOGH.HLP");
    // A copy with the same file name lies in the search path, yet it does not stand in for the
    // missing path.
    EXPECT_EQ(CreateHelpInstance(Description((directory_ / "missing" / "CVLOGH.HLP").string())), nullptr);
    instance_ = CreateHelpInstance(Description((directory_ / "CVLOGH.HLP").string()));
    EXPECT_NE(instance_, nullptr);
}

TEST_F(HelpFacility, UnreadableOrMalformedLibraryGivesNoInstance) {
    // Four different reasons for null follow: panel 1 defined twice, a first line that is not the
    // format line, a directory in place of a file, and an empty name.
    WriteFile("BROKEN.HLP", "CVLOGH-HELP 1\n@panel 1 Titel\nText\n@panel 1 Doppelt\n");
    EXPECT_EQ(CreateHelpInstance(Description("BROKEN.HLP")), nullptr);
    WriteFile("OTHER.HLP", "irgendein Text\n");
    EXPECT_EQ(CreateHelpInstance(Description("OTHER.HLP")), nullptr);
    fs::create_directories(directory_ / "DIR.HLP");
    EXPECT_EQ(CreateHelpInstance(Description("DIR.HLP")), nullptr);
    EXPECT_EQ(CreateHelpInstance(Description("")), nullptr);
}

TEST_F(HelpFacility, PanelsShowInTheHelpWindowWithTitles) {
    ASSERT_NE(CreateFromBuiltLibrary(), nullptr);
    // 0 means that no panel has been shown yet. The window does not exist at this point either, as
    // creating an instance does not open it.
    EXPECT_EQ(LastShownHelpPanel(instance_), 0);
    EXPECT_FALSE(QueryHelpWindow(instance_).exists);

    HelpShowPanel(instance_, 132);
    EXPECT_EQ(LastShownHelpPanel(instance_), 132);
    HelpWindowInfo info = QueryHelpWindow(instance_);
    EXPECT_TRUE(info.visible);
    EXPECT_EQ(info.title, "Hilfe für Protokolldienstprogramm");
    EXPECT_EQ(info.panelTitle, "Nachrichtentext nicht gefunden");
    EXPECT_NE(info.panelText.find("Nachrichtendatei"), std::string::npos);
    // This equals the number of panels in the library: 1 to 58 are 58, 100 to 131 are 32, and 132
    // is one more, 91 in all.
    EXPECT_EQ(info.indexEntries, 91);

    HelpShowPanel(instance_, 999);  // not in the library: the last panel stays recorded
    EXPECT_EQ(LastShownHelpPanel(instance_), 132);
}

TEST_F(HelpFacility, ExtendedHelpGoesThroughTableTwenty) {
    ASSERT_NE(CreateFromBuiltLibrary(), nullptr);
    struct Case {
        uint16_t windowId, panel;
    };
    // No two cases expect the same panel, so a call that showed nothing would leave the previous
    // number recorded and fail.
    for (Case c : {Case{10101, 51}, {10001, 50}, {10071, 58}, {1, 1}, {3, 2}, {130, 130}, {117, 117}}) {
        HelpShowExtended(instance_, c.windowId);
        EXPECT_EQ(LastShownHelpPanel(instance_), c.panel) << c.windowId;
    }
    HelpShowExtended(instance_, 10090);  // About dialogs have no row
    // Still 117 from the last case of the loop, since a window without a row leaves the record
    // alone.
    EXPECT_EQ(LastShownHelpPanel(instance_), 117);
}

TEST_F(HelpFacility, FocusedControlsGoThroughTheSubtables) {
    ASSERT_NE(CreateFromBuiltLibrary(), nullptr);
    struct Case {
        uint16_t windowId, controlId, panel;
    };
    // A control number counts only together with its window: control 17 leads to 22 in window 1
    // but to 18 in window 3, and 10045 leads to 54 in window 10041 but to 55 in 10042.
    for (Case c : {Case{10101, 10112, 51},
                   {10121, 10127, 53},
                   {1, 15, 21},
                   {1, 17, 22},
                   {3, 17, 18},
                   {10041, 10045, 54},
                   {10042, 10045, 55}}) {
        HelpShowForControl(instance_, c.windowId, c.controlId);
        EXPECT_EQ(LastShownHelpPanel(instance_), c.panel) << c.windowId << "/" << c.controlId;
    }
    // A control without a row of its own: the window's extended panel.
    HelpShowForControl(instance_, 10001, 10016);
    // The loop ended on panel 55, so 50 shows that the fallback really took place. It is the panel
    // that extended help gives for window 10001.
    EXPECT_EQ(LastShownHelpPanel(instance_), 50);
    HelpShowForControl(instance_, 9999, 1);
    EXPECT_EQ(LastShownHelpPanel(instance_), 50) << "a window without a row shows nothing";
}

TEST_F(HelpFacility, HelpForHelpAndIndexArePagesOfTheFacility) {
    ASSERT_NE(CreateFromBuiltLibrary(), nullptr);
    HelpShowHelpForHelp(instance_);
    EXPECT_EQ(LastShownHelpPanel(instance_), kHelpForHelpPage);
    EXPECT_EQ(QueryHelpWindow(instance_).panelTitle, "Hilfe für Hilfe");
    HelpShowIndex(instance_);
    EXPECT_EQ(LastShownHelpPanel(instance_), kHelpIndexPage);
    // The index text holds titles of library panels; Tasten, for one, is the title of panel 24.
    const HelpWindowInfo info = QueryHelpWindow(instance_);
    EXPECT_NE(info.panelText.find("Prüfereignisdetails"), std::string::npos);
    EXPECT_NE(info.panelText.find("Tasten"), std::string::npos);
}

// Answers the keys help message with a panel number, which the facility then shows, and leaves
// other messages to the default procedure.
MsgResult KeysClientProc(WinHandle window, uint32_t msg, MsgParam p1, MsgParam p2) {
    if (msg == MSG_KEYSHELP) return 24;
    return DefaultWindowProc(window, msg, p1, p2);
}

TEST_F(HelpFacility, KeysHelpAsksTheFramesClientWindow) {
    ASSERT_NE(CreateFromBuiltLibrary(), nullptr);
    // Without an associated frame there is no client window to ask for a panel number, so the call
    // has no effect.
    HelpShowKeys(instance_);
    EXPECT_EQ(LastShownHelpPanel(instance_), 0) << "no frame associated yet";

    FrameSpec desc;
    desc.title = "Test";
    desc.clientProc = KeysClientProc;
    desc.className = "helptest";
    WinHandle client = nullptr;
    WinHandle frame = CreateFrameWindow(desc, &client);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(FrameClient(frame), client);
    // A null instance is refused with false, and the same frame can still be associated
    // afterwards.
    EXPECT_FALSE(AssociateHelpInstance(nullptr, frame));
    ASSERT_TRUE(AssociateHelpInstance(instance_, frame));
    HelpShowKeys(instance_);
    EXPECT_EQ(LastShownHelpPanel(instance_), 24);
    EXPECT_EQ(QueryHelpWindow(instance_).panelTitle, "Tasten");
    // The frame goes while its help instance still exists; TearDown destroys the instance later.
    DestroyWindow(frame);
}

TEST_F(HelpFacility, HelpWindowStaysUsableBesideAModalDialogAndOutlivesIt) {
    ASSERT_NE(CreateFromBuiltLibrary(), nullptr);
    QDialog dialog;
    QWidget* parentWhileOpen = nullptr;
    // exec blocks until the dialog closes, so the calls made beside the open dialog run from a
    // timer that fires inside its event loop. The lambda notes the parent for the check after
    // exec, and accept is what ends exec.
    QTimer::singleShot(0, &dialog, [&] {
        HelpShowExtended(instance_, 130);  // the Help button of a box or dialog
        for (QWidget* widget : QApplication::allWidgets()) {
            if (widget->objectName() == "helpWindow") parentWhileOpen = widget->parentWidget();
        }
        dialog.accept();
    });
    dialog.exec();
    EXPECT_EQ(parentWhileOpen, &dialog) << "rides on the modal dialog, so the dialog does not block it";
    EXPECT_EQ(LastShownHelpPanel(instance_), 130);
    // Events queued while the dialog closed are handled before the window is looked at. The dialog
    // object itself still exists here.
    QCoreApplication::processEvents();
    const HelpWindowInfo info = QueryHelpWindow(instance_);
    EXPECT_TRUE(info.exists);
    EXPECT_TRUE(info.visible) << "still open after the dialog closed";
    // Qt deletes child widgets together with their parent. A help window still below the dialog
    // would go with it at the end of this test, so it must have no parent by now.
    for (QWidget* widget : QApplication::allWidgets()) {
        if (widget->objectName() == "helpWindow") EXPECT_EQ(widget->parentWidget(), nullptr);
    }
}

// The facility takes a null instance in all of these calls, so callers need no check after a
// failed creation. The two queries answer as for an instance that has shown nothing yet: panel 0
// and no window.
TEST_F(HelpFacility, NullInstanceDoesNothing) {
    HelpShowPanel(nullptr, 1);
    HelpShowExtended(nullptr, 1);
    HelpShowForControl(nullptr, 1, 2);
    HelpShowKeys(nullptr);
    HelpShowIndex(nullptr);
    HelpShowHelpForHelp(nullptr);
    DestroyHelpInstance(nullptr);
    EXPECT_EQ(LastShownHelpPanel(nullptr), 0);
    EXPECT_FALSE(QueryHelpWindow(nullptr).exists);
}

}  // namespace
