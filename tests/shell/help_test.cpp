// The start of the help facility: the library search in its stated order,
// the help menu items, and the help commands.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <filesystem>

#include "resources/ids.h"
#include "resources/resources.h"
#include "server/server.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "tests/shell/fixture.h"
#include "tests/shell/testkind.h"
#include "viewer/viewer.h"

namespace {

// Copied by PlaceLibrary to wherever a test wants it found, so it must exist before these tests
// run.
const std::string kBuiltLibrary = std::string(CORVID_DATA_DIR) + "/CVLOGH.HLP";

class HelpStartTest : public ::testing::Test {
protected:
    FixtureDomain domain;
    // Stays without a library unless a test places one there, so that a copy elsewhere on the
    // machine is not found through the search path.
    TempDir emptySearchPath;

    void SetUp() override { SetHelpSearchPath(emptySearchPath.path); }
    // The viewer goes first, then the search path and the product root are reset, since both are
    // global and would steer the next test's search.
    void TearDown() override {
        DestroyTestViewer();
        SetHelpSearchPath("");
        productRoot.clear();
    }
    // This form of copy_file throws on failure, so a library that was not built ends the test here
    // and does not look like a failed search.
    void PlaceLibrary(const std::string& directory) {
        std::filesystem::create_directories(directory);
        std::filesystem::copy_file(kBuiltLibrary, directory + "/CVLOGH.HLP",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // A test must write the requester configuration before this call. The product root has to be
    // set before StartHelp, because the first candidate name is built from it.
    void Start() {
        CreateTestViewer(&kTestAuditKind);
        productRoot = domain.productRoot;
        StartHelp();
    }
    void ExpectHelpItems(bool enabled) {
        for (uint16_t item = 15; item <= 18; ++item)
            EXPECT_EQ(MenuItemEnabled(menuBar, item), enabled) << item;
    }
};

// 26 names: the product directory, the bare file name, then the drives C to Z, so that names[i]
// from index 2 on belongs to drive C + (i - 2). A root of 240 characters plus the 19 of
// \NWSPROG\CVLOGH.HLP makes 259, too long for the buffer, and the bare name moves up to index 0.
TEST(HelpCandidatesTest, OrderOfTheLibraryNames) {
    const std::vector<std::string> names = HelpLibraryCandidates("/opt/corvid");
    ASSERT_EQ(names.size(), 26u);
    EXPECT_EQ(names[0], "/opt/corvid\\NWSPROG\\CVLOGH.HLP");
    EXPECT_EQ(names[1], "CVLOGH.HLP");
    EXPECT_EQ(names[2], "C:\\NWSROOT\\NWSPROG\\CVLOGH.HLP");
    EXPECT_EQ(names[3], "D:\\NWSROOT\\NWSPROG\\CVLOGH.HLP");
    EXPECT_EQ(names[25], "Z:\\NWSROOT\\NWSPROG\\CVLOGH.HLP");
    // An empty product root is not skipped; it still gives a name that starts at the root
    // directory.
    EXPECT_EQ(HelpLibraryCandidates("")[0], "\\NWSPROG\\CVLOGH.HLP");
    // A product root too long for the 256-character path buffer is skipped.
    EXPECT_EQ(HelpLibraryCandidates(std::string(240, 'r'))[0], "CVLOGH.HLP");
}

TEST_F(HelpStartTest, FoundOnlyOnDriveEAtTheThirdDriveAttempt) {
    const std::string driveD = domain.dir.path + "/d";
    const std::string driveE = domain.dir.path + "/e";
    // Drive D has the directory but no library in it, so the search must go on past a directory
    // that merely exists.
    std::filesystem::create_directories(driveD + "/NWSROOT/NWSPROG");
    PlaceLibrary(driveE + "/NWSROOT/NWSPROG");
    domain.WriteRequester("WS1", "ADMIN", true, {{'D', driveD}, {'E', driveE}});
    Start();
    ASSERT_NE(helpInstance, nullptr);
    EXPECT_EQ(helpLibraryUsed, "E:\\NWSROOT\\NWSPROG\\CVLOGH.HLP");
    // The library is at index 4, after the product directory, the bare name, C and D. Taking off
    // the two names before the drives leaves 2, counted from 0.
    const std::vector<std::string> names = HelpLibraryCandidates(productRoot);
    const auto position = std::find(names.begin(), names.end(), helpLibraryUsed) - names.begin();
    EXPECT_EQ(position - 2, 2);  // the third of the 24 drive forms
    EXPECT_TRUE(shownBoxes.empty());
    ExpectHelpItems(true);

    SendMsg(mainWindow, MSG_COMMAND, CommandId::ExtendedHelp,
            CommandSource::Accelerator);  // F1: the frame's extended help
    EXPECT_EQ(LastShownHelpPanel(helpInstance), 2);
    SendMsg(mainWindow, MSG_COMMAND, CommandId::KeysHelp,
            CommandSource::Menu);  // keys help, answered by the main window
    EXPECT_EQ(LastShownHelpPanel(helpInstance), 24);
    ShowHelpPanel(58);
    EXPECT_EQ(LastShownHelpPanel(helpInstance), 58);
}

TEST_F(HelpStartTest, ProductDirectoryComesFirst) {
    domain.WriteRequester("WS1", "ADMIN");
    PlaceLibrary(domain.productRoot + "/NWSPROG");
    Start();
    ASSERT_NE(helpInstance, nullptr);
    // The name is kept as it was tried: the root as configured, with the rest joined by
    // backslashes.
    EXPECT_EQ(helpLibraryUsed, domain.productRoot + "\\NWSPROG\\CVLOGH.HLP");
}

// WriteRequester creates the product's NWSPROG directory, but it is empty here, so the first
// candidate fails. The second is found through the search path and recorded without a directory.
TEST_F(HelpStartTest, SearchPathOfTheHelpFacilityComesSecond) {
    domain.WriteRequester("WS1", "ADMIN");
    PlaceLibrary(emptySearchPath.path);
    Start();
    ASSERT_NE(helpInstance, nullptr);
    EXPECT_EQ(helpLibraryUsed, "CVLOGH.HLP");
}

// All 26 candidates fail, yet only one box may appear. Its help id is 0, as there is no help to
// show, and the style is compared exactly and not by a mask.
TEST_F(HelpStartTest, WithoutLibraryItemsAreDisabledAndOneBoxShows) {
    domain.WriteRequester("WS1", "ADMIN");
    Start();
    EXPECT_EQ(helpInstance, nullptr);
    ExpectHelpItems(false);
    ASSERT_EQ(shownBoxes.size(), 1u);
    EXPECT_EQ(shownBoxes[0].text, LoadString(238));
    EXPECT_EQ(shownBoxes[0].title, LoadString(237));
    EXPECT_EQ(shownBoxes[0].helpId, 0);
    EXPECT_EQ(shownBoxes[0].style,
              uint32_t{MessageBoxStyle::Ok | MessageBoxStyle::IconWarning | MessageBoxStyle::Moveable});
}

// Presses a button of the open message box by its text.
bool PressBoxButton(const QString& text) {
    QWidget* box = QApplication::activeModalWidget();
    // False stands for no open box as well as for no such button, so a timer that fires too early
    // shows up as a failed expectation.
    if (!box) return false;
    for (QPushButton* button : box->findChildren<QPushButton*>()) {
        if (button->text() == text) {
            button->click();
            // Returns at once, since the click may have closed the box whose buttons are being
            // walked.
            return true;
        }
    }
    return false;
}

TEST_F(HelpStartTest, HelpInAMessageBoxShowsThePanelOfItsHelpId) {
    PlaceLibrary(domain.productRoot + "/NWSPROG");
    domain.WriteRequester("WS1", "ADMIN");
    Start();
    ASSERT_NE(helpInstance, nullptr);
    SetMessageBoxAnswerHook(nullptr);  // a real box, answered by the buttons below
    // Static so that the lambdas without captures can set them, and reset below because statics
    // keep their values when the test is repeated.
    static bool helpPressed, okPressed;
    helpPressed = okPressed = false;
    // ShowMessage blocks until the box is answered, so the presses come from timers that fire in
    // the box's own event loop. Help must leave the box open, which is why OK can still be pressed
    // 50 ms later.
    QTimer::singleShot(50, [] {
        helpPressed = PressBoxButton("Hilfe");
        QTimer::singleShot(50, [] { okPressed = PressBoxButton("OK"); });
    });
    EXPECT_EQ(ShowMessage(LoadString(213), 208, 124, STYLE_WARNING), uint32_t{MessageBoxButton::Ok});
    EXPECT_TRUE(helpPressed);
    EXPECT_TRUE(okPressed);
    EXPECT_EQ(LastShownHelpPanel(helpInstance), 124);
}

// The item of the main window's menu bar whose text (mnemonic removed) begins with `text`.
QAction* MenuItem(const QString& text, QMenu*& pullDown) {
    // The first match wins, and `pullDown` is set only together with a non-null result.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* main = qobject_cast<QMainWindow*>(top);
        if (!main) continue;
        for (QAction* title : main->menuBar()->actions()) {
            if (!title->menu()) continue;
            for (QAction* item : title->menu()->actions()) {
                if (QString(item->text()).remove('&').startsWith(text)) {
                    pullDown = title->menu();
                    return item;
                }
            }
        }
    }
    return nullptr;
}

TEST_F(HelpStartTest, F1OnAHighlightedMenuItemShowsThePanelOfThatItem) {
    PlaceLibrary(domain.productRoot + "/NWSPROG");
    domain.WriteRequester("WS1", "ADMIN");
    Start();
    ASSERT_NE(helpInstance, nullptr);
    // Only the beginnings of the item texts are given, as MenuItem compares prefixes. The source
    // text is UTF-8 and is converted with fromUtf8 because of the umlauts.
    const struct {
        const char* item;
        uint16_t panel;
    } cases[] = {{"In Datei ausgeben", 3}, {"Prüfeintragsdetails", 7}, {"Sortieren", 10},
                 {"Maximale Größe", 14}, {"Produktinformation", 18}};
    for (const auto& c : cases) {
        QMenu* pullDown = nullptr;
        QAction* item = MenuItem(QString::fromUtf8(c.item), pullDown);
        ASSERT_NE(item, nullptr) << c.item;
        pullDown->popup(QPoint(0, 0));
        // Makes the item the highlighted one without a mouse; F1 then goes to the pull-down menu,
        // which has to work out the panel from that item.
        pullDown->setActiveAction(item);
        QTest::keyClick(pullDown, Qt::Key_F1);
        EXPECT_EQ(LastShownHelpPanel(helpInstance), c.panel) << c.item;
        EXPECT_FALSE(pullDown->isVisible()) << c.item;  // closed, so that the help window can have the focus
    }
}

// At namespace scope, so that the hook lambda can fill it without a capture and the test can read
// it after the dialog is gone.
WinRect aboutRect;
TEST_F(HelpStartTest, AboutDialogIsCentredOverTheMainWindowAndClosesOnItsButton) {
    domain.WriteRequester("WS1", "ADMIN");
    Start();
    // Replaces the recording hook, which would dismiss the dialog itself. The rectangle is taken
    // before the button message, as the dialog must close on that message for the command to
    // return.
    SetDialogOpenedHook([](WinHandle dialog, uint16_t id) {
        openedDialogs.push_back(id);
        aboutRect = QueryWindowRect(dialog);
        SendMsg(dialog, MSG_COMMAND, AboutControl::Any, CommandSource::PushButton);
    });
    SendMsg(mainWindow, MSG_COMMAND, CommandId::ProductInformation, CommandSource::Menu);
    EXPECT_EQ(openedDialogs, std::vector<uint16_t>{DialogId::TrailviewAbout});
    // The main window is the frame's client: its centre on the screen lies
    // within the frame, a few pixels from the frame's centre at most.
    const WinRect frame = QueryWindowRect(frameWindow);
    // Halving whole pixels can lose half a pixel on each side, hence the tolerance of 2.
    // Vertically 30 is allowed, because the title bar and menu push the client area's centre below
    // that of the frame.
    EXPECT_NEAR(aboutRect.x + aboutRect.width / 2, frame.x + frame.width / 2, 2);
    EXPECT_NEAR(aboutRect.y + aboutRect.height / 2, frame.y + frame.height / 2, 30);
}

}  // namespace
