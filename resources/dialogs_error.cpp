// Dialogs of faultview: error details and the error sort order.
#include <iterator>

#include "resources/dialogs.h"

namespace {

constexpr uint32_t kMultiLine = CS_READONLY | CS_WRAP | CS_BORDER | CS_VSCROLL;

// Details: code, program and time beside their labels; message, description
// and the hexadecimal data (fixed pitch) below theirs; the buttons in one row.
constexpr ControlTemplate kErrorDetailsControls[] = {
    {10017, CTL_STATIC, "Fehler", 0, 0, 0, 0},
    {10018, CTL_STATIC, "", 0, 0, 0, 0},
    {10003, CTL_STATIC, "Programm", 0, 1, 0, 0},
    {10004, CTL_STATIC, "", 0, 1, 0, 0},
    {10005, CTL_STATIC, "Empfangsdatum/-zeit", 0, 2, 0, 0},
    {10006, CTL_STATIC, "", 0, 2, 0, 0},
    {10007, CTL_STATIC, "Nachricht", 0, 3, 0, 0},
    {10008, CTL_MULTILINE, "", kMultiLine, 4, 3, 0},
    {10009, CTL_STATIC, "Beschreibung", 0, 5, 0, 0},
    {10010, CTL_MULTILINE, "", kMultiLine, 6, 5, 0},
    {10015, CTL_STATIC, "Hexadezimaldaten", 0, 7, 0, 0},
    {10016, CTL_MULTILINE, "", kMultiLine | CS_MONOSPACE, 8, 5, 0},
    {10012, CTL_PUSHBUTTON, "~Nächster", CS_DEFAULT, 9, 0, 0},
    {10013, CTL_PUSHBUTTON, "~Vorheriger", 0, 9, 0, 0},
    {10011, CTL_PUSHBUTTON, "~Schließen", 0, 9, 0, 0},
    {10014, CTL_HELPBUTTON, "~Hilfe", 0, 9, 0, 0},
};

// Sort: order (two radio buttons in a group box) and the grouping check box.
constexpr ControlTemplate kErrorSortControls[] = {
    {10023, CTL_GROUPBOX, "Reihenfolge", 0, 0, 0, 2},
    {10024, CTL_RADIO, "Ä~ltester zuerst", 0, 1, 0, 0},
    {10025, CTL_RADIO, "~Neuester zuerst", 0, 2, 0, 0},
    {10026, CTL_CHECKBOX, "Nach ~Programm mit Fehlerbericht gruppieren", 0, 3, 0, 0},
    {10027, CTL_PUSHBUTTON, "~OK", CS_DEFAULT, 4, 0, 0},
    {10028, CTL_PUSHBUTTON, "~Abbruch", 0, 4, 0, 0},
    {10029, CTL_HELPBUTTON, "~Hilfe", 0, 4, 0, 0},
};

}  // namespace

const DialogTemplate kErrorDetailsDialog = {10001, "Fehlerdetails", kErrorDetailsControls,
                                            std::size(kErrorDetailsControls), nullptr};
const DialogTemplate kErrorSortDialog = {10021, "Fehlerprotokoll sortieren", kErrorSortControls,
                                         std::size(kErrorSortControls), nullptr};
