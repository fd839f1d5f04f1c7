// Dialogs of trailview: audit event details and the audit sort order.
#include <iterator>

#include "resources/dialogs.h"

namespace {

constexpr uint32_t kMultiLine = CS_READONLY | CS_WRAP | CS_BORDER | CS_VSCROLL;

// Details: label and value side by side; the description below its label.
constexpr ControlTemplate kAuditDetailsControls[] = {
    {10103, CTL_STATIC, "Benutzer-ID", 0, 0, 0, 0},
    {10104, CTL_TEXTFIELD, "", 0, 0, 1, 0},
    {10114, CTL_STATIC, "Datenstation", 0, 1, 0, 0},
    {10115, CTL_TEXTFIELD, "", 0, 1, 1, 0},
    {10105, CTL_STATIC, "Ereignis", 0, 2, 0, 0},
    {10106, CTL_TEXTFIELD, "", CS_WRAP, 2, 2, 0},
    {10107, CTL_STATIC, "Empfangsdatum/-zeit", 0, 3, 0, 0},
    {10108, CTL_TEXTFIELD, "", 0, 3, 1, 0},
    {10109, CTL_STATIC, "Beschreibung", 0, 4, 0, 0},
    {10110, CTL_MULTILINE, "", kMultiLine, 5, 6, 0},
    {10112, CTL_PUSHBUTTON, "~Nächster", CS_DEFAULT, 6, 0, 0},
    {10113, CTL_PUSHBUTTON, "~Vorheriger", 0, 6, 0, 0},
    {10111, CTL_PUSHBUTTON, "~Schließen", 0, 6, 0, 0},
    {10116, CTL_HELPBUTTON, "~Hilfe", 0, 6, 0, 0},
};

// Sort: order (two radio buttons) and grouping (two check boxes), each in its group box.
// clang-format off
constexpr ControlTemplate kAuditSortControls[] = {
    {10123, CTL_GROUPBOX, "Reihenfolge", 0, 0, 0, 2},
    {10124, CTL_RADIO, "Ä~ltester zuerst", 0, 1, 0, 0},
    {10125, CTL_RADIO, "~Neuester zuerst", 0, 2, 0, 0},
    {10126, CTL_GROUPBOX, "Gruppieren nach", 0, 3, 0, 2},
    {10127, CTL_CHECKBOX, "~Benutzer-ID", 0, 4, 0, 0},
    {10128, CTL_CHECKBOX, "~Prüfereignis", 0, 5, 0, 0},
    {10129, CTL_PUSHBUTTON, "~OK", CS_DEFAULT, 6, 0, 0},
    {10130, CTL_PUSHBUTTON, "~Abbruch", 0, 6, 0, 0},
    {10131, CTL_HELPBUTTON, "~Hilfe", 0, 6, 0, 0},
};
// clang-format on

}  // namespace

const DialogTemplate kAuditDetailsDialog = {10101, "Prüfereignisdetails", kAuditDetailsControls,
                                            std::size(kAuditDetailsControls), nullptr};
const DialogTemplate kAuditSortDialog = {10121, "Prüfprotokoll sortieren", kAuditSortControls,
                                         std::size(kAuditSortControls), nullptr};
