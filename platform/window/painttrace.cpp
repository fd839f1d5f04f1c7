// The paint phase of the program's trace: the moment a top-level window has
// painted and handed its picture to the display after a given point.
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <string>

#include "platform/base/trace.h"
#include "platform/window/winprivate.h"

namespace {
// Sits on a top-level widget until its next update request has been served:
// the widget paints every dirty child and flushes to the display inside it.
class PaintWatcher : public QObject {
public:
    PaintWatcher(QWidget* window, std::string phase) : QObject(window), phase_(std::move(phase)) {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::UpdateRequest || done_) return false;
        done_ = true;
        watched->event(event);  // paint and flush now, then take the time
        TracePhase(phase_.c_str());
        if (TraceQuitAfterPaint()) {
            auto* window = static_cast<QWidget*>(watched);
            QTimer::singleShot(0, window, [window] { window->close(); });
        }
        watched->removeEventFilter(this);
        deleteLater();
        return true;
    }

private:
    std::string phase_;
    bool done_ = false;
};
}  // namespace

void TraceWhenPainted(WinHandle window, const char* phase) {
    if (!TraceEnabled() || !phase || !IsLiveWindow(window) || !window->widget) return;
    new PaintWatcher(window->widget->window(), phase);
}
