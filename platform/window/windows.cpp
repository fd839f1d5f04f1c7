// Windows as handles with procedures: the registry of live windows, posting
// and sending messages, the message loop and the default procedures.
#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <mutex>
#include <unordered_set>

#include "platform/window/winprivate.h"

#if defined(__SANITIZE_THREAD__)
#define CORVID_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define CORVID_THREAD_SANITIZER 1
#endif
#endif
#ifdef CORVID_THREAD_SANITIZER
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace {

// Qt hands a posted event or a blocking call from one thread to the other
// under locks of its own, which ThreadSanitizer does not see (Qt is not built
// with it). The two ends tell it, so that what one thread wrote before the
// hand-over counts as seen by the other; without the sanitizer they are nothing.
void HandOver(void* token) {
#ifdef CORVID_THREAD_SANITIZER
    __tsan_release(token);
#else
    (void)token;
#endif
}
void TakeOver(void* token) {
#ifdef CORVID_THREAD_SANITIZER
    __tsan_acquire(token);
#else
    (void)token;
#endif
}

// A message posted to a window: delivered on the window thread in posting order.
class PostedMessage : public QEvent {
public:
    PostedMessage(uint32_t msg, MsgParam p1, MsgParam p2) : QEvent(Type()), msg(msg), p1(p1), p2(p2) {}
    static QEvent::Type Type() {
        static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    const uint32_t msg;
    const MsgParam p1, p2;
};

// Receives messages posted to no window (only MSG_QUIT means anything there).
class ThreadQueue : public QObject {
public:
    bool event(QEvent* event) override;
};

std::mutex g_liveMutex;
std::unordered_set<const WindowObject*> g_live;   // guarded by g_liveMutex
QHash<const QWidget*, WindowObject*> g_byWidget;  // window thread only

QApplication* g_application = nullptr;
bool g_ownApplication = false;
ThreadQueue* g_threadQueue = nullptr;
bool g_quitPending = false;
bool g_inMessageLoop = false;

// Ends RunMessageLoop, or makes the next one return at once. Only a running
// loop is told: Qt would otherwise refuse every later nested loop (dialogs).
void RequestQuit() {
    g_quitPending = true;
    if (g_inMessageLoop) QCoreApplication::exit(0);  // leaves nested dialog loops too
}

bool ThreadQueue::event(QEvent* event) {
    TakeOver(event);
    if (event->type() == PostedMessage::Type()) {
        if (static_cast<PostedMessage*>(event)->msg == MSG_QUIT) RequestQuit();
        return true;
    }
    return QObject::event(event);
}

bool OnWindowThread() { return !g_application || QThread::currentThread() == g_application->thread(); }

}  // namespace

// ---- Window objects and the registry

WindowObject::WindowObject(WindowKind kind, QWidget* widget, WindowProc proc, uint16_t id)
    : QObject(widget), kind(kind), widget(widget), widgetKey(widget), proc(proc), id(id) {
    {
        std::lock_guard lock(g_liveMutex);
        g_live.insert(this);
    }
    if (widget) {
        g_byWidget.insert(widget, this);
        if (widget->isWindow()) widget->installEventFilter(this);
    }
}

WindowObject::~WindowObject() {
    {
        std::lock_guard lock(g_liveMutex);
        g_live.erase(this);
    }
    auto it = g_byWidget.find(widgetKey);
    if (it != g_byWidget.end() && it.value() == this) g_byWidget.erase(it);
}

bool WindowObject::event(QEvent* event) {
    TakeOver(event);
    if (event->type() == PostedMessage::Type()) {
        auto* posted = static_cast<PostedMessage*>(event);
        if (posted->msg == MSG_QUIT) {
            RequestQuit();
        } else {
            Dispatch(this, posted->msg, posted->p1, posted->p2);
        }
        return true;
    }
    return QObject::event(event);
}

// Top-level windows: once the decorations are known (after showing), the
// geometry the program asked for is applied again in frame terms. A window
// manager reports its decorations some time after the window is mapped, with
// no event that reaches the widget, so they are looked for every 50 ms until
// they come (at most for 20 s: there may be no window manager at all).
bool WindowObject::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widget && (positionRequested || sizeRequested)) {
        switch (event->type()) {
            case QEvent::Show:
                ReapplyGeometryIfDecorationsChanged();
                WatchForDecorations(400);
                break;
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::WinIdChange:
            case QEvent::WindowActivate:
                ReapplyGeometryIfDecorationsChanged();
                break;
            default:
                break;
        }
    }
    return false;
}

void WindowObject::WatchForDecorations(int looksLeft) {
    QTimer::singleShot(50, this, [this, looksLeft] {
        ReapplyGeometryIfDecorationsChanged();
        if (looksLeft > 1 && widget && widget->isVisible() && appliedMargins.isNull())
            WatchForDecorations(looksLeft - 1);
    });
}

void WindowObject::ReapplyGeometryIfDecorationsChanged() {
    if (widget && widget->isVisible() && FrameMargins(widget) != appliedMargins) ApplyRequestedGeometry(this);
}

WindowObject* HandleOfWidget(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        auto it = g_byWidget.find(w);
        if (it != g_byWidget.end()) return it.value();
    }
    return nullptr;
}

bool IsLiveWindow(WinHandle window) {
    if (!window) return false;
    std::lock_guard lock(g_liveMutex);
    return g_live.count(window) != 0;
}

// ---- Process and message loop

bool InitWindowSystem(int& argc, char** argv) {
    if (g_application) return true;
    if (QApplication* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        g_application = existing;
    } else {
        g_application = new QApplication(argc, argv);
        g_ownApplication = true;
    }
    QApplication::setQuitOnLastWindowClosed(false);
    // Qt's own dialog texts (the file dialog) in German, when the translations are installed.
    auto* translator = new QTranslator(g_application);
    if (translator->load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
    } else {
        delete translator;
    }
    g_threadQueue = new ThreadQueue;
    InstallRecordDateTimeFormatter();
    ArmAutoClose();
    return true;
}

void EndWindowSystem() {
    if (!g_application) return;
    // Windows the program left behind go before the application object.
    std::vector<QWidget*> windows;
    for (auto it = g_byWidget.cbegin(); it != g_byWidget.cend(); ++it) {
        const WindowObject* object = it.value();
        if (object->widget && object->widget->isWindow() && !object->widget->parentWidget()) {
            windows.push_back(object->widget);
        }
    }
    for (QWidget* window : windows) delete window;
    delete g_threadQueue;
    g_threadQueue = nullptr;
    if (g_ownApplication) delete g_application;
    g_application = nullptr;
    g_ownApplication = false;
}

int RunMessageLoop() {
    if (!g_application) return 0;
    if (!g_quitPending) {
        g_inMessageLoop = true;
        QApplication::exec();
        g_inMessageLoop = false;
    }
    g_quitPending = false;
    return 0;
}

bool PostMsg(WinHandle window, uint32_t msg, MsgParam p1, MsgParam p2) {
    if (!g_application) return false;
    if (!window) {
        if (!g_threadQueue) return false;
        auto* posted = new PostedMessage(msg, p1, p2);
        HandOver(posted);
        QCoreApplication::postEvent(g_threadQueue, posted);
        return true;
    }
    // The lock keeps the window from being destroyed between the check and the post;
    // Qt drops events still queued for an object that is destroyed later.
    std::lock_guard lock(g_liveMutex);
    if (!g_live.count(window)) return false;
    auto* posted = new PostedMessage(msg, p1, p2);
    HandOver(posted);
    QCoreApplication::postEvent(window, posted);
    return true;
}

MsgResult Dispatch(WinHandle window, uint32_t msg, MsgParam p1, MsgParam p2) {
    if (!window) return 0;
    if (window->proc) return window->proc(window, msg, p1, p2);
    return window->kind == WindowKind::Dialog ? DefaultDialogProc(window, msg, p1, p2)
                                              : DefaultWindowProc(window, msg, p1, p2);
}

MsgResult SendMsg(WinHandle window, uint32_t msg, MsgParam p1, MsgParam p2) {
    if (!IsLiveWindow(window)) return 0;
    if (OnWindowThread()) return Dispatch(window, msg, p1, p2);
    // From another thread: run on the window thread and wait for the answer.
    MsgResult result = 0;
    HandOver(&result);
    QMetaObject::invokeMethod(
        window,
        [&] {
            TakeOver(&result);
            result = Dispatch(window, msg, p1, p2);
            HandOver(&result);
        },
        Qt::BlockingQueuedConnection);
    TakeOver(&result);
    return result;
}

MsgResult DefaultWindowProc(WinHandle window, uint32_t msg, MsgParam p1, MsgParam p2) {
    if (!window) return 0;
    switch (msg) {
        case MSG_CLOSE:
            PostMsg(window, MSG_QUIT);
            return 0;
        default:
            return 0;
    }
}

MsgResult DefaultDialogProc(WinHandle dialog, uint32_t msg, MsgParam p1, MsgParam p2) {
    switch (msg) {
        case MSG_COMMAND:
            DismissDialog(dialog, p1 == DialogCommand::Cancel ? 0 : p1);
            return 0;
        case MSG_CLOSE:
            DismissDialog(dialog, 0);
            return 0;
        default:
            return 0;
    }
}

void ProcessPendingMessages() {
    if (!g_application) return;
    FlushAllRecordViews();
    // Messages posted while handling others are delivered too, up to a bound.
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    FlushAllRecordViews();
}

// ---- Windows in general

void DestroyWindow(WinHandle window) {
    if (!IsLiveWindow(window)) return;
    if (window->kind == WindowKind::Frame && window->client) Dispatch(window->client, MSG_DESTROY, 0, 0);
    Dispatch(window, MSG_DESTROY, 0, 0);
    if (QWidget* widget = window->widget) {
        widget->hide();
        delete widget;  // deletes the handle objects of the window and its children
    } else {
        delete window;
    }
}

WinHandle ParentOf(WinHandle window) { return IsLiveWindow(window) ? window->parent : nullptr; }
WinHandle OwnerOf(WinHandle window) { return IsLiveWindow(window) ? window->owner : nullptr; }
WinHandle FrameClient(WinHandle frame) { return IsLiveWindow(frame) ? frame->client : nullptr; }
uint16_t WindowId(WinHandle window) { return IsLiveWindow(window) ? window->id : 0; }

void SetWindowText(WinHandle window, const std::string& text) {
    if (!IsLiveWindow(window) || !window->widget) return;
    switch (window->kind) {
        case WindowKind::Frame:
        case WindowKind::Dialog:
            window->widget->setWindowTitle(ToQt(text));
            break;
        case WindowKind::Control:
            if (window->parent) {
                SetControlText(window->parent, window->id, text);
                return;
            }
            break;
        default:
            break;
    }
    window->text = text;
}

std::string WindowText(WinHandle window) {
    if (!IsLiveWindow(window) || !window->widget) return {};
    switch (window->kind) {
        case WindowKind::Frame:
        case WindowKind::Dialog:
            return FromQt(window->widget->windowTitle());
        case WindowKind::Control:
            if (window->parent) return ControlText(window->parent, window->id);
            break;
        default:
            break;
    }
    return window->text;
}

void ShowWindow(WinHandle window, bool visible) {
    if (IsLiveWindow(window) && window->widget) window->widget->setVisible(visible);
}

bool IsWindowVisible(WinHandle window) {
    return IsLiveWindow(window) && window->widget && window->widget->isVisible();
}

void ActivateWindow(WinHandle window) {
    if (!IsLiveWindow(window) || !window->widget) return;
    QWidget* top = window->widget->window();
    top->raise();
    top->activateWindow();
}

void InvalidateWindow(WinHandle window) {
    if (IsLiveWindow(window) && window->widget) window->widget->update();
}

void UpdateWindow(WinHandle window) {
    if (IsLiveWindow(window) && window->widget) window->widget->repaint();
}

void SetFocusWindow(WinHandle window) {
    if (IsLiveWindow(window) && window->widget) window->widget->setFocus(Qt::OtherFocusReason);
}

WinHandle FocusWindow() {
    QWidget* focused = QApplication::focusWidget();
    if (!focused) {
        // No window is active (as on a screen without a window manager): the focus within the top window.
        QWidget* top = QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                         : QApplication::activeWindow();
        if (top) focused = top->focusWidget();
    }
    return HandleOfWidget(focused);
}

WinHandle ActiveWindow() { return HandleOfWidget(QApplication::activeWindow()); }

bool IsWindowEnabled(WinHandle window) {
    if (!IsLiveWindow(window) || !window->widget) return false;
    QWidget* widget = window->widget;
    if (!widget->isEnabled()) return false;
    // An open modal dialog blocks every other window.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && widget->window() != modal) return false;
    return true;
}
