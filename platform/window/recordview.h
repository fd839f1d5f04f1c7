// The record view window: a large sortable table over a RecordStore, with a
// split detail view (left pane up to a marked column, split bar at a pixel
// position, one selection, one vertical scroll position). Records, columns,
// order and emphasis are changed through the store; the view follows.
#pragma once

#include <cstdint>

#include "platform/window/recordstore.h"
#include "platform/window/window.h"

// Creates the record view as a hidden child of `parent`, with window id `id`;
// its notifications (NOTIFY_RECORD_ENTER) go to `owner` as MSG_CONTROL.
WinHandle CreateRecordView(WinHandle parent, uint16_t id, WinHandle owner);
RecordStore* RecordViewStore(WinHandle view);

struct RecordViewSettings {
    bool detailWithTitles = true;
    int32_t splitLastColumn = -1;  // index of the last column of the left pane; -1 = no split
    int32_t splitBarPosition = 0;  // pixels from the left edge
};
void RecordViewApplySettings(WinHandle view, const RecordViewSettings& settings);
RecordViewSettings RecordViewCurrentSettings(WinHandle view);

// Names of the two tables for screen readers: the table (or, in the split
// detail view, its left pane) and the right pane.
void RecordViewSetNames(WinHandle view, const std::string& name, const std::string& detailName);
// Redraw control: while false, store changes do not repaint (they still update the model).
void RecordViewSetRedraw(WinHandle view, bool redraw);
// Scrolls so that the record is visible (tests and keyboard navigation).
void RecordViewScrollTo(WinHandle view, const RecordHeader* record);
