// Static texts at screen rate. A program may rewrite a status line thousands
// of times a second (a count while a log is decoded); each rewrite is taken
// at once, so the control's text always follows the program, but a shown
// label is repainted at most every kRepaintInterval. A text that comes sooner
// waits for the rest of the interval; the last one is always shown. The
// repaint happens on the spot, so a window thread that is busy between two
// turns of its event loop still shows a moving count.
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>

#include "platform/window/winprivate.h"

namespace {
constexpr qint64 kRepaintInterval = 33;  // milliseconds: about 30 repaints a second

void Show(WindowObject* control, QLabel* label) {
    StatusText& status = *control->status;
    status.pending = false;
    const QString text = ToQt(status.latest);
    label->setText(control->hasMnemonic ? MnemonicToQt(text) : text);
    if (label->isVisible()) {
        label->repaint();
        status.lastRepaint.start();
    }
}

void ShowWhenDue(WindowObject* control) {
    StatusText& status = *control->status;
    if (status.timerArmed) return;
    status.timerArmed = true;
    const qint64 wait = std::max<qint64>(0, kRepaintInterval - status.lastRepaint.elapsed());
    QTimer::singleShot(static_cast<int>(wait), control, [control] {
        control->status->timerArmed = false;
        auto* label = qobject_cast<QLabel*>(control->widget.data());
        if (label && control->status->pending) Show(control, label);
    });
}
}  // namespace

void SetStatusText(WindowObject* control, QLabel* label, const std::string& codePageText) {
    if (!control->status) control->status = std::make_unique<StatusText>();
    StatusText& status = *control->status;
    status.latest = codePageText;
    status.pending = true;
    // Before the label is on screen, or once the interval has passed, it shows at once.
    if (!label->isVisible() || !status.lastRepaint.isValid() ||
        status.lastRepaint.elapsed() >= kRepaintInterval) {
        Show(control, label);
        return;
    }
    ShowWhenDue(control);
}
