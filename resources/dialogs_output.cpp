// Dialog of the output area: the printer port for a listing.
#include <iterator>

#include "resources/dialogs.h"
#include "resources/ids.h"

namespace {

// Describes the dialog that asks for a printer port: the label in row 0, the entry field in row 1
// and three buttons sharing row 2. FindDialogTemplate returns the finished template for id 10051.
constexpr ControlTemplate kPrintControls[] = {
    {PrintControl::PortNameLabel, CTL_STATIC, "Anschlußnamen angeben", 0, 0, 0, 0},
    {PrintControl::PortName, CTL_ENTRY, "", 0, 1, 300, 0},
    {PrintControl::Ok, CTL_PUSHBUTTON, "~OK", CS_DEFAULT, 2, 0, 0},
    {PrintControl::Cancel, CTL_PUSHBUTTON, "~Abbruch", 0, 2, 0, 0},
    {PrintControl::Help, CTL_HELPBUTTON, "~Hilfe", 0, 2, 0, 0},
};

}  // namespace

// The help table repeats the ids 10054 to 10057 as numbers and must follow any change.
const DialogTemplate kPrintDialog = {DialogId::Print, "Datei drucken", kPrintControls,
                                     std::size(kPrintControls), nullptr};
