// Lookup of the dialog templates by id.
#include "resources/dialogs.h"

#include "resources/resources.h"

// Walks a fixed array of pointers to the eleven templates and compares ids; an id that matches
// none gives null. A new template is found only once it is added to the array.
const DialogTemplate* FindDialogTemplate(uint16_t id) {
    static const DialogTemplate* const kTemplates[] = {
        &kErrorDetailsDialog, &kErrorSortDialog,    &kErrorLogSizeDialog,   &kAuditLogSizeDialog,
        &kPrintDialog,        &kServerSelectDialog, &kFaultviewAboutDialog, &kTrailviewAboutDialog,
        &kAuditDetailsDialog, &kAuditSortDialog,    &kProgressDialog,
    };
    for (const DialogTemplate* dialog : kTemplates) {
        if (dialog->id == id) return dialog;
    }
    return nullptr;
}
