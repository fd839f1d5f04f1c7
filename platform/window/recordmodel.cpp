/*
 * Shows the record store to Qt's views as a flat table and turns the store's observer calls into
 * model signals. The views see shown_ rows, which may lag behind the store: inserts only start a
 * timer, and Flush announces the new tail. Resets and sorts arrive as pairs of calls, with the
 * view's hooks run around them. The store must make these calls on the model's thread, because the
 * timer is started and stopped in them.
 */
#include "platform/window/recordmodel.h"

#include "platform/window/winprivate.h"

RecordModel::RecordModel(RecordStore& store, QObject* parent) : QAbstractTableModel(parent), store_(store) {
    flushTimer_.setSingleShot(true);
    QObject::connect(&flushTimer_, &QTimer::timeout, this, [this] { Flush(); });
    shown_ = store_.Count();
    store_.SetObserver(this);
}

// The store must outlive the model, which takes itself out as observer here.
RecordModel::~RecordModel() { store_.SetObserver(nullptr); }

int RecordModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown_);
}

int RecordModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(store_.Columns().size());
}

static Qt::Alignment AlignmentOf(const ColumnInfo& column) {
    return column.align == ALIGN_CENTER ? Qt::AlignCenter : Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter);
}

QVariant RecordModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || static_cast<uint32_t>(index.row()) >= shown_) return {};
    const auto column = static_cast<uint32_t>(index.column());
    if (column >= store_.Columns().size()) return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return ToQt(store_.CellText(store_.At(static_cast<uint32_t>(index.row())), column));
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(AlignmentOf(store_.Columns()[column]));
        default:
            return {};
    }
}

QVariant RecordModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 ||
        static_cast<size_t>(section) >= store_.Columns().size()) {
        return {};
    }
    const ColumnInfo& column = store_.Columns()[static_cast<size_t>(section)];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return ToQt(column.title);
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(AlignmentOf(column));
        default:
            return {};
    }
}

Qt::ItemFlags RecordModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

void RecordModel::Flush() {
    flushTimer_.stop();
    const uint32_t count = store_.Count();
    if (count <= shown_) return;
    // With 100 rows shown and 250 records in the store, rows 100 to 249 are announced; shown_ has
    // to change between the begin and end calls.
    beginInsertRows(QModelIndex(), static_cast<int>(shown_), static_cast<int>(count - 1));
    shown_ = count;
    endInsertRows();
    if (afterFlush) afterFlush();
}

RecordHeader* RecordModel::RecordAt(int row) const {
    return row >= 0 && static_cast<uint32_t>(row) < shown_ ? store_.At(static_cast<uint32_t>(row)) : nullptr;
}

QModelIndex RecordModel::IndexOf(const RecordHeader* record, int column) const {
    // A record not yet inserted still has position 0 from the zeroed arena; comparing the pointers
    // keeps it from passing for row 0.
    if (!record || record->position >= shown_ || store_.At(record->position) != record) return {};
    return index(static_cast<int>(record->position), column);
}

void RecordModel::RecordsAboutToBeInserted(uint32_t, uint32_t) {}

void RecordModel::RecordsInserted() {
    // A running timer is not restarted, so steady inserts cannot put off the flush: with a delay
    // of 50, inserts at 0, 20 and 40 ms share the one at 50.
    if (!flushTimer_.isActive()) flushTimer_.start(flushDelay_);
}

void RecordModel::StoreAboutToBeReset() {
    // Pending inserts need no flush: StoreReset takes over the store's whole count.
    flushTimer_.stop();
    if (aboutToReset) aboutToReset();
    beginResetModel();
}

void RecordModel::StoreReset() {
    shown_ = store_.Count();
    // Must precede endResetModel, after which the views read cells again.
    RefreshRecordCountryInfo();
    endResetModel();
    if (afterReset) afterReset();
}

// A sort moves records, not rows' contents: persistent indexes (selection,
// current row) follow their records to the records' new positions.
void RecordModel::OrderAboutToChange() {
    // Unannounced records could be sorted in among the shown rows, so they are announced first.
    Flush();
    if (aboutToReorder) aboutToReorder();
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Read after the signal, since receivers may create persistent indexes in answer to it.
    reorderFrom_ = persistentIndexList();
    reorderRecords_.clear();
    reorderRecords_.reserve(static_cast<size_t>(reorderFrom_.size()));
    for (const QModelIndex& index : reorderFrom_) reorderRecords_.push_back(RecordAt(index.row()));
}

void RecordModel::OrderChanged() {
    QModelIndexList to;
    to.reserve(reorderFrom_.size());
    for (qsizetype i = 0; i < reorderFrom_.size(); ++i) {
        const RecordHeader* record = reorderRecords_[static_cast<size_t>(i)];
        // The store has renumbered the records by now: one that moved from row 5 to row 2 has
        // position 2, and its index follows it there.
        to.push_back(record ? index(static_cast<int>(record->position), reorderFrom_[i].column())
                            : QModelIndex());
    }
    changePersistentIndexList(reorderFrom_, to);
    reorderFrom_.clear();
    reorderRecords_.clear();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    if (afterReorder) afterReorder();
}

void RecordModel::EmphasisChanged(const RecordHeader* record) {
    // A record inserted but not yet announced has no row, so the flush gives it one before the
    // view hears of it.
    if (record && record->position >= shown_) Flush();
    if (emphasisChanged) emphasisChanged(record);
}
