// Message boxes: a text with an icon and German buttons ("Ja", "Nein",
// "OK", "Hilfe"). Help shows the panel of the box's help id through the help
// hook and leaves the box open. Tests answer boxes through the answer hook.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/window/winprivate.h"

namespace {

HelpRequestHook g_helpHook = nullptr;
MessageBoxAnswerHook g_answerHook = nullptr;

// The answer travels as the dialog's result code: done(n) ends exec() with n. Escape, the close
// button and reject() all ask hasNo_, so none of them ends a question, while an OK box ends with
// Ok.
class MessageBoxWidget : public QDialog {
public:
    MessageBoxWidget(QWidget* parent, uint16_t helpId, bool hasNo)
        : QDialog(parent), helpId_(helpId), hasNo_(hasNo) {}

    // Id 0 means the box has no help. F1 comes here too, so it works without a Help button.
    void RequestHelp() const {
        if (helpId_ && g_helpHook) g_helpHook(helpId_);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Enter on the number pad carries KeypadModifier, so that one is masked out; with Shift,
        // Ctrl or Alt a key keeps QDialog's handling.
        if (event->modifiers() & ~Qt::KeypadModifier) {
            QDialog::keyPressEvent(event);
            return;
        }
        switch (event->key()) {
            case Qt::Key_F1:
                RequestHelp();
                return;
            case Qt::Key_Escape:
                // A box that asks a question needs its answer; an OK box closes as with OK.
                if (!hasNo_) done(MessageBoxButton::Ok);
                return;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // Return presses the button with the focus, which need not be the default one.
                // With the focus on the text label the cast gives null and the key does nothing.
                if (auto* button = qobject_cast<QPushButton*>(focusWidget())) button->click();
                return;
            default:
                QDialog::keyPressEvent(event);
        }
    }
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        if (!hasNo_) done(MessageBoxButton::Ok);
    }
    // QDialog's own reject() would end exec() with 0, which ShowMessageBox reads as no answer.
    void reject() override {
        if (!hasNo_) done(MessageBoxButton::Ok);
    }

private:
    uint16_t helpId_;
    bool hasNo_;
};

// Screen readers announce a message box as an alert: its title is the name,
// its text the description.
const char* const kAlertProperty = "corvidAlert";
QAccessibleInterface* AlertFactory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    // Qt offers other objects here too; null passes them on to the next factory.
    if (!widget || !widget->property(kAlertProperty).toBool()) return nullptr;
    return new QAccessibleWidget(widget, QAccessible::AlertMessage);
}

// The first matching bit wins, so error goes before warning and warning before information.
// SP_CustomBase stands for no icon.
QStyle::StandardPixmap IconOf(uint32_t style) {
    if (style & MessageBoxStyle::IconError) return QStyle::SP_MessageBoxCritical;
    if (style & MessageBoxStyle::IconWarning) return QStyle::SP_MessageBoxWarning;
    if (style & MessageBoxStyle::IconInformation) return QStyle::SP_MessageBoxInformation;
    return QStyle::SP_CustomBase;
}

}  // namespace

uint32_t ShowMessageBox(WinHandle owner, const std::string& text, const std::string& title, uint16_t helpId,
                        uint32_t style) {
    if (g_answerHook) return g_answerHook(MessageBoxRecord{text, title, helpId, style});
    if (!QApplication::instance()) return MessageBoxButton::Ok;

    const bool yesNo = style & MessageBoxStyle::YesNoHelp;
    const bool help = style & (MessageBoxStyle::YesNoHelp | MessageBoxStyle::OkHelp);
    // The liveness check must come before owner is dereferenced; without a usable owner the box
    // has no parent.
    QWidget* ownerWindow = IsLiveWindow(owner) && owner->widget ? owner->widget->window() : nullptr;
    static const bool alertFactory = (QAccessible::installFactory(AlertFactory), true);
    (void)alertFactory;
    MessageBoxWidget box(ownerWindow, helpId, yesNo);
    // Set before Qt first asks for the box's accessible interface, because Qt keeps the one it
    // gets then.
    box.setProperty(kAlertProperty, true);
    box.setWindowTitle(ToQt(title));
    box.setAccessibleDescription(ToQt(text));
    // CustomizeWindowHint drops the default title bar buttons, so a question shows a title but no
    // close button.
    if (yesNo) box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* layout = new QVBoxLayout(&box);
    auto* body = new QHBoxLayout;
    const QStyle::StandardPixmap icon = IconOf(style);
    if (icon != QStyle::SP_CustomBase) {
        auto* iconLabel = new QLabel(&box);
        const int size = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
        iconLabel->setPixmap(box.style()->standardIcon(icon, nullptr, &box).pixmap(size, size));
        iconLabel->setAlignment(Qt::AlignTop);
        body->addWidget(iconLabel);
    }
    auto* textLabel = new QLabel(&box);
    // Without this QLabel would guess the format, and a text containing tags could be shown as
    // rich text.
    textLabel->setTextFormat(Qt::PlainText);
    textLabel->setText(ToQt(text));
    textLabel->setWordWrap(true);
    textLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    textLabel->setMinimumWidth(320);
    body->addWidget(textLabel, 1);
    layout->addLayout(body);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* first = nullptr;
    auto addButton = [&](const char* label, int result) {
        auto* button = new QPushButton(QString::fromUtf8(label), &box);
        // Otherwise a button becomes the default as soon as it gets the focus; here the default
        // stays with the first button.
        button->setAutoDefault(false);
        buttons->addWidget(button);
        // Result 0 marks Help, which leaves the box open; answers must be nonzero, since exec()
        // also returns 0 for a box without an answer.
        if (result) {
            QObject::connect(button, &QPushButton::clicked, &box, [&box, result] { box.done(result); });
        } else {
            QObject::connect(button, &QPushButton::clicked, &box, [&box] { box.RequestHelp(); });
        }
        if (!first) first = button;
    };
    if (yesNo) {
        addButton("Ja", MessageBoxButton::Yes);
        addButton("Nein", MessageBoxButton::No);
    } else {
        addButton("OK", MessageBoxButton::Ok);
    }
    if (help) addButton("Hilfe", 0);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    first->setDefault(true);
    first->setFocus(Qt::OtherFocusReason);

    // A box left without an answer (the program is ending) counts as the cautious answer.
    const int result = box.exec();
    if (result) return static_cast<uint32_t>(result);
    return yesNo ? MessageBoxButton::No : MessageBoxButton::Ok;
}

void SetMessageBoxHelpHook(HelpRequestHook hook) { g_helpHook = hook; }

// While a hook is set no dialog is built and its answer is returned unchanged; null brings real
// boxes back.
void SetMessageBoxAnswerHook(MessageBoxAnswerHook hook) { g_answerHook = hook; }
