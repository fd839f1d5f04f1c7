// Geometry: rectangles in screen pixels with the origin at the bottom-left
// corner (y counts up), converted from and to Qt's top-left origin. For a
// top-level window the rectangle is its frame, decorations included, so that
// a rectangle queried, saved and set again puts the window where it was.
#include <QApplication>
#include <QFontMetrics>
#include <QScreen>
#include <QWindow>
#include <algorithm>

#include "platform/window/winprivate.h"

QRect ScreenRect() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 640, 480);
}

// The decorations of a top-level window as the window system reports them
// now; the widget's own frame rectangle may lag behind them.
QMargins FrameMargins(const QWidget* window) {
    if (const QWindow* handle = window->windowHandle()) return handle->frameMargins();
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                    frame.bottom() - client.bottom());
}

namespace {

int ScreenBottom() {
    const QRect screen = ScreenRect();
    return screen.y() + screen.height();
}

WinRect FromTopLeft(const QRect& rect, int originBottom) {
    return WinRect{rect.x(), originBottom - (rect.y() + rect.height()), rect.width(), rect.height()};
}

bool IsTopLevel(const WindowObject* window) { return window->widget && window->widget->isWindow(); }

// A child's rectangle is relative to its parent's bottom-left corner; for a
// top-level parent that corner is the outer one of its frame.
struct ParentArea {
    int height = 0;            // of the parent's inside, in which Qt places the child
    int left = 0, bottom = 0;  // decorations between the outer corner and the inside
};
ParentArea AreaOf(const QWidget* child) {
    ParentArea area;
    const QWidget* parent = child->parentWidget();
    if (!parent) return area;
    area.height = parent->height();
    if (parent->isWindow()) {
        const QMargins margins = FrameMargins(parent);
        area.left = margins.left();
        area.bottom = margins.bottom();
    }
    return area;
}

}  // namespace

// Puts a top-level window's frame where the program asked. Before the window
// is shown its decorations are unknown (margins 0); the event filter of the
// window object applies the request again once they are known.
void ApplyRequestedGeometry(WindowObject* window) {
    QWidget* widget = window->widget;
    if (!widget) return;
    const QMargins margins = FrameMargins(widget);
    window->appliedMargins = margins;
    const QRect client = widget->geometry();
    int width = client.width();
    int height = client.height();
    if (window->sizeRequested) {
        width = std::max(1, window->requestedRect.width - margins.left() - margins.right());
        height = std::max(1, window->requestedRect.height - margins.top() - margins.bottom());
    }
    int left = client.x() - margins.left();
    int top = client.y() - margins.top();
    if (window->positionRequested) {
        const int frameHeight = height + margins.top() + margins.bottom();
        left = window->requestedRect.x;
        top = ScreenBottom() - (window->requestedRect.y + frameHeight);
        // The title bar stays on the screen, and so does a part of the window
        // wide enough to take it with the mouse.
        const QRect screen = ScreenRect();
        const int grip = std::min(100, width);
        top = std::clamp(top, screen.top(), std::max(screen.top(), screen.bottom() - margins.top() - 30));
        left = std::clamp(left, screen.left() - width + grip, std::max(screen.left(), screen.right() - grip));
    }
    widget->setGeometry(left + margins.left(), top + margins.top(), width, height);
}

WinRect QueryWindowRect(WinHandle window) {
    if (!IsLiveWindow(window) || !window->widget) return {};
    const QWidget* widget = window->widget;
    if (IsTopLevel(window)) return FromTopLeft(widget->geometry().marginsAdded(FrameMargins(widget)), ScreenBottom());
    const ParentArea area = AreaOf(widget);
    WinRect rect = FromTopLeft(widget->geometry(), widget->parentWidget() ? area.height : widget->height());
    rect.x += area.left;
    rect.y += area.bottom;
    return rect;
}

void SetWindowRect(WinHandle window, const WinRect& rect) {
    if (!IsLiveWindow(window) || !window->widget) return;
    QWidget* widget = window->widget;
    if (IsTopLevel(window)) {
        window->requestedRect = rect;
        window->positionRequested = true;
        window->sizeRequested = true;
        ApplyRequestedGeometry(window);
        return;
    }
    const ParentArea area = AreaOf(widget);
    widget->setGeometry(rect.x - area.left, area.height - (rect.y - area.bottom + rect.height),
                        std::max(0, rect.width), std::max(0, rect.height));
}

void MoveWindowTo(WinHandle window, int32_t x, int32_t y) {
    if (!IsLiveWindow(window) || !window->widget) return;
    QWidget* widget = window->widget;
    if (IsTopLevel(window)) {
        if (!window->sizeRequested) {
            const QRect frame = widget->geometry().marginsAdded(FrameMargins(widget));
            window->requestedRect.width = frame.width();
            window->requestedRect.height = frame.height();
        }
        window->requestedRect.x = x;
        window->requestedRect.y = y;
        window->positionRequested = true;
        ApplyRequestedGeometry(window);
        return;
    }
    const ParentArea area = AreaOf(widget);
    widget->move(x - area.left, area.height - (y - area.bottom + widget->height()));
}

WinRect DesktopRect() { return FromTopLeft(ScreenRect(), ScreenBottom()); }

WinRect ChildRect(WinHandle dialog, uint16_t controlId) {
    const WindowObject* control = ControlOf(dialog, controlId);
    if (!control || !control->widget || !dialog->widget) return {};
    const QWidget* widget = control->widget;
    const QPoint topLeft = widget->mapTo(dialog->widget, QPoint(0, 0));
    return FromTopLeft(QRect(topLeft, widget->size()), dialog->widget->height());
}

int32_t QuerySystemValue(SystemValue value) {
    const QRect screen = ScreenRect();
    switch (value) {
        case SystemValue::ScreenWidth:
            return screen.width();
        case SystemValue::ScreenHeight:
            return screen.height();
    }
    return 0;
}

int32_t DefaultFontLineHeight(WinHandle window) {
    const QFont font = IsLiveWindow(window) && window->widget ? window->widget->font() : QApplication::font();
    return QFontMetrics(font).lineSpacing();
}
