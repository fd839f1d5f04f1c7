// Ctrl+C where the user copies a whole thing rather than a selected text: the
// selected row of a record view (cells tab-separated, as shown) and the fields
// of a dialog (one line each, named by their labels).
#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "platform/window/winprivate.h"

namespace {

// Any other widget gives an empty text, as does an empty field.
QString FieldText(const QWidget* widget) {
    if (const auto* line = qobject_cast<const QLineEdit*>(widget)) return line->text();
    if (const auto* area = qobject_cast<const QPlainTextEdit*>(widget)) return area->toPlainText();
    return {};
}

bool HasSelectedText(const QWidget* widget) {
    if (const auto* line = qobject_cast<const QLineEdit*>(widget)) return line->hasSelectedText();
    if (const auto* area = qobject_cast<const QPlainTextEdit*>(widget)) return area->textCursor().hasSelection();
    return false;
}

// A text field without a selection leaves Ctrl+C to its dialog.
class FieldCopyKey : public QObject {
protected:
    // Runs before the field sees the key. Returning false lets the field handle it, so selected
    // text is copied in the usual way; returning true keeps the key from the field, which would
    // otherwise act on it as well.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy))
            return false;
        auto* field = qobject_cast<QWidget*>(watched);
        if (!field || HasSelectedText(field)) return false;
        WindowObject* control = HandleOfWidget(field);
        if (!control || !control->parent) return false;
        CopyDialogFields(control->parent);
        return true;
    }
};

}  // namespace

// Fields come in template order, named by the accessible names that AttachLabels sets. A field
// named "Ort" with the value "Ulm" gives "Ort: Ulm"; a value of several lines starts on the line
// below "Ort:"; a field without a name gives its value alone.
QString DialogFieldsText(const WindowObject* dialog) {
    QStringList lines;
    if (!dialog || !dialog->dialog) return {};
    for (const WinHandle control : dialog->dialog->controls) {
        const ControlKind kind = control->controlKind;
        // Lists, labels and buttons are left out.
        if ((kind != CTL_ENTRY && kind != CTL_TEXTFIELD && kind != CTL_MULTILINE) || !control->widget) continue;
        const QString name = control->widget->accessibleName();
        const QString value = FieldText(control->widget);
        if (name.isEmpty()) {
            lines << value;
        } else if (value.contains(QLatin1Char('\n'))) {
            lines << name + QLatin1Char(':') << value;
        } else {
            lines << name + QStringLiteral(": ") + value;
        }
    }
    // A dialog without fields gives an empty text, which CopyDialogFields does not put on the
    // clipboard, so the old contents stay. One empty, unnamed field still gives a line break.
    return lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void CopyDialogFields(const WindowObject* dialog) {
    const QString text = DialogFieldsText(dialog);
    if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

void LeaveCopyToDialog(QWidget* field) {
    // One filter serves all fields, as it holds no state. It is made on first use and lives until
    // the program ends, so no field can outlive it.
    static FieldCopyKey* filter = new FieldCopyKey;
    field->installEventFilter(filter);
}

QString ModelRowText(const QAbstractItemModel* model, int row) {
    QStringList cells;
    // A row out of range gives no text at all, not even the line end; a valid row with cells A and
    // B gives "A\tB\n".
    if (!model || row < 0 || row >= model->rowCount()) return {};
    for (int column = 0; column < model->columnCount(); ++column)
        cells << model->index(row, column).data(Qt::DisplayRole).toString();
    return cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
}
