/*
 * Keeps a pointer to the record on show and moves it through the view's order. Opening sets it, a
 * step replaces it only when a neighbour exists, and closing clears it. The record itself belongs
 * to the store.
 */
#include "shell/details.h"

#include "shell/shell.h"
#include "shell/state.h"

namespace {
const RecordHeader* shownRecord = nullptr;

const RecordHeader* Neighbour(const RecordHeader* record, bool next) {
    RecordStore* store = ViewStore();
    if (!store || !record) return nullptr;
    return next ? store->Next(record) : store->Previous(record);
}
}  // namespace

void OpenDetails(WinHandle dialog, const DetailsStepping& stepping, const RecordHeader* record) {
    shownRecord = record;
    if (record) stepping.show(dialog, record);
    // With one record, or none, both tests succeed and both buttons end up disabled.
    if (!Neighbour(record, false)) {
        SetDefaultButton(dialog, stepping.nextId, true);
        EnableControl(dialog, stepping.previousId, false);
    }
    if (!Neighbour(record, true)) {
        SetDefaultButton(dialog, stepping.previousId, true);
        EnableControl(dialog, stepping.nextId, false);
    }
    CentreDialog(dialog);
}

void StepDetails(WinHandle dialog, const DetailsStepping& stepping, bool forward) {
    const uint16_t step = forward ? stepping.nextId : stepping.previousId;
    const uint16_t other = forward ? stepping.previousId : stepping.nextId;
    SetDefaultButton(dialog, step, true);
    SetDefaultButton(dialog, other, false);
    const RecordHeader* record = Neighbour(shownRecord, forward);
    if (!record) return;
    shownRecord = record;
    stepping.show(dialog, record);
    // Going from record 2 of 3 to record 3 disables Next and makes Previous the default.
    if (!Neighbour(record, forward)) {
        EnableControl(dialog, step, false);
        SetDefaultButton(dialog, other, true);
    }
    // After a successful step there is a way back, so the opposite button is enabled again.
    EnableControl(dialog, other, true);
}

const RecordHeader* DetailsRecord() { return shownRecord; }

void CloseDetails() { shownRecord = nullptr; }
