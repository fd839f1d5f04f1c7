// Modal dialogs built from templates: the dialog window with its keys (Enter,
// Esc, F1), the close button, the modal run with a nested loop, dismissal
// with a result, and the hook through which tests drive an open dialog.
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLayout>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "platform/window/winprivate.h"

namespace {

DialogOpenedHook g_openedHook = nullptr;
std::vector<WinHandle> g_modalStack;  // innermost last

// The control that has the focus within the dialog (whether or not the dialog is active).
uint16_t FocusedControlId(WindowObject* dialog) {
    // Falls back to the dialog's own id when the focus is nowhere or on a widget that is not one
    // of this dialog's controls, so that F1 still asks for help on the dialog.
    const WindowObject* focused = HandleOfWidget(dialog->widget->focusWidget());
    if (focused && focused->kind == WindowKind::Control && focused->parent == dialog) return focused->id;
    return dialog->id;
}

// Turns keys and close requests into messages and leaves the decision to the dialog procedure.
// Unhandled keys go to QWidget, not QDialog, whose own handling of Esc and Enter would act a
// second time; the modal loop ends through DismissDialog.
class DialogWidget : public QDialog {
public:
    explicit DialogWidget(QWidget* parent) : QDialog(parent) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        WindowObject* dialog = HandleOfWidget(this);
        // Keys of the numeric keypad carry a modifier of their own; without masking it, the
        // keypad's Enter would not count as a plain key.
        const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
        if (dialog && event->matches(QKeySequence::Copy)) {
            CopyDialogFields(dialog);
            return;
        }
        if (!dialog || modifiers != Qt::NoModifier) {
            QWidget::keyPressEvent(event);
            return;
        }
        switch (event->key()) {
            case Qt::Key_Escape:
                SendMsg(dialog, MSG_COMMAND, DialogCommand::Cancel, CommandSource::Other);
                return;
            case Qt::Key_F1:
                SendMsg(dialog, MSG_HELP, FocusedControlId(dialog));
                return;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                PressEnter(dialog);
                return;
            default:
                QWidget::keyPressEvent(event);
        }
    }

    void closeEvent(QCloseEvent* event) override {
        // Dismissing closes the widget without this event; this is the user's close button.
        event->ignore();
        WindowObject* dialog = HandleOfWidget(this);
        // The test is needed even though DisableSystemClose removes the button: a close request
        // can still come from the window system.
        if (dialog && dialog->dialog && !dialog->dialog->systemCloseDisabled) SendMsg(dialog, MSG_CLOSE);
    }

    // Only asks, with the same message as Esc: QDialog::reject is not called, so the dialog stays
    // open unless its procedure dismisses it. The automatic close in ArmAutoClose arrives here
    // too.
    void reject() override {
        if (WindowObject* dialog = HandleOfWidget(this))
            SendMsg(dialog, MSG_COMMAND, DialogCommand::Cancel, CommandSource::Other);
    }

private:
    // Enter presses the focused push button, else the default button.
    static void PressEnter(WindowObject* dialog) {
        if (auto* focused = qobject_cast<QPushButton*>(dialog->widget->focusWidget())) {
            if (HandleOfWidget(focused)) {
                focused->click();
                return;
            }
        }
        for (WinHandle control : dialog->dialog->controls) {
            // A disabled default button is passed over, and Enter then does nothing.
            if (control->defaultButton && control->widget && control->widget->isEnabled()) {
                if (auto* button = qobject_cast<QPushButton*>(control->widget.data())) button->click();
                return;
            }
        }
    }
};

// Where Qt would put a dialog: centred over its owner's window, else on the screen.
void PlaceOverOwner(QWidget* dialog, QWidget* ownerWindow) {
    const QRect area = ownerWindow && ownerWindow->isVisible() ? ownerWindow->frameGeometry() : ScreenRect();
    // Uses the dialog's current size, so RunDialog adjusts the size first. An owner centred at
    // (500, 400) and a dialog of 300 by 200 give the position (350, 300).
    dialog->move(area.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
}

}  // namespace

WindowObject* DialogOf(WinHandle dialog) {
    if (!IsLiveWindow(dialog) || dialog->kind != WindowKind::Dialog || !dialog->dialog) return nullptr;
    return dialog;
}

// The first control in template order wins when several share an id. One whose widget is gone is
// skipped, so callers may use the widget of a result without a test.
WindowObject* ControlOf(WinHandle dialog, uint16_t controlId) {
    WindowObject* owner = DialogOf(dialog);
    if (!owner) return nullptr;
    for (WinHandle control : owner->dialog->controls) {
        if (control->id == controlId && control->widget) return control;
    }
    return nullptr;
}

// Blocks until the dialog is dismissed. The result is also 0 when there is no QApplication or when
// the widget was destroyed while the dialog ran, so a caller cannot tell these from a dismissal
// with 0.
MsgResult RunDialog(WinHandle owner, const DialogTemplate& dialogTemplate, WindowProc proc,
                    MsgParam createParam) {
    if (!QApplication::instance()) return 0;
    QWidget* ownerWindow = IsLiveWindow(owner) && owner->widget ? owner->widget->window() : nullptr;
    auto* widget = new DialogWidget(ownerWindow);
    widget->setWindowTitle(FromTemplateText(dialogTemplate.title));
    widget->setSizeGripEnabled(false);
    // Qt deletes the widget along with its parent, which can happen while messages or the nested
    // loop run. Below, the dialog is used only after the guard shows that the widget still exists.
    QPointer<QWidget> guard(widget);

    auto* dialog = new WindowObject(WindowKind::Dialog, widget, proc, dialogTemplate.id);
    dialog->owner = owner;
    dialog->dialog = std::make_unique<DialogData>();
    dialog->dialog->templateId = dialogTemplate.id;
    BuildDialogControls(dialog, dialogTemplate);
    widget->adjustSize();
    if (widget->layout()) widget->layout()->activate();
    PlaceOverOwner(widget, ownerWindow);

    g_modalStack.push_back(dialog);
    // The controls exist but nothing is shown yet, so the procedure can fill them in. It may also
    // dismiss the dialog here: then exec() is skipped and its result is still returned.
    Dispatch(dialog, MSG_INITDIALOG, 0, createParam);
    if (guard && !dialog->dialog->dismissed) {
        if (g_openedHook) {
            const uint16_t templateId = dialogTemplate.id;
            DialogOpenedHook hook = g_openedHook;
            // The timer fires once the loop of exec() runs, so the hook meets an open dialog. As
            // context object, the dialog cancels the call if it is destroyed first.
            QTimer::singleShot(0, dialog, [dialog, templateId, hook] {
                if (!dialog->dialog->dismissed) hook(dialog, templateId);
            });
        }
        // Tells DismissDialog that there is a loop to end.
        dialog->dialog->running = true;
        widget->exec();
    }
    MsgResult result = 0;
    if (guard) {
        dialog->dialog->running = false;
        result = dialog->dialog->result;
        // Sent before the widget is deleted, so the procedure can still read its controls.
        Dispatch(dialog, MSG_DESTROY, 0, 0);
    }
    // Compares the pointer only, so this holds even if the dialog is already gone.
    g_modalStack.erase(std::remove(g_modalStack.begin(), g_modalStack.end(), dialog), g_modalStack.end());
    delete guard.data();
    return result;
}

void DismissDialog(WinHandle dialog, MsgResult result) {
    WindowObject* owner = DialogOf(dialog);
    // The first dismissal counts; a later one does not change the result.
    if (!owner || owner->dialog->dismissed) return;
    owner->dialog->result = result;
    owner->dialog->dismissed = true;
    // The 0 is not used: RunDialog takes the result from DialogData. done() hides the widget
    // without deleting it, so MSG_DESTROY can still follow.
    if (owner->dialog->running) static_cast<QDialog*>(owner->widget.data())->done(0);
}

WinHandle DialogControl(WinHandle dialog, uint16_t controlId) { return ControlOf(dialog, controlId); }

void DisableSystemClose(WinHandle dialog) {
    WindowObject* owner = DialogOf(dialog);
    if (!owner) return;
    owner->dialog->systemCloseDisabled = true;
    QWidget* widget = owner->widget;
    // Qt hides a visible window when its flags change, so the button is removed only before the
    // dialog is shown, as from MSG_INITDIALOG. Later, the flag alone makes closeEvent ignore the
    // request.
    if (!widget->isVisible()) {
        widget->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    }
}

WinHandle CurrentModalDialog() { return g_modalStack.empty() ? nullptr : g_modalStack.back(); }

void SetDialogOpenedHook(DialogOpenedHook hook) { g_openedHook = hook; }
