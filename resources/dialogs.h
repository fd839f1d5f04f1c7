// The dialog templates of the resource set, one definition per owning area.
#pragma once

#include "platform/window/templates.h"

// Declares the dialog templates that the resource sources define and FindDialogTemplate looks up
// by id. A namespace-scope const is local to its source by default, so each defining source must
// include this header to give its templates external linkage.
extern const DialogTemplate kErrorDetailsDialog;    // 10001
extern const DialogTemplate kErrorSortDialog;       // 10021
extern const DialogTemplate kErrorLogSizeDialog;    // 10041
extern const DialogTemplate kAuditLogSizeDialog;    // 10042
extern const DialogTemplate kPrintDialog;           // 10051
extern const DialogTemplate kServerSelectDialog;    // 10071
extern const DialogTemplate kFaultviewAboutDialog;  // 10090
extern const DialogTemplate kTrailviewAboutDialog;  // 10091
extern const DialogTemplate kAuditDetailsDialog;    // 10101
extern const DialogTemplate kAuditSortDialog;       // 10121
extern const DialogTemplate kProgressDialog;        // 10140
