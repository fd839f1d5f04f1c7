// The mouse pointer: the wait pointer is the application's override cursor.
// Any thread may change it; changes from other threads are queued to the
// window thread, and the kind asked for last is answered at once.
#include <QApplication>
#include <QCursor>
#include <QMetaObject>
#include <QThread>
#include <atomic>

#include "platform/window/winprivate.h"

namespace {

std::atomic<uint32_t> g_pointer{POINTER_ARROW};

// Shows the kind asked for last; queued applications that arrive late only repeat it.
void ApplyPointer() {
    const bool wait = g_pointer.load() == POINTER_WAIT;
    if (wait) {
        if (!QApplication::overrideCursor()) QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    }
}

}  // namespace

void SetPointer(PointerKind kind) {
    g_pointer.store(kind);
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) return;
    if (QThread::currentThread() == application->thread()) {
        ApplyPointer();
    } else {
        QMetaObject::invokeMethod(
            application, [] { ApplyPointer(); }, Qt::QueuedConnection);
    }
}

PointerKind CurrentPointer() { return static_cast<PointerKind>(g_pointer.load()); }
