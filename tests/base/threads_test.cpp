// Threads with a stack size and event semaphores.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>

#include "platform/base/base.h"

namespace {

struct StartBlock {
    EventSem* started;
    EventSem* proceed;
    std::atomic<size_t> stackSize{0};
    std::atomic<bool> done{false};
    EventSem* finished;
};

void Body(void* argument) {
    auto* block = static_cast<StartBlock*>(argument);
    pthread_attr_t attributes;
    // Asks the running thread for its real stack size, which may be larger than the requested one.
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        size_t size = 0;
        pthread_attr_getstacksize(&attributes, &size);
        block->stackSize = size;
        pthread_attr_destroy(&attributes);
    }
    PostEventSem(block->started);
    WaitEventSem(block->proceed);
    block->done = true;
    // This must be the last use of block: it lives on the test's stack and may be gone once the
    // test wakes up.
    PostEventSem(block->finished);
}

TEST(Threads, StackSizeAndEvents) {
    // 1 and 8192 are below the usual minimum for a thread, and 100000 is no multiple of 4096, so
    // it has to grow to at least 102400.
    for (size_t requested : {size_t{1}, size_t{8192}, size_t{100000}, size_t{1} << 20}) {
        StartBlock block{CreateEventSem(), CreateEventSem(), {}, {}, CreateEventSem()};
        ASSERT_TRUE(StartThread(Body, &block, requested));
        WaitEventSem(block.started);
        EXPECT_GE(block.stackSize.load(), requested);
        EXPECT_EQ(block.stackSize.load() % 4096, 0u);
        // Certain, not a matter of timing: Body waits for proceed before it sets done.
        EXPECT_FALSE(block.done);
        PostEventSem(block.proceed);
        WaitEventSem(block.finished);
        WaitEventSem(block.finished);  // a posted event stays posted
        EXPECT_TRUE(block.done);
        CloseEventSem(block.started);
        CloseEventSem(block.proceed);
        CloseEventSem(block.finished);
    }
}

TEST(Threads, HookRefusesTheStart) {
    SetThreadStartHook([] { return false; });
    // Its semaphores are null, so Body must not run at all.
    StartBlock block{};
    EXPECT_FALSE(StartThread(Body, &block, 65536));
    SetThreadStartHook(nullptr);
    EXPECT_FALSE(StartThread(nullptr, nullptr, 65536));
}

}  // namespace
