// The record view window: two table views over one model with one selection
// model and one vertical scroll position, side by side in a splitter (the
// split detail view), or one table with every column when there is no split.
// Rows have one fixed height and nothing measures every row, so a view of a
// million records fills, shows and sorts quickly. The two tables share one
// hidden row header: a header keeps a few bytes per row, and both panes
// place their rows by the same positions anyway.
#include "platform/window/recordview.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <algorithm>

#include "platform/window/recordmodel.h"
#include "platform/window/winprivate.h"

namespace {

constexpr int kVisibleFlushDelayMs = 100;  // rows reach a visible view at most this late
constexpr int kSampleRows = 50;            // rows measured for the column widths
constexpr int kMaxColumnWidth = 480;

class RecordViewWidget;
// Holds plain pointers and owns nothing: the constructor adds a view, the destructor takes it out.
// The list is created at the first call.
std::vector<RecordViewWidget*>& LiveViews() {
    static std::vector<RecordViewWidget*> views;
    return views;
}

// Draws the column separators the column descriptors ask for.
class SeparatorDelegate : public QStyledItemDelegate {
public:
    SeparatorDelegate(const RecordStore& store, QObject* parent)
        : QStyledItemDelegate(parent), store_(store) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        const auto column = static_cast<size_t>(index.column());
        // Only the vertical bit draws a line here, so a column left at its default (horizontal)
        // gets none. The bounds check covers an index beyond the store's current columns.
        if (column < store_.Columns().size() && (store_.Columns()[column].separators & SEPARATOR_VERTICAL)) {
            // The painter is shared with the cells painted next, so the changed pen must not
            // outlive this cell.
            painter->save();
            painter->setPen(option.palette.color(QPalette::Mid));
            painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
            painter->restore();
        }
    }

private:
    const RecordStore& store_;
};

class RecordTable : public QTableView {
public:
    // Called with the current index on Enter; may be empty, and the key is then still consumed.
    std::function<void(const QModelIndex&)> entered;

protected:
    // With the row header shared, the pane that follows the other's scroll
    // finds the header already moved and would shift nothing: repaint it.
    void scrollContentsBy(int dx, int dy) override {
        QTableView::scrollContentsBy(dx, dy);
        if (dy != 0) viewport()->update();
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->matches(QKeySequence::Copy)) {  // the whole row, not one cell
            // An empty row text leaves the clipboard as it was.
            const QString row = ModelRowText(model(), currentIndex().row());
            if (!row.isEmpty()) QApplication::clipboard()->setText(row);
            event->accept();
            return;
        }
        // Enter on the numeric keypad carries KeypadModifier and still counts as plain Enter; with
        // Ctrl, Shift or Alt the key goes on to the base class.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            !(event->modifiers() & ~Qt::KeypadModifier)) {
            if (entered) entered(currentIndex());
            event->accept();
            return;
        }
        QTableView::keyPressEvent(event);
    }
};

// Keeps three places in step: the store's emphasis, the Qt selection shared by both panes, and the
// panes' layout. User actions run from the selection into the store (SelectionChangedByUser,
// CurrentChangedByUser); program changes run from the store through the model's callbacks into
// SyncSelectionFromStore. `syncing_` stops one direction from triggering the other.
class RecordViewWidget : public QWidget {
public:
    explicit RecordViewWidget(QWidget* parent);
    ~RecordViewWidget() override;

    // Declared before `model_`, which is built with a reference to it. As a member it is destroyed
    // before QWidget deletes the child objects, so the destructor has to delete the model itself.
    RecordStore store;
    // Null until CreateRecordView sets it after construction; NotifyEnter sends nothing without
    // it.
    WindowObject* handle = nullptr;

    void ApplySettings(const RecordViewSettings& settings);
    RecordViewSettings CurrentSettings() const;
    void SetRedraw(bool redraw);
    void ScrollTo(const RecordHeader* record);
    void Flush() { model_->Flush(); }
    void SetNames(const QString& name, const QString& detailName) {
        left_->setAccessibleName(name);
        right_->setAccessibleName(detailName);
    }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void SetUpTable(RecordTable* table);
    void ApplyColumnLayout();
    void SizeColumns(bool sampleRows);
    void ApplyBarPosition();
    void SyncSelectionFromStore();
    void SelectionChangedByUser();
    void CurrentChangedByUser(const QModelIndex& current);
    void NotifyEnter(const QModelIndex& index);

    RecordModel* model_;
    QItemSelectionModel* selection_;
    QSplitter* splitter_;
    RecordTable* left_;
    RecordTable* right_;
    RecordViewSettings settings_;
    // True while settings_.splitBarPosition still waits to reach the splitter. CurrentSettings
    // then reports the stored position, not the splitter's sizes.
    bool barPending_ = false;
    // Also set while a user's change is written to the store, so the emphasis callback it causes
    // does not come back to the selection.
    bool syncing_ = false;         // selection changes that come from the store
    bool widthsFromRows_ = false;  // columns sized from a sample of rows since the last reset
};

RecordViewWidget::RecordViewWidget(QWidget* parent)
    : QWidget(parent),
      model_(new RecordModel(store, this)),
      selection_(new QItemSelectionModel(model_, this)),
      splitter_(new QSplitter(Qt::Horizontal, this)),
      left_(new RecordTable),
      right_(new RecordTable) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter_);
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(left_);
    splitter_->addWidget(right_);
    // Extra width goes to the right pane when the window grows; the left one keeps its size.
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    SetUpTable(left_);
    SetUpTable(right_);
    QHeaderView* rows = left_->verticalHeader();
    right_->setVerticalHeader(rows);  // releases the right pane's own header
    // setVerticalHeader has just made the right pane the parent, so ownership must be moved back
    // here. SetUpTable has already configured this header, and those settings now serve both
    // panes.
    rows->setParent(left_);           // the left pane owns it; the right pane goes first
    rows->hide();
    left_->setObjectName(QStringLiteral("leftPane"));
    right_->setObjectName(QStringLiteral("rightPane"));
    setFocusProxy(left_);
    right_->hide();

    // One vertical scroll position for both panes.
    connect(left_->verticalScrollBar(), &QScrollBar::valueChanged, right_->verticalScrollBar(),
            &QScrollBar::setValue);
    // The two connections do not loop, because setValue with the present value emits nothing: left
    // moves to 40, right follows to 40, and the call back to left changes nothing.
    connect(right_->verticalScrollBar(), &QScrollBar::valueChanged, left_->verticalScrollBar(),
            &QScrollBar::setValue);
    // Comes from dragging the bar, not from setSizes. A dragged position replaces one still
    // waiting, hence the cleared flag.
    connect(splitter_, &QSplitter::splitterMoved, this, [this](int position, int) {
        settings_.splitBarPosition = position;
        barPending_ = false;
    });
    connect(selection_, &QItemSelectionModel::selectionChanged, this, [this] { SelectionChangedByUser(); });
    connect(selection_, &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { CurrentChangedByUser(current); });

    // Selection signals raised during the reset must not reach the store, where they would
    // overwrite the emphasis that afterReset reads back.
    model_->aboutToReset = [this] { syncing_ = true; };
    model_->afterReset = [this] {
        widthsFromRows_ = false;
        ApplyColumnLayout();
        // With no records the widths come from the titles alone and `widthsFromRows_` stays false,
        // so the first flush that brings rows measures again.
        SizeColumns(store.Count() > 0);
        // Must be cleared before the next call, which returns at once while the flag is set.
        syncing_ = false;
        SyncSelectionFromStore();
    };
    // Same guard for a sort: the store's emphasis stays the authority, and the selection is
    // matched to it afterwards.
    model_->aboutToReorder = [this] { syncing_ = true; };
    model_->afterReorder = [this] {
        syncing_ = false;
        SyncSelectionFromStore();
    };
    model_->afterFlush = [this] {
        // Measured once per reset; later flushes keep the widths, including those the user
        // dragged.
        if (!widthsFromRows_) SizeColumns(true);
    };
    model_->emphasisChanged = [this](const RecordHeader*) { SyncSelectionFromStore(); };
    model_->SetFlushDelay(0);
    LiveViews().push_back(this);
}

RecordViewWidget::~RecordViewWidget() {
    auto& views = LiveViews();
    views.erase(std::remove(views.begin(), views.end(), this), views.end());
    // The views go before the model, the model before the store it observes;
    // the right pane before the left, which owns the row header both use.
    delete right_;
    // Deletes the left pane too, as the splitter is its parent.
    delete splitter_;
    delete selection_;
    delete model_;
}

void RecordViewWidget::SetUpTable(RecordTable* table) {
    table->setModel(model_);
    // setModel gave the table a selection model of its own, and setSelectionModel does not delete
    // the one it replaces. It is fetched first so that it can be deleted after the exchange.
    QItemSelectionModel* own = table->selectionModel();
    table->setSelectionModel(selection_);
    delete own;
    // The table does not take ownership of a delegate; the parent argument is what gets it
    // deleted.
    table->setItemDelegate(new SeparatorDelegate(store, table));
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setTabKeyNavigation(false);
    table->setWordWrap(false);
    table->setShowGrid(false);
    table->setCornerButtonEnabled(false);
    table->setSortingEnabled(false);
    // Per item, the scroll bar's value counts rows rather than pixels, so the same value means the
    // same top row in both panes.
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // One fixed row height; the (hidden) vertical header never measures rows.
    QHeaderView* rows = table->verticalHeader();
    rows->hide();
    // A font 15 pixels high gives rows of 21 pixels.
    const int rowHeight = table->fontMetrics().height() + 6;
    // Lowered only where the header's minimum would exceed the row height: 30 with rows of 21
    // becomes 21, while 18 stays 18.
    rows->setMinimumSectionSize(std::min(rows->minimumSectionSize(), rowHeight));
    rows->setDefaultSectionSize(rowHeight);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* columns = table->horizontalHeader();
    columns->setSectionsClickable(false);
    columns->setHighlightSections(false);
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setStretchLastSection(true);
    table->entered = [this](const QModelIndex& index) { NotifyEnter(index); };
    connect(table, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { NotifyEnter(index); });
}

// `splitLastColumn` is the last column of the left pane, -1 for no split. With five columns and a
// value of 1, the left pane shows 0 and 1 and the right 2 to 4; with -1 the left shows all five
// and the right pane is hidden.
void RecordViewWidget::ApplyColumnLayout() {
    const int count = model_->columnCount();
    const bool split = settings_.splitLastColumn >= 0;
    const int last = settings_.splitLastColumn;
    for (int column = 0; column < count; ++column) {
        left_->setColumnHidden(column, split && column > last);
        right_->setColumnHidden(column, !split || column <= last);
    }
    // Both panes show or hide their titles together; otherwise their rows would start at different
    // heights.
    left_->horizontalHeader()->setVisible(settings_.detailWithTitles);
    right_->horizontalHeader()->setVisible(settings_.detailWithTitles);
    // In a split the right pane's bar scrolls both. The left bar is only hidden: its value still
    // takes part in the coupling.
    left_->setVerticalScrollBarPolicy(split ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    right_->setVisible(split);
    if (split) {
        barPending_ = true;
        ApplyBarPosition();
    }
}

// Widths from the column titles and, at most, the first rows in the current order.
void RecordViewWidget::SizeColumns(bool sampleRows) {
    const int count = model_->columnCount();
    if (count == 0) return;
    const QFontMetrics titleMetrics(left_->horizontalHeader()->font());
    const QFontMetrics cellMetrics(left_->font());
    const int rows = sampleRows ? std::min(model_->rowCount(), kSampleRows) : 0;
    for (int column = 0; column < count; ++column) {
        // A title of 60 pixels asks for 80, a widest cell of 90 for 104, so the column gets 104; a
        // text of 600 is cut to the 480 limit.
        int width = titleMetrics.horizontalAdvance(
                        model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString()) +
                    20;
        for (int row = 0; row < rows; ++row) {
            const QString text = model_->data(model_->index(row, column), Qt::DisplayRole).toString();
            width = std::max(width, cellMetrics.horizontalAdvance(text) + 14);
        }
        width = std::min(width, kMaxColumnWidth);
        // Set in both panes, hidden columns included, so a column moved to the other pane by a new
        // split already has its width.
        left_->setColumnWidth(column, width);
        right_->setColumnWidth(column, width);
    }
    if (rows > 0) widthsFromRows_ = true;
}

// Called after a layout change, on show and on every resize, until one call finds the splitter
// visible and sized.
void RecordViewWidget::ApplyBarPosition() {
    if (!barPending_ || settings_.splitLastColumn < 0) return;
    const int total = splitter_->width() - splitter_->handleWidth();
    if (!isVisible() || total <= 0) return;  // again when shown and sized
    // The check above guarantees total > 0, which clamp needs. With a total of 600 and a position
    // of 200 the panes ask for 200 and 400.
    const int position = std::clamp(settings_.splitBarPosition, 0, total);
    splitter_->setSizes({position, total - position});
    barPending_ = false;
}

void RecordViewWidget::ApplySettings(const RecordViewSettings& settings) {
    model_->Flush();
    settings_ = settings;
    // Limited to the columns present now: with five columns 7 becomes 4, and with none the result
    // is -1, no split. Columns added later do not bring the requested value back.
    if (settings_.splitLastColumn >= model_->columnCount())
        settings_.splitLastColumn = model_->columnCount() - 1;
    if (settings_.splitLastColumn < -1) settings_.splitLastColumn = -1;
    ApplyColumnLayout();
    SizeColumns(true);
}

RecordViewSettings RecordViewWidget::CurrentSettings() const {
    RecordViewSettings settings = settings_;
    // The splitter's sizes count only when it is shown and has taken the requested position;
    // otherwise the stored value is returned.
    if (settings.splitLastColumn >= 0 && !barPending_ && isVisible())
        settings.splitBarPosition = splitter_->sizes().value(0);
    return settings;
}

void RecordViewWidget::SetRedraw(bool redraw) {
    left_->setUpdatesEnabled(redraw);
    right_->setUpdatesEnabled(redraw);
    if (redraw) {
        // Rows still waiting go into the model first, so that the repaint includes them.
        model_->Flush();
        left_->viewport()->update();
        right_->viewport()->update();
    }
}

void RecordViewWidget::ScrollTo(const RecordHeader* record) {
    // A record inserted a moment ago may not be in the model yet, and IndexOf would then find no
    // row.
    model_->Flush();
    const QModelIndex index = model_->IndexOf(record);
    if (!index.isValid()) return;
    RecordTable* table = right_->isVisible() ? right_ : left_;
    // scrollTo does nothing for a hidden column, so the first visible one of this pane is used:
    // column 2 when the split lies after column 1. The other pane follows through the scroll bars.
    int column = 0;
    while (column < model_->columnCount() && table->isColumnHidden(column)) ++column;
    table->scrollTo(model_->index(index.row(), column));
}

void RecordViewWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // While visible, rows may be gathered for a short time; hideEvent sets the delay back to 0.
    // The flush below brings in what is still waiting.
    model_->SetFlushDelay(kVisibleFlushDelayMs);
    model_->Flush();
    ApplyBarPosition();
}

void RecordViewWidget::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    model_->SetFlushDelay(0);
}

void RecordViewWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ApplyBarPosition();
}

// The store's SELECTED and CURSORED records shown as the selection and the current row.
void RecordViewWidget::SyncSelectionFromStore() {
    if (syncing_) return;
    // The selection calls below emit the same signals as a user's click; without the flag they
    // would write back into the store.
    syncing_ = true;
    const RecordHeader* selected = store.FirstWithEmphasis(EMPHASIS_SELECTED);
    const QModelIndex selectedIndex =
        selected && (selected->emphasis & EMPHASIS_SELECTED) ? model_->IndexOf(selected) : QModelIndex();
    if (selectedIndex.isValid()) {
        // Leaves a selection that is already right alone, as this runs at every emphasis change.
        if (!selection_->isRowSelected(selectedIndex.row())) {
            selection_->select(selectedIndex,
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
    } else if (selection_->hasSelection()) {
        selection_->clearSelection();
    }
    const RecordHeader* cursored = store.FirstWithEmphasis(EMPHASIS_CURSORED);
    const QModelIndex current = selection_->currentIndex();
    if (cursored && (cursored->emphasis & EMPHASIS_CURSORED)) {
        // Keeps the current column, so only the row moves; column 0 when nothing was current.
        const QModelIndex index = model_->IndexOf(cursored, current.isValid() ? current.column() : 0);
        if (index.isValid() && index.row() != current.row()) {
            // NoUpdate moves the current row without selecting it: CURSORED and SELECTED may be on
            // different records.
            selection_->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        }
    } else if (current.isValid()) {
        selection_->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    syncing_ = false;
}

// A selection made by the user becomes the store's SELECTED emphasis.
void RecordViewWidget::SelectionChangedByUser() {
    if (syncing_) return;
    syncing_ = true;
    const QModelIndexList indexes = selection_->selectedIndexes();
    // One row at most can be selected, so all indexes share its row and the first is enough.
    RecordHeader* record = indexes.isEmpty() ? nullptr : model_->RecordAt(indexes.front().row());
    if (record) {
        // SELECTED is single in the store, so the record that had it before loses it here.
        store.SetEmphasis(record, EMPHASIS_SELECTED, true);
    } else if (RecordHeader* old = store.FirstWithEmphasis(EMPHASIS_SELECTED)) {
        store.SetEmphasis(old, EMPHASIS_SELECTED, false);
    }
    syncing_ = false;
}

void RecordViewWidget::CurrentChangedByUser(const QModelIndex& current) {
    if (syncing_) return;
    syncing_ = true;
    RecordHeader* record = model_->RecordAt(current.row());
    if (record) {
        store.SetEmphasis(record, EMPHASIS_CURSORED, true);
    } else if (RecordHeader* old = store.FirstWithEmphasis(EMPHASIS_CURSORED)) {
        // No record is current any more, so the one still marked loses the bit.
        store.SetEmphasis(old, EMPHASIS_CURSORED, false);
    }
    syncing_ = false;
}

// Reached by Enter and by double click in either pane. The owner receives a pointer to the store's
// own record, not a copy.
void RecordViewWidget::NotifyEnter(const QModelIndex& index) {
    RecordHeader* record = model_->RecordAt(index.row());
    if (!record || !handle || !handle->owner) return;
    SendMsg(handle->owner, MSG_CONTROL, MakeParam(handle->id, NOTIFY_RECORD_ENTER),
            reinterpret_cast<MsgParam>(record));
}

// The gate for the functions below: a dead handle, another kind of window or a missing widget
// gives null. Liveness is tested first because the next test reads through the handle.
RecordViewWidget* ViewOf(WinHandle view) {
    if (!IsLiveWindow(view) || view->kind != WindowKind::RecordView) return nullptr;
    return dynamic_cast<RecordViewWidget*>(view->widget.data());
}

}  // namespace

void FlushAllRecordViews() {
    // Flushing must not create or destroy a view, since that would change the list under this
    // loop.
    for (RecordViewWidget* view : LiveViews()) view->Flush();
}

WinHandle CreateRecordView(WinHandle parent, uint16_t id, WinHandle owner) {
    if (!IsLiveWindow(parent) || !parent->widget) return nullptr;
    InstallRecordDateTimeFormatter();
    auto* widget = new RecordViewWidget(parent->widget);
    // Stays hidden until shown by the caller, so filling it first needs no painting.
    widget->hide();
    auto* view = new WindowObject(WindowKind::RecordView, widget, nullptr, id);
    view->parent = parent;
    view->owner = owner;
    widget->handle = view;
    widget->setGeometry(parent->widget->rect());
    widget->raise();
    return view;
}

// The store is part of the widget, so the pointer is valid only as long as the view exists.
RecordStore* RecordViewStore(WinHandle view) {
    RecordViewWidget* widget = ViewOf(view);
    return widget ? &widget->store : nullptr;
}

void RecordViewApplySettings(WinHandle view, const RecordViewSettings& settings) {
    if (RecordViewWidget* widget = ViewOf(view)) widget->ApplySettings(settings);
}

RecordViewSettings RecordViewCurrentSettings(WinHandle view) {
    RecordViewWidget* widget = ViewOf(view);
    // Without a view the caller gets default settings, not an error.
    return widget ? widget->CurrentSettings() : RecordViewSettings{};
}

void RecordViewSetRedraw(WinHandle view, bool redraw) {
    if (RecordViewWidget* widget = ViewOf(view)) widget->SetRedraw(redraw);
}

void RecordViewScrollTo(WinHandle view, const RecordHeader* record) {
    if (RecordViewWidget* widget = ViewOf(view)) widget->ScrollTo(record);
}

void RecordViewSetNames(WinHandle view, const std::string& name, const std::string& detailName) {
    if (RecordViewWidget* widget = ViewOf(view)) widget->SetNames(ToQt(name), ToQt(detailName));
}
