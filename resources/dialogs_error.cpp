// Dialogs of faultview: error details and the error sort order.
#include <iterator>

#include "resources/dialogs.h"
#include "resources/ids.h"

namespace {

// Builds two constant templates, for the details of one error entry and for the error sort order.
// The control arrays are private to this source; the templates that point to them are visible
// outside and reach callers through FindDialogTemplate. The message, description and data fields
// share the style defined here, and the data field adds the fixed pitch to it with a further flag,
// so a change here affects all three.
constexpr uint32_t kMultiLine = CS_READONLY | CS_WRAP | CS_BORDER | CS_VSCROLL;

// Details: code, program and time beside their labels; message, description
// and the hexadecimal data (fixed pitch) below theirs; the buttons in one row.
constexpr ControlTemplate kErrorDetailsControls[] = {
    {ErrorDetailsControl::ErrorLabel, CTL_STATIC, "Fehler", 0, 0, 0, 0},
    {ErrorDetailsControl::Code, CTL_STATIC, "", 0, 0, 0, 0},
    {ErrorDetailsControl::ProgramLabel, CTL_STATIC, "Programm", 0, 1, 0, 0},
    {ErrorDetailsControl::Program, CTL_STATIC, "", 0, 1, 0, 0},
    {ErrorDetailsControl::TimeLabel, CTL_STATIC, "Empfangsdatum/-zeit", 0, 2, 0, 0},
    {ErrorDetailsControl::Time, CTL_STATIC, "", 0, 2, 0, 0},
    {ErrorDetailsControl::MessageLabel, CTL_STATIC, "Nachricht", 0, 3, 0, 0},
    {ErrorDetailsControl::Message, CTL_MULTILINE, "", kMultiLine, 4, 3, 0},
    {ErrorDetailsControl::DescriptionLabel, CTL_STATIC, "Beschreibung", 0, 5, 0, 0},
    {ErrorDetailsControl::Description, CTL_MULTILINE, "", kMultiLine, 6, 5, 0},
    {ErrorDetailsControl::HexDataLabel, CTL_STATIC, "Hexadezimaldaten", 0, 7, 0, 0},
    {ErrorDetailsControl::HexData, CTL_MULTILINE, "", kMultiLine | CS_MONOSPACE, 8, 5, 0},
    {ErrorDetailsControl::Next, CTL_PUSHBUTTON, "~Nächster", CS_DEFAULT, 9, 0, 0},
    {ErrorDetailsControl::Previous, CTL_PUSHBUTTON, "~Vorheriger", 0, 9, 0, 0},
    {ErrorDetailsControl::Close, CTL_PUSHBUTTON, "~Schließen", 0, 9, 0, 0},
    {ErrorDetailsControl::Help, CTL_HELPBUTTON, "~Hilfe", 0, 9, 0, 0},
};

// Sort: order (two radio buttons in a group box) and the grouping check box.
constexpr ControlTemplate kErrorSortControls[] = {
    {ErrorSortControl::OrderBox, CTL_GROUPBOX, "Reihenfolge", 0, 0, 0, 2},
    {ErrorSortControl::Oldest, CTL_RADIO, "Ä~ltester zuerst", 0, 1, 0, 0},
    {ErrorSortControl::Newest, CTL_RADIO, "~Neuester zuerst", 0, 2, 0, 0},
    {ErrorSortControl::Grouped, CTL_CHECKBOX, "Nach ~Programm mit Fehlerbericht gruppieren", 0, 3, 0, 0},
    {ErrorSortControl::Ok, CTL_PUSHBUTTON, "~OK", CS_DEFAULT, 4, 0, 0},
    {ErrorSortControl::Cancel, CTL_PUSHBUTTON, "~Abbruch", 0, 4, 0, 0},
    {ErrorSortControl::Help, CTL_HELPBUTTON, "~Hilfe", 0, 4, 0, 0},
};

}  // namespace

// Rows run from 0 to 9, and a long field takes the row after its label: the message label is in
// row 3, its text in row 4. Ids do not follow this order (Code is 10018 in row 0), so a control
// must be found by id and not by position. The help table repeats the button ids 10011 to 10014 as
// numbers.
const DialogTemplate kErrorDetailsDialog = {DialogId::ErrorDetails, "Fehlerdetails", kErrorDetailsControls,
                                            std::size(kErrorDetailsControls), nullptr};
// Only the two radio buttons belong to the group box, whose count is 2; the check box in row 3
// stands outside it. The count passed here comes from std::size, so it follows the array when a
// control is added.
const DialogTemplate kErrorSortDialog = {DialogId::ErrorSort, "Fehlerprotokoll sortieren", kErrorSortControls,
                                         std::size(kErrorSortControls), nullptr};
