// Messages: posting from any thread, sending, the loop and its end.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "windowtest.h"

namespace {

// Tests how posted and sent messages reach a window, using a client procedure that records what
// arrives. Messages from MSG_USER upward are noted with their thread, and the rest go to
// DefaultWindowProc. Posts wait until ProcessPendingMessages or RunMessageLoop runs on the main
// thread, while a send returns the procedure's result. The record list has no lock, so it relies
// on the procedure running on the window's thread.
struct Received {
    uint32_t msg;
    MsgParam p1, p2;
    bool onMainThread;
};
std::vector<Received> g_received;
std::thread::id g_mainThread;

MsgResult RecordingProc(WinHandle window, uint32_t msg, MsgParam p1, MsgParam p2) {
    if (msg >= MSG_USER) {
        g_received.push_back({msg, p1, p2, std::this_thread::get_id() == g_mainThread});
        // The sum lets a sender check that the result is its own: 40 and 2 give 42.
        return p1 + p2;
    }
    return DefaultWindowProc(window, msg, p1, p2);
}

class Messages : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureWindowSystem();
        g_mainThread = std::this_thread::get_id();
        g_received.clear();
        FrameSpec desc;
        desc.title = "Test";
        desc.clientProc = RecordingProc;
        frame = CreateFrameWindow(desc, &client);
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(client, nullptr);
    }
    void TearDown() override { DestroyWindow(frame); }
    WinHandle frame = nullptr, client = nullptr;
};

TEST_F(Messages, SendRunsTheProcedureAtOnceAndReturnsItsResult) {
    EXPECT_EQ(SendMsg(client, MSG_USER + 1, 40, 2), 42u);
    ASSERT_EQ(g_received.size(), 1u);
    EXPECT_EQ(g_received[0].msg, MSG_USER + 1);
}

TEST_F(Messages, PostsFromAnotherThreadArriveInOrderOnTheWindowThread) {
    std::thread reader([this] {
        for (MsgParam i = 0; i < 100; ++i) EXPECT_TRUE(PostMsg(client, MSG_USER + 8, i, 7));
    });
    // Joining first means that all 100 posts are queued before the check, so an empty list shows
    // that posting alone dispatches nothing.
    reader.join();
    EXPECT_TRUE(g_received.empty());  // nothing runs before the loop turns
    ProcessPendingMessages();
    ASSERT_EQ(g_received.size(), 100u);
    for (size_t i = 0; i < g_received.size(); ++i) {
        EXPECT_EQ(g_received[i].p1, i);
        EXPECT_EQ(g_received[i].p2, 7u);
        EXPECT_TRUE(g_received[i].onMainThread);
    }
}

TEST_F(Messages, PostToADestroyedWindowIsRefused) {
    WinHandle otherClient = nullptr;
    FrameSpec desc;
    desc.clientProc = RecordingProc;
    WinHandle other = CreateFrameWindow(desc, &otherClient);
    EXPECT_TRUE(PostMsg(otherClient, MSG_USER + 3));
    DestroyWindow(other);
    // Only the frame was destroyed, yet its client refuses posts too.
    EXPECT_FALSE(PostMsg(otherClient, MSG_USER + 4));
    ProcessPendingMessages();
    EXPECT_TRUE(g_received.empty());  // the queued message went with its window
}

TEST_F(Messages, ClosingTheFrameAsksTheClientAndTheDefaultEndsTheLoop) {
    // The frame does not close by itself: the client's default procedure posts MSG_QUIT.
    ShowWindow(frame, true);
    PostMsg(client, MSG_USER + 5);
    std::thread closer([this] { PostMsg(client, MSG_CLOSE); });
    closer.join();
    EXPECT_EQ(RunMessageLoop(), 0);
    ASSERT_EQ(g_received.size(), 1u);  // messages before the quit were dispatched
    EXPECT_TRUE(IsWindowVisible(frame));
}

TEST_F(Messages, QuitPostedBeforeTheLoopEndsItAtOnce) {
    PostMsg(nullptr, MSG_QUIT);
    // This call already meets the quit, which must stay in force for the RunMessageLoop that
    // follows.
    ProcessPendingMessages();
    EXPECT_EQ(RunMessageLoop(), 0);  // returns instead of waiting forever
}

TEST_F(Messages, SendFromAnotherThreadRunsOnTheWindowThread) {
    // Zero means no answer yet, so the parameters must not add up to 0; here 1 + 2 gives 3.
    std::atomic<MsgResult> result{0};
    // The send needs the main thread to process messages, so the loop below runs before join();
    // joining first would leave both threads waiting.
    std::thread worker([&] { result = SendMsg(client, MSG_USER + 9, 1, 2); });
    while (result == 0) ProcessPendingMessages();
    worker.join();
    EXPECT_EQ(result, 3u);
    ASSERT_EQ(g_received.size(), 1u);
    EXPECT_TRUE(g_received[0].onMainThread);
}

}  // namespace
