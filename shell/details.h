// Next and Previous of the details dialogs: the dialog shows one record and
// steps through the view's records in their current order; at either end the
// step's button is disabled and the other becomes the default.
#pragma once

#include <cstdint>

#include "platform/window/recordstore.h"
#include "platform/window/window.h"

struct DetailsStepping {
    uint16_t nextId = 0;
    uint16_t previousId = 0;
    // Fills the dialog's fields from `record`.
    void (*show)(WinHandle dialog, const RecordHeader* record) = nullptr;
};

// MSG_INITDIALOG: shows `record` (null: nothing), sets the buttons for the
// ends of the order and centres the dialog.
void OpenDetails(WinHandle dialog, const DetailsStepping& stepping, const RecordHeader* record);
// Next (`forward`) or Previous was pressed.
void StepDetails(WinHandle dialog, const DetailsStepping& stepping, bool forward);
// The record the open dialog shows (the dialogs are modal: one at a time), or null.
const RecordHeader* DetailsRecord();
// The dialog closes.
void CloseDetails();
