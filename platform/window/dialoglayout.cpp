// Builds the controls of a dialog template and lays them out in rows:
// controls with the same row number stand side by side (a label and its
// field share a grid column with the labels of the other rows), a row of
// buttons is one line of its own, and a group box frames the controls that
// follow it, laid out the same way inside the box.
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include "platform/window/winprivate.h"

namespace {

// Radio buttons and check boxes keep their state when clicked: the click is
// reported, and the dialog procedure sets the state.
template <typename Base>
class ProgramCheckedButton : public Base {
public:
    using Base::Base;
    // Null until ConnectControl sets it, which is after the widget has been constructed; hence the
    // test in the double-click handler.
    WindowObject* handle = nullptr;

protected:
    // Qt calls this during a click to toggle the button. Doing nothing keeps the state, while
    // clicked is still emitted; SetControlChecked is what changes it.
    void nextCheckState() override {}
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        // The base class treats the second press as an ordinary press, so its release is reported
        // as a click too. A double click on a radio button thus sends NOTIFY_CLICKED,
        // NOTIFY_DBLCLICKED and NOTIFY_CLICKED again.
        Base::mouseDoubleClickEvent(event);
        if (handle && handle->controlKind == CTL_RADIO) SendControlNotification(handle, NOTIFY_DBLCLICKED, 0);
    }
};
using ProgramRadio = ProgramCheckedButton<QRadioButton>;
using ProgramCheckBox = ProgramCheckedButton<QCheckBox>;

// Both kinds are created as QPushButton, and the static casts in CreateControl, ConnectControl and
// SetDefaultButton depend on that. A further kind added here needs the same widget.
bool IsButton(ControlKind kind) { return kind == CTL_PUSHBUTTON || kind == CTL_HELPBUTTON; }
bool GrowsVertically(ControlKind kind) { return kind == CTL_MULTILINE || kind == CTL_LIST; }

int AverageCharWidth(const QFont& font) { return QFontMetrics(font).averageCharWidth(); }

// The template's limit counts visible lines here, not characters as it does for an entry; 0 takes
// defaultLines.
QPlainTextEdit* CreateTextArea(const ControlTemplate& control, QWidget* parent, int defaultLines) {
    auto* edit = new QPlainTextEdit(parent);
    const uint32_t style = control.style;
    if (style & CS_MONOSPACE) edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    edit->setLineWrapMode(style & CS_WRAP ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    edit->setVerticalScrollBarPolicy(style & CS_VSCROLL ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    if (!(style & CS_WRAP)) edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    if (control.kind == CTL_TEXTFIELD || (style & CS_READONLY)) {
        edit->setReadOnly(true);
        // Read-only texts stay reachable from the keyboard (and so for screen readers).
        edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }
    // Tab moves on to the next control instead of being typed into the text, so the keyboard can
    // leave the area.
    edit->setTabChangesFocus(true);
    const int lines = control.limit ? control.limit : defaultLines;
    // Measured only now, since CS_MONOSPACE may have changed the font above.
    const QFontMetrics metrics(edit->font());
    const int frame = 2 * edit->frameWidth();
    const int margins = static_cast<int>(2 * edit->document()->documentMargin());
    // With 4 lines of 15 pixels, a frame of 1 and a document margin of 4 on each side, this is 4 *
    // 15 + 2 + 8 = 70 pixels.
    edit->setMinimumHeight(lines * metrics.lineSpacing() + frame + margins);
    // Equal minimum and maximum fix the height of a text field; a CTL_MULTILINE has only the
    // minimum and can grow with its row.
    if (control.kind == CTL_TEXTFIELD) edit->setMaximumHeight(edit->minimumHeight());
    const int columns = style & CS_MONOSPACE ? 76 : 50;
    edit->setMinimumWidth(columns * AverageCharWidth(edit->font()) + frame + margins);
    return edit;
}

// Makes only the widget. CreateControl adds the handle and connects the signals afterwards, so the
// initial texts set here notify nobody. A kind without a case gets an empty widget, so each
// template entry still has one to lay out.
QWidget* CreateControlWidget(WindowObject* dialog, const ControlTemplate& control,
                             const DialogTemplate& dialogTemplate, QWidget* parent) {
    const QString text = FromTemplateText(control.text);
    switch (control.kind) {
        case CTL_STATIC: {
            auto* label = new QLabel(parent);
            // Without this Qt would guess the format, and a text that looks like markup would be
            // rendered instead of shown as written.
            label->setTextFormat(Qt::PlainText);
            label->setText(text);
            if (control.style & CS_CENTER) label->setAlignment(Qt::AlignCenter);
            if (control.style & CS_WRAP) label->setWordWrap(true);
            if (control.style & CS_MONOSPACE)
                label->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
            return label;
        }
        case CTL_GROUPBOX:
            return new QGroupBox(text, parent);
        case CTL_RADIO:
            return new ProgramRadio(MnemonicToQt(text), parent);
        case CTL_CHECKBOX:
            return new ProgramCheckBox(MnemonicToQt(text), parent);
        case CTL_PUSHBUTTON:
        case CTL_HELPBUTTON: {
            auto* button = new QPushButton(MnemonicToQt(text), parent);
            // In a dialog Qt makes push buttons auto-default, so the default would follow the
            // focus. Here the defaultButton flag decides, and PressEnter deals with a focused
            // button itself.
            button->setAutoDefault(false);
            return button;
        }
        case CTL_ENTRY: {
            auto* edit = new QLineEdit(text, parent);
            // An initial text longer than the limit is cut to it.
            if (control.limit) edit->setMaxLength(control.limit);
            if (control.style & CS_READONLY) edit->setReadOnly(true);
            // The width follows the limit within bounds: a limit of 3 counts as 8 characters, 100
            // as 40, and no limit as 30. Two more are added, so those fields are 10, 42 and 32
            // average characters wide.
            const int chars = std::clamp<int>(control.limit ? control.limit : 30, 8, 40);
            edit->setMinimumWidth((chars + 2) * AverageCharWidth(edit->font()));
            return edit;
        }
        case CTL_TEXTFIELD: {
            // A text field is one of two widget classes, depending on CS_WRAP. Code that handles
            // CTL_TEXTFIELD has to try both, as ControlText and FieldText do, and must not cast by
            // kind.
            if (control.style & CS_WRAP) {
                QPlainTextEdit* area = CreateTextArea(control, parent, 2);
                area->setPlainText(text);
                return area;
            }
            auto* edit = new QLineEdit(text, parent);
            edit->setReadOnly(true);
            edit->setMinimumWidth(40 * AverageCharWidth(edit->font()));
            return edit;
        }
        case CTL_MULTILINE: {
            QPlainTextEdit* area = CreateTextArea(control, parent, 4);
            area->setPlainText(text);
            return area;
        }
        case CTL_LIST:
            return CreateOwnerDrawnList(dialog, control.id, parent, control.limit ? control.limit : 6);
        case CTL_ICON: {
            auto* label = new QLabel(parent);
            // Without an icon the label stays empty but still takes its place in the row.
            if (dialogTemplate.iconXpm) label->setPixmap(QPixmap(dialogTemplate.iconXpm));
            label->setAlignment(Qt::AlignCenter);
            return label;
        }
    }
    return new QWidget(parent);
}

// Needs the handle's parent, kind and id, so CreateControl fills them in first. Each connection
// has the control as its context object, so Qt drops it when the handle is destroyed and no lambda
// runs with a stale pointer.
void ConnectControl(WindowObject* control) {
    QWidget* widget = control->widget;
    WindowObject* dialog = control->parent;
    const uint16_t id = control->id;
    switch (control->controlKind) {
        case CTL_RADIO:
        case CTL_CHECKBOX: {
            auto* button = static_cast<QAbstractButton*>(widget);
            // The two button classes are separate instantiations whose only common bases know
            // nothing of `handle`, so both are tried and one matches. It has to be dynamic_cast:
            // the template has no Q_OBJECT, which qobject_cast needs.
            if (auto* radio = dynamic_cast<ProgramRadio*>(button)) radio->handle = control;
            if (auto* check = dynamic_cast<ProgramCheckBox*>(button)) check->handle = control;
            QObject::connect(button, &QAbstractButton::clicked, control,
                             [control] { SendControlNotification(control, NOTIFY_CLICKED, 0); });
            break;
        }
        case CTL_PUSHBUTTON:
            QObject::connect(static_cast<QPushButton*>(widget), &QPushButton::clicked, control,
                             [dialog, id] { SendMsg(dialog, MSG_COMMAND, id, CommandSource::PushButton); });
            break;
        case CTL_HELPBUTTON:
            // A help button sends MSG_HELP with its own id and no MSG_COMMAND, so it cannot be
            // mistaken for a choice that ends the dialog.
            QObject::connect(static_cast<QPushButton*>(widget), &QPushButton::clicked, control,
                             [dialog, id] { SendMsg(dialog, MSG_HELP, id); });
            break;
        case CTL_ENTRY:
            QObject::connect(static_cast<QLineEdit*>(widget), &QLineEdit::textChanged, control,
                             [control] { SendControlNotification(control, NOTIFY_ENTRY_CHANGED, 0); });
            break;
        default:
            break;
    }
}

// One laid-out item: a control's widget, or a group box with its framed controls inside.
struct Item {
    QWidget* widget;
    ControlKind kind;
    uint16_t row;
};

// Walks the template once, creating a widget and a handle for each entry, and arranges a level
// only when all its controls exist. Widgets are therefore created in template order, which Qt
// takes as the tab order, whatever the row numbers say. The template is held by reference and must
// outlive the builder.
class Builder {
public:
    Builder(WindowObject* dialog, const DialogTemplate& dialogTemplate)
        : dialog_(dialog), template_(dialogTemplate) {}

    // Creates the controls [begin, end) inside `host` and lays them out in `grid`.
    void Build(QWidget* host, QGridLayout* grid, uint16_t begin, uint16_t end) {
        std::vector<Item> items;
        for (uint16_t i = begin; i < end; ++i) {
            const ControlTemplate& control = template_.controls[i];
            QWidget* widget = CreateControl(control, host);
            if (control.kind == CTL_GROUPBOX) {
                // The box at i = 2 with frames = 3 and end = 10 gives min(10, 6) = 6: entries 3, 4
                // and 5 go into the box, i is set to 5, and the loop goes on with 6. A frame count
                // that runs past the end is clipped to it.
                const uint16_t framedEnd = static_cast<uint16_t>(std::min<int>(end, i + 1 + control.frames));
                auto* inner = new QGridLayout(widget);
                // The recursion lays out the framed controls in the box's own grid, so their row
                // numbers count only within the box. To the outer level the box is a single item.
                Build(widget, inner, static_cast<uint16_t>(i + 1), framedEnd);
                i = static_cast<uint16_t>(framedEnd - 1);
            }
            items.push_back({widget, control.kind, control.row});
        }
        LayOut(grid, items);
    }

private:
    QWidget* CreateControl(const ControlTemplate& control, QWidget* host) {
        QWidget* widget = CreateControlWidget(dialog_, control, template_, host);
        auto* handle = new WindowObject(WindowKind::Control, widget, nullptr, control.id);
        handle->parent = dialog_;
        handle->controlKind = control.kind;
        handle->controlStyle = control.style;
        // Taken from the template text, where '~' marks the mnemonic; the widget's text may
        // already be in Qt's form.
        handle->hasMnemonic =
            control.text && std::string_view(control.text).find('~') != std::string_view::npos;
        if (IsButton(control.kind) && (control.style & CS_DEFAULT)) {
            bool first = true;
            // The first button with CS_DEFAULT wins across the whole dialog, group boxes included,
            // because all handles share one list. Later ones are created as ordinary buttons.
            for (WinHandle other : dialog_->dialog->controls) first = first && !other->defaultButton;
            if (first) {
                handle->defaultButton = true;
                static_cast<QPushButton*>(widget)->setDefault(true);
            }
        }
        // The list keeps template order, a group box before the controls it frames. AttachLabels
        // relies on this to find the labels in front of a field.
        dialog_->dialog->controls.push_back(handle);
        ConnectControl(handle);
        return widget;
    }

    static void LayOut(QGridLayout* grid, std::vector<Item>& items) {
        // The sort must be stable: controls of the same row keep their template order, which is
        // their order from left to right.
        std::stable_sort(items.begin(), items.end(),
                         [](const Item& a, const Item& b) { return a.row < b.row; });
        std::vector<std::vector<Item>> rows;
        for (const Item& item : items) {
            // Rows are numbered afresh, so gaps do no harm: controls with the row numbers 1, 1 and
            // 5 end up in grid rows 0, 0 and 1.
            if (rows.empty() || rows.back().front().row != item.row) rows.emplace_back();
            rows.back().push_back(item);
        }
        auto onlyButtons = [](const std::vector<Item>& row) {
            return std::all_of(row.begin(), row.end(), [](const Item& item) { return IsButton(item.kind); });
        };
        // The widest row that is not all buttons sets the column count. With a label and field, a
        // list, and four buttons the grid has 2 columns; the buttons share one line across both
        // and do not force the fields apart.
        int columns = 1;
        for (const auto& row : rows) {
            if (!onlyButtons(row)) columns = std::max(columns, static_cast<int>(row.size()));
        }
        int gridRow = 0;
        for (const auto& row : rows) {
            if (onlyButtons(row)) {
                auto* line = new QHBoxLayout;
                // A single button gets a stretch on both sides and is centred; several buttons
                // start at the left.
                if (row.size() == 1) line->addStretch(1);
                for (const Item& item : row) line->addWidget(item.widget);
                line->addStretch(1);
                grid->addLayout(line, gridRow, 0, 1, columns);
            } else {
                for (size_t i = 0; i < row.size(); ++i) {
                    // The last control of a row takes the columns that are left: in a grid of 3,
                    // the second of two controls spans 3 - 1 = 2, and a list alone in its row
                    // spans all 3.
                    const int span = i + 1 == row.size() ? columns - static_cast<int>(i) : 1;
                    grid->addWidget(row[i].widget, gridRow, static_cast<int>(i), 1, span);
                }
            }
            const bool grows = std::any_of(row.begin(), row.end(),
                                           [](const Item& item) { return GrowsVertically(item.kind); });
            // Spare height goes to rows with a list or a multi-line field. A group box does not
            // count as growing, whatever it frames.
            grid->setRowStretch(gridRow, grows ? 1 : 0);
            ++gridRow;
        }
        // Spare width goes to the last column, so labels stay narrow and the fields beside them
        // widen.
        grid->setColumnStretch(columns - 1, 1);
    }

    WindowObject* dialog_;
    const DialogTemplate& template_;
};

bool IsField(ControlKind kind) {
    return kind == CTL_ENTRY || kind == CTL_TEXTFIELD || kind == CTL_MULTILINE || kind == CTL_LIST;
}

// A label whose text names a mnemonic gives the focus to the control after it.
// A field is named (for screen readers) by the labels right before it in the
// template: "Benutzer-ID" names the field beside it, "Server-Name" and
// "Kommentar" the list under them.
void AttachLabels(WindowObject* dialog) {
    auto& controls = dialog->dialog->controls;
    // Stops before the last control, so controls[i + 1] exists for every label handled.
    for (size_t i = 0; i + 1 < controls.size(); ++i) {
        WindowObject* control = controls[i];
        if (control->controlKind != CTL_STATIC || !control->hasMnemonic) continue;
        auto* label = static_cast<QLabel*>(control->widget.data());
        label->setTextFormat(Qt::PlainText);
        label->setText(MnemonicToQt(label->text()));
        // Qt acts on the mark in a label's text only when the label has a buddy to pass the focus
        // to.
        label->setBuddy(controls[i + 1]->widget);
    }
    for (size_t i = 1; i < controls.size(); ++i) {
        WindowObject* field = controls[i];
        if (!IsField(field->controlKind) || !field->widget) continue;
        if (field->controlKind != CTL_LIST) LeaveCopyToDialog(field->widget);
        QStringList names;
        // Goes back from the field to the first control that is not a label: for i = 3 it looks at
        // 2, 1 and 0 at most. An empty label is skipped without ending the run. Prepending
        // restores reading order, so "Server-Name" and "Kommentar" give "Server-Name, Kommentar".
        for (size_t j = i; j-- > 0 && controls[j]->controlKind == CTL_STATIC;) {
            auto* label = qobject_cast<QLabel*>(controls[j]->widget.data());
            if (!label || label->text().isEmpty()) continue;
            // Converting back from Qt's form brings the '~' mark back, and it must not be part of
            // a name that is read out or copied.
            names.prepend(controls[j]->hasMnemonic ? MnemonicFromQt(label->text()).remove(QLatin1Char('~'))
                                                   : label->text());
            // A buddy set by the first loop stays, so the mnemonic still leads where it did.
            if (!label->buddy()) label->setBuddy(field->widget);
        }
        if (!names.isEmpty()) field->widget->setAccessibleName(names.join(QStringLiteral(", ")));
    }
}

}  // namespace

void BuildDialogControls(WindowObject* dialog, const DialogTemplate& dialogTemplate) {
    // Wide enough that a status line rewritten while the dialog shows does not make it jump.
    dialog->widget->setMinimumWidth(40 * AverageCharWidth(dialog->widget->font()));
    auto* grid = new QGridLayout(dialog->widget);
    // The dialog's DialogData must exist by now, since the handles are collected in it.
    // AttachLabels follows because it looks at neighbours in the complete list.
    Builder(dialog, dialogTemplate).Build(dialog->widget, grid, 0, dialogTemplate.controlCount);
    AttachLabels(dialog);
}

// The control's id and the notification code travel together in the first parameter, the data in
// the second. A control without a parent notifies nobody.
void SendControlNotification(WindowObject* control, uint16_t code, MsgParam data) {
    if (!control || !control->parent) return;
    SendMsg(control->parent, MSG_CONTROL, MakeParam(control->id, code), data);
}
