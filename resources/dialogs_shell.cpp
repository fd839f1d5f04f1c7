// Dialogs of the viewer shell: the progress dialog (also the sort-wait
// dialog) and the two About dialogs.
#include <iterator>

#include "resources/dialogs.h"
#include "resources/icons.h"
#include "resources/ids.h"

namespace {

// Progress: a fixed line and the status line that the dialog rewrites.
constexpr ControlTemplate kProgressControls[] = {
    {ProgressControl::Please, CTL_STATIC, "Bitte warten.", CS_CENTER, 0, 0, 0},
    {ProgressControl::StatusLine, CTL_STATIC, "", CS_CENTER, 1, 0, 0},
};

// About: every control has id 10092; the button dismisses the dialog.
constexpr ControlTemplate kFaultviewAboutControls[] = {
    {AboutControl::Any, CTL_ICON, nullptr, 0, 0, 0, 0},
    {AboutControl::Any, CTL_STATIC, "CVFAULT", CS_CENTER, 0, 0, 0},
    {AboutControl::Any, CTL_STATIC, "Corvid Fehlerprotokolldienstprogramm", CS_CENTER, 1, 0, 0},
    {AboutControl::Any, CTL_STATIC, "Version 5.0", CS_CENTER, 2, 0, 0},
    {AboutControl::Any, CTL_PUSHBUTTON, "~OK", CS_DEFAULT, 3, 0, 0},
};
constexpr ControlTemplate kTrailviewAboutControls[] = {
    {AboutControl::Any, CTL_ICON, nullptr, 0, 0, 0, 0},
    {AboutControl::Any, CTL_STATIC, "CVTRAIL", CS_CENTER, 0, 0, 0},
    {AboutControl::Any, CTL_STATIC, "Corvid Prüfprotokolldienstprogramm", CS_CENTER, 1, 0, 0},
    {AboutControl::Any, CTL_STATIC, "Version 5.0", CS_CENTER, 2, 0, 0},
    {AboutControl::Any, CTL_PUSHBUTTON, "~OK", CS_DEFAULT, 3, 0, 0},
};

}  // namespace

const DialogTemplate kProgressDialog = {DialogId::Progress, "Datei wird gelesen", kProgressControls,
                                        std::size(kProgressControls), nullptr};
const DialogTemplate kFaultviewAboutDialog = {DialogId::FaultviewAbout, "Produktinformation",
                                              kFaultviewAboutControls, std::size(kFaultviewAboutControls),
                                              kFaultviewIconXpm};
const DialogTemplate kTrailviewAboutDialog = {DialogId::TrailviewAbout, "Produktinformationen",
                                              kTrailviewAboutControls, std::size(kTrailviewAboutControls),
                                              kTrailviewIconXpm};
