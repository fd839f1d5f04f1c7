// Frame and client windows: a main window with title, icon, menu bar and
// accelerators, whose client area is a window with the program's procedure.
#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPixmap>
#include <QShortcut>
#include <map>

#include "platform/window/winprivate.h"

namespace {

constexpr uint16_t kClientWindowId = 0x8008;

std::map<uint16_t, FrameResources>& Resources() {
    static std::map<uint16_t, FrameResources> resources;
    return resources;
}

// The frame: closing it asks the client (MSG_CLOSE); it never closes by itself.
class FrameWidget : public QMainWindow {
protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        if (WindowObject* frame = HandleOfWidget(this)) {
            if (frame->client) SendMsg(frame->client, MSG_CLOSE);
        }
    }
};

// The client area: its events become the messages of the program's procedure.
class ClientWidget : public QWidget {
public:
    explicit ClientWidget(QWidget* parent) : QWidget(parent) {
        setMouseTracking(true);
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Base);
        setFocusPolicy(Qt::StrongFocus);
    }
    WindowObject* handle = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (handle)
            SendMsg(handle, MSG_SIZE, static_cast<MsgParam>(width()), static_cast<MsgParam>(height()));
    }
    void paintEvent(QPaintEvent* event) override {
        // The background is filled with the window colour by the widget itself.
        QWidget::paintEvent(event);
        if (handle) SendMsg(handle, MSG_PAINT);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        QWidget::mouseMoveEvent(event);
        if (!handle) return;
        const QPoint position = event->position().toPoint();
        const MsgParam x = static_cast<uint16_t>(position.x());
        const MsgParam y = static_cast<uint16_t>(height() - 1 - position.y());
        SendMsg(handle, MSG_MOUSEMOVE, x | (y << 16));
    }
};

// The frame's own procedure: close requests and commands go to the client.
MsgResult FrameProc(WinHandle frame, uint32_t msg, MsgParam p1, MsgParam p2) {
    switch (msg) {
        case MSG_CLOSE:
        case MSG_COMMAND:
        case MSG_HELP:
            return frame->client ? SendMsg(frame->client, msg, p1, p2) : 0;
        default:
            return 0;
    }
}

QKeySequence KeyOf(AcceleratorKey key) {
    switch (key) {
        case KEY_F1:
            return QKeySequence(Qt::Key_F1);
        case KEY_F3:
            return QKeySequence(Qt::Key_F3);
        case KEY_F5:
            return QKeySequence(Qt::Key_F5);
        case KEY_ESC:
            return QKeySequence(Qt::Key_Escape);
    }
    return {};
}

void InstallAccelerators(WindowObject* frame, const AcceleratorTable& table) {
    for (uint16_t i = 0; i < table.count; ++i) {
        const AcceleratorTemplate& entry = table.entries[i];
        const QKeySequence key = KeyOf(entry.key);
        if (key.isEmpty()) continue;
        auto* shortcut = new QShortcut(key, frame->widget);
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setAutoRepeat(false);
        const uint16_t command = entry.command;
        QObject::connect(shortcut, &QShortcut::activated, frame, [frame, command] {
            if (frame->client) SendMsg(frame->client, MSG_COMMAND, command, CommandSource::Accelerator);
        });
    }
}

}  // namespace

void RegisterFrameResources(const FrameResources& resources) { Resources()[resources.id] = resources; }

WinHandle CreateFrameWindow(const FrameSpec& desc, WinHandle* clientOut) {
    if (clientOut) *clientOut = nullptr;
    if (!QApplication::instance()) return nullptr;
    auto* frameWidget = new FrameWidget;
    frameWidget->setObjectName(QString::fromLatin1(desc.className ? desc.className : ""));
    frameWidget->setWindowTitle(ToQt(desc.title ? desc.title : ""));
    auto* frame = new WindowObject(WindowKind::Frame, frameWidget, FrameProc, desc.resourceId);

    auto* clientWidget = new ClientWidget(frameWidget);
    frameWidget->setCentralWidget(clientWidget);
    auto* client = new WindowObject(WindowKind::Client, clientWidget, desc.clientProc, kClientWindowId);
    client->parent = frame;
    frame->client = client;
    clientWidget->handle = client;

    const auto found = Resources().find(desc.resourceId);
    if (found != Resources().end()) {
        const FrameResources& resources = found->second;
        if (resources.iconXpm) {
            // The program's icon also marks its dialogs, message boxes and help window.
            const QIcon icon(QPixmap(resources.iconXpm));
            frameWidget->setWindowIcon(icon);
            QApplication::setWindowIcon(icon);
        }
        if (resources.menuBar) BuildMenuBar(frame, *resources.menuBar);
        if (resources.accelerators) InstallAccelerators(frame, *resources.accelerators);
    }
    frameWidget->resize(640, 480);
    if (clientOut) *clientOut = client;
    SendMsg(client, MSG_CREATE);
    return frame;
}

// ---- Task list: on this platform the task bar shows the frame's own window
// title. The application display name stays empty: Qt would append it to the
// title of every window, dialog and message box.

namespace {
struct TaskListEntry {
    QPointer<QWidget> window;
    std::string title;
};
std::vector<TaskListEntry>& TaskList() {
    static std::vector<TaskListEntry> entries;
    return entries;
}
void ShowTaskTitle(const TaskListEntry& entry) {
    if (entry.window) entry.window->setWindowTitle(ToQt(entry.title));
}
}  // namespace

TaskEntry AddTaskListEntry(WinHandle frame, const std::string& title) {
    TaskListEntry entry{IsLiveWindow(frame) && frame->widget ? frame->widget->window() : nullptr, title};
    ShowTaskTitle(entry);
    TaskList().push_back(entry);
    return static_cast<TaskEntry>(TaskList().size());
}

void ChangeTaskListEntry(TaskEntry entry, const std::string& title) {
    if (entry == 0 || entry > TaskList().size()) return;
    TaskListEntry& slot = TaskList()[entry - 1];
    slot.title = title;
    ShowTaskTitle(slot);
}

std::string TaskListTitle(TaskEntry entry) {
    if (entry == 0 || entry > TaskList().size()) return {};
    return TaskList()[entry - 1].title;
}
