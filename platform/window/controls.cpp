// Controls of a dialog addressed by id: texts, check states, enabling, the
// default button, text limits and focus.
#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include "platform/window/winprivate.h"

namespace {

// Line ends of the program's texts (CR LF, or a CR alone) as one line break.
QString NormaliseLineEnds(QString text) {
    // Pairs go first: were lone CRs replaced before them, each CR LF would turn into two breaks.
    // "a\r\nb\rc" becomes "a\nb\nc".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

}  // namespace

// Reads the text back in the program's form: Qt's mnemonic marks are converted back, the result
// goes to the code page, and the cut to maxBytes comes last because it counts bytes. An unknown id
// and a widget that none of the casts match, such as a list, both give an empty string.
std::string ControlText(WinHandle dialog, uint16_t controlId, size_t maxBytes) {
    const WindowObject* control = ControlOf(dialog, controlId);
    if (!control) return {};
    QWidget* widget = control->widget;
    QString text;
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        // A status label answers from its stored latest text, not from what the label displays.
        if (control->status) return TruncateCodePageText(control->status->latest, maxBytes);
        // Only a label with a mnemonic holds Qt's marks (AttachLabels puts them there); any other
        // label is returned as it stands, so an ampersand in it is not taken for a mark.
        text = control->hasMnemonic ? MnemonicFromQt(label->text()) : label->text();
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        text = MnemonicFromQt(button->text());
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        text = edit->text();
    } else if (auto* area = qobject_cast<QPlainTextEdit*>(widget)) {
        text = area->toPlainText();
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        text = group->title();
    }
    return TruncateCodePageText(FromQt(text), maxBytes);
}

void SetControlText(WinHandle dialog, uint16_t controlId, const std::string& codePageText) {
    WindowObject* control = ControlOf(dialog, controlId);
    if (!control) return;
    QWidget* widget = control->widget;
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        // Labels take the code page text itself, so they leave before the conversion below.
        SetStatusText(control, label, codePageText);
        return;
    }
    const QString text = ToQt(codePageText);
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(MnemonicToQt(text));
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        // Qt emits textChanged here if the text differs, and ConnectControl has tied that to
        // NOTIFY_ENTRY_CHANGED for entries. The dialog procedure can therefore be notified from
        // within this call, just as when the user types.
        edit->setText(text);
        edit->setCursorPosition(0);  // show the start of a long text
    } else if (auto* area = qobject_cast<QPlainTextEdit*>(widget)) {
        area->setPlainText(NormaliseLineEnds(text));
        area->moveCursor(QTextCursor::Start);
        area->verticalScrollBar()->setValue(0);
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        group->setTitle(text);
    }
}

// False also stands for a missing control and for a button that cannot be checked, so it does not
// prove that the control exists.
bool ControlChecked(WinHandle dialog, uint16_t controlId) {
    const WindowObject* control = ControlOf(dialog, controlId);
    const auto* button = control ? qobject_cast<QAbstractButton*>(control->widget.data()) : nullptr;
    return button && button->isCheckable() && button->isChecked();
}

void SetControlChecked(WinHandle dialog, uint16_t controlId, bool checked) {
    WindowObject* control = ControlOf(dialog, controlId);
    auto* button = control ? qobject_cast<QAbstractButton*>(control->widget.data()) : nullptr;
    if (!button || !button->isCheckable()) return;
    // A radio button is exclusive (so that it reports the radio-button role),
    // but the dialog procedure decides every state: setting one changes no other.
    const bool exclusive = button->autoExclusive();
    // While a button is auto-exclusive, Qt unchecks its siblings when it is checked and refuses to
    // uncheck the checked one. Both would override the dialog procedure, so the property is off
    // just for the change.
    button->setAutoExclusive(false);
    button->setChecked(checked);
    button->setAutoExclusive(exclusive);
}

// Framed controls are children of their group box, so disabling the box disables them too.
void EnableControl(WinHandle dialog, uint16_t controlId, bool enable) {
    WindowObject* control = ControlOf(dialog, controlId);
    if (control) control->widget->setEnabled(enable);
}

bool ControlEnabled(WinHandle dialog, uint16_t controlId) {
    const WindowObject* control = ControlOf(dialog, controlId);
    // Asks only up to the dialog, not including it: a control keeps reporting its own state while
    // the whole dialog is disabled, but a disabled group box around it counts.
    return control && control->widget->isEnabledTo(dialog->widget);
}

void SetDefaultButton(WinHandle dialog, uint16_t controlId, bool isDefault) {
    WindowObject* control = ControlOf(dialog, controlId);
    if (!control || (control->controlKind != CTL_PUSHBUTTON && control->controlKind != CTL_HELPBUTTON))
        return;
    // Any other default is cleared before the new one is set, so at most one control carries the
    // flag that PressEnter looks for. With isDefault false only this button changes, and the
    // dialog may be left without a default.
    if (isDefault) {
        for (WinHandle other : dialog->dialog->controls) {
            if (other != control && other->defaultButton) {
                other->defaultButton = false;
                if (auto* button = qobject_cast<QPushButton*>(other->widget.data()))
                    button->setDefault(false);
            }
        }
    }
    control->defaultButton = isDefault;
    // The cast rests on the kind check above: CreateControlWidget makes a QPushButton for both
    // kinds.
    static_cast<QPushButton*>(control->widget.data())->setDefault(isDefault);
}

bool IsDefaultButton(WinHandle dialog, uint16_t controlId) {
    const WindowObject* control = ControlOf(dialog, controlId);
    return control && control->defaultButton;
}

void SetTextLimit(WinHandle dialog, uint16_t controlId, uint16_t maxChars) {
    WindowObject* control = ControlOf(dialog, controlId);
    auto* edit = control ? qobject_cast<QLineEdit*>(control->widget.data()) : nullptr;
    // 0 lifts the limit back to 32767, the default of QLineEdit. Qt cuts a text that is already
    // longer than the new limit. Text areas are not affected.
    if (edit) edit->setMaxLength(maxChars ? maxChars : 32767);
}

void SetControlFocus(WinHandle dialog, uint16_t controlId) {
    WindowObject* control = ControlOf(dialog, controlId);
    // This also works before the dialog is shown, as in MSG_INITDIALOG: Qt remembers the widget
    // and gives it the focus once the window is active. A disabled control does not take it.
    if (control) control->widget->setFocus(Qt::OtherFocusReason);
}

bool ClickControl(WinHandle dialog, uint16_t controlId) {
    WindowObject* control = ControlOf(dialog, controlId);
    auto* button = control ? qobject_cast<QAbstractButton*>(control->widget.data()) : nullptr;
    if (!button || !button->isEnabled()) return false;
    // The connected handlers run inside click() and may dismiss the dialog, so the button is not
    // touched afterwards. True means that the click was delivered, not that it changed anything.
    button->click();
    return true;
}
