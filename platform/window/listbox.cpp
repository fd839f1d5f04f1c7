// The owner-drawn list: a list whose rows the dialog procedure draws on
// MSG_DRAWITEM. Every row also keeps its text as the item's display text, so
// that screen readers reach it and the list can draw it when the procedure
// does not. The selection highlight is the list's own, laid over the row.
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>

#include "platform/window/winprivate.h"

// Lets the dialog's procedure paint the rows of a list and gives the program calls to fill, query
// and select in it by dialog and list id. For a row to be painted, the delegate sends MSG_DRAWITEM
// with the row's rectangle, counted up from the list's bottom edge, and a pointer to a
// DrawContext. The procedure hands that pointer back to the drawing functions, which turn the
// rectangle into viewport coordinates. The context lives on the stack of the paint call, so the
// pointer must not be kept after the message returns. Selection, Enter and double clicks go to the
// dialog as control notifications.
struct DrawContext {
    QPainter* painter;
    QPalette palette;
    QPoint viewportOffset;  // of the viewport inside the list
    int listHeight;
};

namespace {

// The program's handle for a row is kept under this role; roles from Qt::UserRole up are free for
// applications, so it cannot clash with the display text.
constexpr int kHandleRole = Qt::UserRole + 1;

// Undoes the conversion made in paint(). With a list 100 high, a viewport offset of (1, 1) and a
// rectangle at y 79 with height 20, the top is 100 - 99 = 1, less the offset 0: the first row of
// the viewport.
QRect ToViewport(const DrawContext* context, const WinRect& rect) {
    const int top = context->listHeight - (rect.y + rect.height);
    return QRect(rect.x, top, rect.width, rect.height).translated(-context->viewportOffset);
}

class OwnerDrawDelegate : public QStyledItemDelegate {
public:
    OwnerDrawDelegate(WindowObject* dialog, uint16_t listId, QObject* parent)
        : QStyledItemDelegate(parent), dialog_(dialog), listId_(listId) {}
    // Zero or less leaves the height to Qt's own measure of the item.
    int itemHeight = 0;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The offset and height needed for the conversion come from the view; without one the item
        // is drawn the standard way.
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        if (!view) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        DrawContext context{painter, option.palette, view->viewport()->pos(), view->height()};
        const QRect row = option.rect.translated(context.viewportOffset);
        DrawItemRequest request;
        request.listId = listId_;
        request.index = index.row();
        request.handle = static_cast<intptr_t>(index.data(kHandleRole).toLongLong());
        request.rect =
            WinRect{row.x(), context.listHeight - (row.y() + row.height()), row.width(), row.height()};
        request.selected = option.state & QStyle::State_Selected;
        request.context = &context;

        // Pen, clip and other state the procedure leaves on the painter must not reach the
        // highlight below or the next rows.
        painter->save();
        painter->setClipRect(option.rect);
        const MsgResult drawn = SendMsg(dialog_, MSG_DRAWITEM, listId_, reinterpret_cast<MsgParam>(&request));
        painter->restore();
        // A zero reply means the procedure drew nothing. The standard drawing brings its own
        // highlight and focus mark, so the steps below are skipped.
        if (!drawn) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // Multiplying keeps the drawn row readable: a white background takes the highlight colour,
        // while black text stays black.
        if (request.selected) {
            painter->save();
            painter->setCompositionMode(QPainter::CompositionMode_Multiply);
            painter->fillRect(option.rect, option.palette.brush(QPalette::Highlight));
            painter->restore();
        }
        // initFrom() fills in the rectangle and state of the whole list, so the row's values are
        // set after it. Some styles draw the frame only when State_KeyboardFocusChange is set.
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.initFrom(option.widget);
            focus.rect = option.rect;
            focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
            focus.backgroundColor = option.palette.color(QPalette::Base);
            option.widget->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, option.widget);
        }
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (itemHeight > 0) size.setHeight(itemHeight);
        return size;
    }

private:
    WindowObject* dialog_;
    uint16_t listId_;
};

class OwnerDrawnList : public QListWidget {
public:
    // setItemDelegate() does not take ownership; the delegate is freed with the list because the
    // list is its parent.
    OwnerDrawnList(QWidget* parent, WindowObject* dialog, uint16_t listId)
        : QListWidget(parent), delegate(new OwnerDrawDelegate(dialog, listId, this)) {
        setItemDelegate(delegate);
        setSelectionMode(QAbstractItemView::SingleSelection);
        // The view may measure one row and use its size for all, which fits a single itemHeight
        // for the whole list.
        setUniformItemSizes(true);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    OwnerDrawDelegate* delegate;
    // The control's handle object is made after the widget; it is looked up once.
    WindowObject* Handle() {
        // A failed lookup is not remembered, so a call made before the handle object exists is
        // simply tried again next time.
        if (!handle_) handle_ = HandleOfWidget(this);
        return handle_;
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // The row sent is the current one, or -1 when the list has no current item.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            // The notification comes first; the key then goes on to the dialog's default button.
            SendControlNotification(Handle(), NOTIFY_LIST_ENTER, static_cast<MsgParam>(currentRow()));
            event->ignore();
            return;
        }
        QListWidget::keyPressEvent(event);
    }

private:
    WindowObject* handle_ = nullptr;
};

// Null when the control is missing, is of another kind or has a widget of another class; callers
// test for it.
OwnerDrawnList* ListOf(WinHandle dialog, uint16_t listId) {
    WindowObject* control = ControlOf(dialog, listId);
    if (!control || control->controlKind != CTL_LIST) return nullptr;
    return dynamic_cast<OwnerDrawnList*>(control->widget.data());
}

}  // namespace

QWidget* CreateOwnerDrawnList(WindowObject* dialog, uint16_t listId, QWidget* parent, int rowsShown) {
    auto* list = new OwnerDrawnList(parent, dialog, listId);
    // Eight rows with a line spacing of 16 and a frame width of 1 give 8 * 20 + 2 = 162 pixels. A
    // later ListSetItemHeight() does not change this minimum.
    const int rowHeight = list->fontMetrics().lineSpacing() + 4;
    list->setMinimumHeight(rowsShown * rowHeight + 2 * list->frameWidth());
    list->setMinimumWidth(50 * list->fontMetrics().averageCharWidth());
    // Runs for changes by the user and by ListSelect() alike; an emptied selection is reported as
    // -1.
    QObject::connect(list, &QListWidget::itemSelectionChanged, list, [list] {
        const QList<QListWidgetItem*> selected = list->selectedItems();
        const int index = selected.isEmpty() ? -1 : list->row(selected.front());
        SendControlNotification(list->Handle(), NOTIFY_LIST_SELECT, static_cast<MsgParam>(index));
    });
    QObject::connect(list, &QListWidget::itemDoubleClicked, list, [list](QListWidgetItem* item) {
        SendControlNotification(list->Handle(), NOTIFY_LIST_ENTER, static_cast<MsgParam>(list->row(item)));
    });
    return list;
}

void ListClear(WinHandle dialog, uint16_t listId) {
    if (OwnerDrawnList* list = ListOf(dialog, listId)) list->clear();
}

void ListInsert(WinHandle dialog, uint16_t listId, int32_t position, const std::string& text,
                intptr_t handle) {
    OwnerDrawnList* list = ListOf(dialog, listId);
    if (!list) return;
    auto* item = new QListWidgetItem(ToQt(text));
    item->setData(kHandleRole, static_cast<qlonglong>(handle));
    // With three rows, positions 0 to 2 insert before that row; 3, larger and negative values
    // append.
    if (position < 0 || position >= list->count()) {
        list->addItem(item);
    } else {
        list->insertItem(position, item);
    }
}

int32_t ListCount(WinHandle dialog, uint16_t listId) {
    const OwnerDrawnList* list = ListOf(dialog, listId);
    return list ? list->count() : 0;
}

void ListSelect(WinHandle dialog, uint16_t listId, int32_t index) {
    OwnerDrawnList* list = ListOf(dialog, listId);
    if (!list) return;
    // An index outside the list means no selection. The dialog hears of it through
    // itemSelectionChanged, and only if a row was selected before.
    if (index < 0 || index >= list->count()) {
        list->clearSelection();
        return;
    }
    QListWidgetItem* item = list->item(index);
    if (item->isSelected()) {
        // Nothing changes, but the program asked for the selection: tell the dialog.
        SendControlNotification(list->Handle(), NOTIFY_LIST_SELECT, static_cast<MsgParam>(index));
        return;
    }
    // The signal connected in CreateOwnerDrawnList() sends the notification here, so sending one
    // by hand as above would report the change twice.
    list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    list->scrollToItem(item);
}

int32_t ListSelection(WinHandle dialog, uint16_t listId) {
    const OwnerDrawnList* list = ListOf(dialog, listId);
    if (!list) return -1;
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.front());
}

// Returns 0 for a missing row, which cannot be told from a row inserted with handle 0.
intptr_t ListItemHandle(WinHandle dialog, uint16_t listId, int32_t index) {
    const OwnerDrawnList* list = ListOf(dialog, listId);
    const QListWidgetItem* item = list ? list->item(index) : nullptr;
    return item ? static_cast<intptr_t>(item->data(kHandleRole).toLongLong()) : 0;
}

std::string ListItemText(WinHandle dialog, uint16_t listId, int32_t index) {
    const OwnerDrawnList* list = ListOf(dialog, listId);
    const QListWidgetItem* item = list ? list->item(index) : nullptr;
    return item ? FromQt(item->text()) : std::string();
}

void ListSetItemHeight(WinHandle dialog, uint16_t listId, int32_t height) {
    OwnerDrawnList* list = ListOf(dialog, listId);
    if (!list) return;
    list->delegate->itemHeight = height;
    // The view keeps the row positions it has worked out; only a new layout makes it ask
    // sizeHint() again.
    list->doItemsLayout();
}

void FillItemBackground(DrawContext* context, const WinRect& rect) {
    if (!context) return;
    context->painter->fillRect(ToViewport(context, rect), context->palette.brush(QPalette::Base));
}

void DrawItemText(DrawContext* context, const WinRect& rect, const std::string& text) {
    if (!context) return;
    QRect target = ToViewport(context, rect);
    target.setLeft(std::max(target.left(), 2));  // never on the list's frame
    QPainter* painter = context->painter;
    painter->save();
    // Intersecting keeps the clip that paint() set to the row, so a rectangle larger than the row
    // cannot spill text over its neighbours.
    painter->setClipRect(target, Qt::IntersectClip);
    painter->setPen(context->palette.color(QPalette::Text));
    painter->drawText(target, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, ToQt(text));
    painter->restore();
}

void ListSetItemDescription(WinHandle dialog, uint16_t listId, int32_t index, const std::string& description) {
    OwnerDrawnList* list = ListOf(dialog, listId);
    QListWidgetItem* item = list ? list->item(index) : nullptr;
    if (!item) return;
    const QString text = ToQt(description);
    item->setData(Qt::AccessibleDescriptionRole, text);
    // The accessible text stands in for the display text, so it has to repeat it: "Smith" with the
    // description "open" is read as "Smith, open". An empty description brings back the plain
    // text.
    item->setData(Qt::AccessibleTextRole, text.isEmpty() ? item->text() : item->text() + QStringLiteral(", ") + text);
}
