// An aid for end-to-end tests and unattended runs: with CORVID_AUTOCLOSE_MS=n
// in the environment, every n milliseconds the window layer ends what a user
// would end: the innermost modal box or dialog is cancelled (as with Esc; a
// dialog that refuses Esc stays), and when none is open the frame windows are
// closed as with their Close button, so the program shuts down normally.
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <string>

#include "platform/window/winprivate.h"

void ArmAutoClose() {
    const char* value = std::getenv("CORVID_AUTOCLOSE_MS");
    if (!value || !*value || !QCoreApplication::instance()) return;
    char* end = nullptr;
    const long interval = std::strtol(value, &end, 10);
    if (*end != '\0' || interval <= 0 || interval > 3600 * 1000) return;
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
            return;
        }
        for (QWidget* window : QApplication::topLevelWidgets()) {
            WindowObject* object = HandleOfWidget(window);
            if (object && object->kind == WindowKind::Frame && window->isVisible()) window->close();
        }
    });
    timer->start(static_cast<int>(interval));
}
