// Dialogs of the server area: the maximum log size (error and audit) and
// the server selection.
#include <iterator>

#include "resources/dialogs.h"

namespace {

// Both log size dialogs have the same controls; only their titles differ.
constexpr ControlTemplate kLogSizeControls[] = {
    {10044, CTL_STATIC, "Max. Protokollgröße (KB)", 0, 0, 0, 0},
    {10045, CTL_ENTRY, "", 0, 0, 5, 0},
    {10046, CTL_PUSHBUTTON, "~OK", CS_DEFAULT, 1, 0, 0},
    {10047, CTL_PUSHBUTTON, "~Abbruch", 0, 1, 0, 0},
    {10048, CTL_HELPBUTTON, "~Hilfe", 0, 1, 0, 0},
};

// Server selection: the name to switch to, then the two-column server list
// under its column headings (their positions place the columns of the rows).
constexpr ControlTemplate kServerSelectControls[] = {
    {10073, CTL_STATIC, "Server setzen auf:", 0, 0, 0, 0},
    {10074, CTL_ENTRY, "", 0, 0, 17, 0},
    {10075, CTL_STATIC, "Server-Name", 0, 1, 0, 0},
    {10076, CTL_STATIC, "Kommentar", 0, 1, 0, 0},
    {10077, CTL_LIST, "", CS_BORDER | CS_VSCROLL, 2, 8, 0},
    {10078, CTL_PUSHBUTTON, "~OK", CS_DEFAULT, 3, 0, 0},
    {10079, CTL_PUSHBUTTON, "~Abbruch", 0, 3, 0, 0},
    {10080, CTL_HELPBUTTON, "~Hilfe", 0, 3, 0, 0},
};

}  // namespace

const DialogTemplate kErrorLogSizeDialog = {10041, "Fehlerprotokollgröße", kLogSizeControls,
                                            std::size(kLogSizeControls), nullptr};
const DialogTemplate kAuditLogSizeDialog = {10042, "Prüfprotokollgröße", kLogSizeControls,
                                            std::size(kLogSizeControls), nullptr};
const DialogTemplate kServerSelectDialog = {10071, "Server auswählen", kServerSelectControls,
                                            std::size(kServerSelectControls), nullptr};
