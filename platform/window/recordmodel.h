// The Qt model of the record view: answers from the record store without
// copying anything per record, and follows the store's changes.
#pragma once

#include <QAbstractTableModel>
#include <QTimer>
#include <functional>
#include <vector>

#include "platform/window/recordstore.h"

class RecordModel : public QAbstractTableModel, public RecordStoreObserver {
public:
    RecordModel(RecordStore& store, QObject* parent);
    ~RecordModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Records inserted into the store reach the views in batches: at the
    // latest after `delay` milliseconds, or at once through Flush. Rows known
    // to the views are always a prefix of the store's order.
    void Flush();
    void SetFlushDelay(int milliseconds) { flushDelay_ = milliseconds; }
    RecordHeader* RecordAt(int row) const;
    QModelIndex IndexOf(const RecordHeader* record, int column = 0) const;

    // What the view does around the store's changes.
    std::function<void()> aboutToReset, afterReset, aboutToReorder, afterReorder, afterFlush;
    std::function<void(const RecordHeader*)> emphasisChanged;

    // RecordStoreObserver
    void RecordsAboutToBeInserted(uint32_t firstPosition, uint32_t count) override;
    void RecordsInserted() override;
    void StoreAboutToBeReset() override;
    void StoreReset() override;
    void OrderAboutToChange() override;
    void OrderChanged() override;
    void EmphasisChanged(const RecordHeader* record) override;

private:
    RecordStore& store_;
    uint32_t shown_ = 0;  // rows the views know
    int flushDelay_ = 0;
    QTimer flushTimer_;
    QModelIndexList reorderFrom_;
    std::vector<const RecordHeader*> reorderRecords_;
};

// Date and time cells in the country's conventions (recordcells.cpp).
std::string FormatRecordDateTime(ColumnKind kind, const void* field);
void RefreshRecordCountryInfo();  // once per model reset
