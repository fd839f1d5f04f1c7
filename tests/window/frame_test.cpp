// Frame windows: menu bar, accelerators, client messages, geometry in
// bottom-left-origin pixels, system values, task list and pointer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>
#include <thread>
#include <vector>

#include "platform/window/winprivate.h"
#include "windowtest.h"

namespace {

// Item 3 starts enabled and is disabled by ClientProc while its pull-down opens; the true on item
// 4 disables it from the start. The texts are UTF-8 here, but MenuItemText gives them in code page
// 437, with ö as byte 0x94.
const MenuItemTemplate kFileItems[] = {{3, "~Löschen", false}, {4, "D~rucken...", true}};
const MenuItemTemplate kViewItems[] = {{10, "A~ktualisieren\tF5", false}};
// The entry without text becomes a separator. It still takes a place in the pull-down's action
// list, so item 19 is found at index 2.
const MenuItemTemplate kHelpItems[] = {
    {18, "Hilfe~index...", false}, {0, nullptr, true}, {19, "~Produkt & Info", false}};
// The last number is the array's length, kept by hand, and it counts the separator: adding an item
// means raising it too.
const PullDownTemplate kPullDowns[] = {
    {2, "~Datei", kFileItems, 2}, {8, "~Anzeigen", kViewItems, 1}, {14, "~Hilfe", kHelpItems, 3}};
const MenuBarTemplate kMenuBar = {7, kPullDowns, 3};
const AcceleratorTemplate kKeys[] = {{KEY_F1, 16}, {KEY_ESC, 21}, {KEY_F3, 20}, {KEY_F5, 10}};
const AcceleratorTable kAccelerators = {7, kKeys, 4};
const char* const kIcon[] = {"2 2 2 1", "a c #000000", "b c #ffffff", "ab", "ba"};

struct Message {
    uint32_t msg;
    MsgParam p1, p2;
};
std::vector<Message> g_messages;

// Logs just the five kinds of message the tests look at, so that they can check exact totals.
// Logging comes before the handling below, so a refused close is counted as well.
MsgResult ClientProc(WinHandle window, uint32_t msg, MsgParam p1, MsgParam p2) {
    if (msg == MSG_CREATE || msg == MSG_COMMAND || msg == MSG_MENUOPEN || msg == MSG_CLOSE ||
        msg == MSG_SIZE) {
        g_messages.push_back({msg, p1, p2});
    }
    // The window here is the client, so the menu bar is reached through its parent. Item 3 belongs
    // to pull-down 2, whose id arrives in p1.
    if (msg == MSG_MENUOPEN && p1 == 2) MenuEnableItem(FrameMenuBar(ParentOf(window)), 3, false);
    if (msg == MSG_CLOSE) return 0;  // handled: the program decides
    return DefaultWindowProc(window, msg, p1, p2);
}

size_t Count(uint32_t msg) {
    size_t n = 0;
    for (const Message& m : g_messages) n += m.msg == msg;
    return n;
}

class Frame : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureWindowSystem();
        // Cleared before the frame exists: MSG_CREATE arrives during CreateFrameWindow and must
        // stay in the log.
        g_messages.clear();
        // The spec below names its resources just by number, so they are registered first. The 7
        // has to agree here, in kMenuBar, in kAccelerators and in resourceId.
        RegisterFrameResources({7, &kMenuBar, &kAccelerators, kIcon});
        FrameSpec desc;
        desc.title = "Fenster \x81";  // code page 437: ü
        desc.resourceId = 7;
        desc.clientProc = ClientProc;
        desc.className = "testwin";
        frame = CreateFrameWindow(desc, &client);
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override { DestroyWindow(frame); }
    QMainWindow* Main() const { return static_cast<QMainWindow*>(frame->widget.data()); }
    WinHandle frame = nullptr, client = nullptr;
};

TEST_F(Frame, ClientIsCreatedWithItsFrameAndKnowsIt) {
    ASSERT_EQ(Count(MSG_CREATE), 1u);
    EXPECT_EQ(ParentOf(client), frame);
    EXPECT_EQ(FrameClient(frame), client);
    EXPECT_EQ(WindowId(frame), 7);
    EXPECT_FALSE(IsWindowVisible(frame));  // created hidden
    EXPECT_EQ(WindowText(frame), "Fenster \x81");
    // WindowText keeps the program's code page 437 bytes, while Qt's title holds Unicode: byte
    // 0x81 turns into ü.
    EXPECT_EQ(Main()->windowTitle(), QString::fromUtf8("Fenster ü"));
    EXPECT_FALSE(Main()->windowIcon().isNull());
}

TEST_F(Frame, MenuBarFollowsTheTemplate) {
    WinHandle bar = FrameMenuBar(frame);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(MenuItemText(bar, 10), "A~ktualisieren\tF5");
    EXPECT_EQ(MenuItemText(bar, 3), "~L\x94schen");  // code page 437
    const QList<QAction*> pullDowns = Main()->menuBar()->actions();
    ASSERT_EQ(pullDowns.size(), 3);
    EXPECT_EQ(pullDowns[0]->text(), QStringLiteral("&Datei"));
    const QList<QAction*> help = pullDowns[2]->menu()->actions();
    ASSERT_EQ(help.size(), 3);
    EXPECT_TRUE(help[1]->isSeparator());
    EXPECT_FALSE(help[1]->isEnabled());
    // The tilde turns into Qt's & marker, and a literal & is doubled, since Qt would take a single
    // one as the mark for the next character.
    EXPECT_EQ(help[2]->text(), QStringLiteral("&Produkt && Info"));
    EXPECT_EQ(pullDowns[1]->menu()->actions()[0]->text(), QStringLiteral("A&ktualisieren\tF5"));
    EXPECT_TRUE(pullDowns[1]->menu()->actions()[0]->shortcut().isEmpty());  // F5 is the accelerator's
    EXPECT_FALSE(MenuItemEnabled(bar, 4));                                  // disabled in the template
    EXPECT_TRUE(MenuEnableItem(bar, 4, true));
    EXPECT_TRUE(MenuItemEnabled(bar, 4));
    EXPECT_FALSE(MenuEnableItem(bar, 99, true));
}

TEST_F(Frame, ChoosingAnItemOpensItsPullDownFirstAndSendsTheCommand) {
    WinHandle bar = FrameMenuBar(frame);
    EXPECT_TRUE(MenuChooseItem(bar, 10));
    ASSERT_EQ(g_messages.size(), 3u);  // create, menu open 8, command 10
    EXPECT_EQ(g_messages[1].msg, MSG_MENUOPEN);
    EXPECT_EQ(g_messages[1].p1, 8u);
    EXPECT_EQ(g_messages[2].msg, MSG_COMMAND);
    EXPECT_EQ(g_messages[2].p1, 10u);
    EXPECT_EQ(g_messages[2].p2, CommandSource::Menu);
    // The procedure disables item 3 while its pull-down opens: no command then.
    g_messages.clear();
    // Item 3 is still enabled when the call starts. MSG_MENUOPEN with p1 = 2 reaches ClientProc,
    // which disables it, so the enabled state has to be checked after that message for the result
    // to be false.
    EXPECT_FALSE(MenuChooseItem(bar, 3));
    EXPECT_EQ(Count(MSG_MENUOPEN), 1u);
    EXPECT_EQ(Count(MSG_COMMAND), 0u);
}

TEST_F(Frame, AcceleratorKeysSendCommandsToTheClient) {
    ShowWindow(frame, true);
    ActivateWindow(frame);
    ProcessPendingMessages();
    // Showing the frame can log MSG_SIZE, which would upset the exact count of four below.
    g_messages.clear();
    const std::pair<Qt::Key, MsgParam> keys[] = {
        {Qt::Key_F5, 10}, {Qt::Key_F1, 16}, {Qt::Key_F3, 20}, {Qt::Key_Escape, 21}};
    for (const auto& [key, command] : keys) QTest::keyClick(Main(), key);
    // Exactly four also rules out that F5 fires twice, once as accelerator and once through the
    // menu item with the same command.
    ASSERT_EQ(g_messages.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(g_messages[i].msg, MSG_COMMAND);
        EXPECT_EQ(g_messages[i].p1, keys[i].second);
        EXPECT_EQ(g_messages[i].p2, CommandSource::Accelerator);
    }
}

TEST_F(Frame, CloseButtonAsksTheClientAndTheFrameStays) {
    ShowWindow(frame, true);
    // Qt hides a window whose close event is accepted, so a frame that stays visible shows that
    // the event was refused after ClientProc returned 0.
    Main()->close();
    EXPECT_EQ(Count(MSG_CLOSE), 1u);
    EXPECT_TRUE(IsWindowVisible(frame));
}

TEST_F(Frame, GeometryRoundTripsInBottomLeftPixels) {
    const WinRect desktop = DesktopRect();
    EXPECT_EQ(desktop.width, QuerySystemValue(SystemValue::ScreenWidth));
    EXPECT_EQ(desktop.height, QuerySystemValue(SystemValue::ScreenHeight));
    // Set before showing (as at start-up), then shown; and moved again while visible.
    const WinRect before{64, 96, 556, 374};
    SetWindowRect(frame, before);
    ShowWindow(frame, true);
    ProcessPendingMessages();
    WinRect got = QueryWindowRect(frame);
    EXPECT_EQ(got.x, before.x);
    EXPECT_EQ(got.y, before.y);
    EXPECT_EQ(got.width, before.width);
    EXPECT_EQ(got.height, before.height);
    // Bottom-left origin: the top edge of the frame is screen height - (y + height) from Qt's top.
    EXPECT_EQ(Main()->frameGeometry().top(), desktop.height - (before.y + before.height));

    const WinRect after{10, 6, 431, 216};
    SetWindowRect(frame, after);
    ProcessPendingMessages();
    got = QueryWindowRect(frame);
    EXPECT_EQ(got.x, after.x);
    EXPECT_EQ(got.y, after.y);
    EXPECT_EQ(got.width, after.width);
    EXPECT_EQ(got.height, after.height);

    MoveWindowTo(frame, 20, 30);
    ProcessPendingMessages();
    got = QueryWindowRect(frame);
    EXPECT_EQ(got.x, 20);
    EXPECT_EQ(got.y, 30);
    EXPECT_EQ(got.width, after.width);
    EXPECT_EQ(got.height, after.height);
}

TEST_F(Frame, ClientSizeArrivesAsMessageAndChildRectsUseTheClientsOrigin) {
    SetWindowRect(frame, {50, 50, 500, 400});
    ShowWindow(frame, true);
    ProcessPendingMessages();
    ASSERT_GE(Count(MSG_SIZE), 1u);
    // The loop overwrites found on each match, leaving the latest size; the ASSERT_GE above
    // guarantees there is one. Binding the returned copy to a const reference keeps it alive until
    // the test ends.
    const Message& last = [] {
        Message found{};
        for (const Message& m : g_messages)
            if (m.msg == MSG_SIZE) found = m;
        return found;
    }();
    EXPECT_EQ(last.p1, static_cast<MsgParam>(client->widget->width()));
    EXPECT_EQ(last.p2, static_cast<MsgParam>(client->widget->height()));
    // A child's rectangle is relative to its parent's outer corner: added up, they give
    // the child's place on the screen.
    const WinRect clientRect = QueryWindowRect(client);
    const WinRect frameRect = QueryWindowRect(frame);
    const QPoint clientOnScreen = client->widget->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(clientRect.width, client->widget->width());
    EXPECT_EQ(frameRect.x + clientRect.x, clientOnScreen.x());
    // Qt's y plus the height is the client's bottom edge counted from the top. On a desktop 1000
    // high, a client at y = 600 with height 350 ends at 950, which is 50 from the bottom.
    EXPECT_EQ(frameRect.y + clientRect.y,
              DesktopRect().height - (clientOnScreen.y() + client->widget->height()));
    SetWindowRect(client, clientRect);  // and set back unchanged
    EXPECT_EQ(client->widget->mapToGlobal(QPoint(0, 0)), clientOnScreen);
}

TEST_F(Frame, TaskListEntrySetsTheTitles) {
    // The literal is split because f is a hexadecimal digit: unsplit, the escape would run on as
    // \x81f.
    const TaskEntry entry = AddTaskListEntry(frame,
                                             "Corvid Pr\x81"
                                             "fprotokolldienstprogramm");
    EXPECT_NE(entry, 0u);
    EXPECT_EQ(TaskListTitle(entry),
              "Corvid Pr\x81"
              "fprotokolldienstprogramm");
    EXPECT_EQ(Main()->windowTitle(), QString::fromUtf8("Corvid Prüfprotokolldienstprogramm"));
    // No display name: the window system would append it to the title of every window.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    ChangeTaskListEntry(entry, "Neu");
    EXPECT_EQ(TaskListTitle(entry), "Neu");
    EXPECT_EQ(WindowText(frame), "Neu");
    EXPECT_EQ(TaskListTitle(entry + 100), "");
}

TEST_F(Frame, FontLineHeightIsTheFontsLineSpacing) {
    EXPECT_EQ(DefaultFontLineHeight(client), QFontMetrics(client->widget->font()).lineSpacing());
    EXPECT_GT(DefaultFontLineHeight(nullptr), 0);
}

TEST(Pointer, SetFromAnotherThreadIsAnsweredAtOnceAndShownOnTheWindowThread) {
    EnsureWindowSystem();
    std::thread reader([] { SetPointer(POINTER_WAIT); });
    // Joining before any messages are processed matters: if SetPointer waited for the window
    // thread, this line would hang.
    reader.join();
    EXPECT_EQ(CurrentPointer(), POINTER_WAIT);
    ProcessPendingMessages();
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    SetPointer(POINTER_WAIT);  // twice: one arrow undoes it all the same
    SetPointer(POINTER_ARROW);
    EXPECT_EQ(CurrentPointer(), POINTER_ARROW);
    // Qt stacks override cursors, so null means that one arrow left none behind.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
