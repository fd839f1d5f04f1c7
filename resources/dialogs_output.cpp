// Dialog of the output area: the printer port for a listing.
#include <iterator>

#include "resources/dialogs.h"

namespace {

constexpr ControlTemplate kPrintControls[] = {
    {10053, CTL_STATIC, "Anschlußnamen angeben", 0, 0, 0, 0},
    {10054, CTL_ENTRY, "", 0, 1, 300, 0},
    {10055, CTL_PUSHBUTTON, "~OK", CS_DEFAULT, 2, 0, 0},
    {10056, CTL_PUSHBUTTON, "~Abbruch", 0, 2, 0, 0},
    {10057, CTL_HELPBUTTON, "~Hilfe", 0, 2, 0, 0},
};

}  // namespace

const DialogTemplate kPrintDialog = {10051, "Datei drucken", kPrintControls, std::size(kPrintControls),
                                     nullptr};
