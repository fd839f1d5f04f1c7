// Threads with a stack size, and event semaphores.
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <new>

#include "platform/base/base.h"

namespace {

std::atomic<ThreadStartHook> g_startHook{nullptr};

// Lives on the heap because StartThread may return before the new thread reads it; once
// pthread_create succeeds, RunThread owns it.
struct ThreadStart {
    ThreadEntry entry;
    void* argument;
};

void* RunThread(void* raw) {
    // Copied and freed before the entry runs, so nothing is leaked if the entry ends the thread
    // itself.
    ThreadStart start = *static_cast<ThreadStart*>(raw);
    delete static_cast<ThreadStart*>(raw);
    start.entry(start.argument);
    return nullptr;
}

size_t StackSizeFor(size_t requested) {
    size_t size = requested < static_cast<size_t>(PTHREAD_STACK_MIN) ? PTHREAD_STACK_MIN : requested;
    long page = sysconf(_SC_PAGESIZE);
    size_t pageSize = page > 0 ? static_cast<size_t>(page) : 4096;
    // Rounds up to whole pages: 20000 with pages of 4096 gives 24095 / 4096 = 5 pages, 20480
    // bytes.
    return (size + pageSize - 1) / pageSize * pageSize;
}

}  // namespace

void SetThreadStartHook(ThreadStartHook hook) { g_startHook.store(hook); }

bool StartThread(ThreadEntry entry, void* argument, size_t stackBytes) {
    if (!entry) return false;
    // The hook runs on the calling thread, before anything is allocated, and refuses the start by
    // returning false.
    if (ThreadStartHook hook = g_startHook.load(); hook && !hook()) return false;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    bool started = false;
    // A detached thread cannot be joined; its resources are released when it ends.
    if (pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED) == 0 &&
        pthread_attr_setstacksize(&attributes, StackSizeFor(stackBytes)) == 0) {
        auto* start = new (std::nothrow) ThreadStart{entry, argument};
        if (start) {
            pthread_t thread;
            started = pthread_create(&thread, &attributes, RunThread, start) == 0;
            if (!started) delete start;
        }
    }
    pthread_attr_destroy(&attributes);
    return started;
}

struct EventSem {
    std::mutex mutex;
    std::condition_variable posted;
    bool isPosted = false;
};

EventSem* CreateEventSem() { return new (std::nothrow) EventSem; }

void PostEventSem(EventSem* event) {
    if (!event) return;
    // Notified under the lock: a waiter may close the event as soon as it
    // sees it posted, so nothing here may touch it after the unlock.
    std::lock_guard lock(event->mutex);
    event->isPosted = true;
    event->posted.notify_all();
}

void WaitEventSem(EventSem* event) {
    if (!event) return;
    std::unique_lock lock(event->mutex);
    // The condition covers spurious wake-ups and a post that came before the wait. Nothing here
    // sets isPosted back, so later waits return at once.
    event->posted.wait(lock, [event] { return event->isPosted; });
}

// No thread may still be waiting on the event.
void CloseEventSem(EventSem* event) { delete event; }
