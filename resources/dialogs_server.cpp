// Dialogs of the server area: the maximum log size (error and audit) and
// the server selection.
#include <iterator>

#include "resources/dialogs.h"
#include "resources/ids.h"

namespace {

// Both log size dialogs have the same controls; only their titles differ.
constexpr ControlTemplate kLogSizeControls[] = {
    {LogSizeControl::SizeLabel, CTL_STATIC, "Max. Protokollgröße (KB)", 0, 0, 0, 0},
    {LogSizeControl::Size, CTL_ENTRY, "", 0, 0, 5, 0},
    {LogSizeControl::Ok, CTL_PUSHBUTTON, "~OK", CS_DEFAULT, 1, 0, 0},
    {LogSizeControl::Cancel, CTL_PUSHBUTTON, "~Abbruch", 0, 1, 0, 0},
    {LogSizeControl::Help, CTL_HELPBUTTON, "~Hilfe", 0, 1, 0, 0},
};

// Server selection: the name to switch to, then the two-column server list
// under its column headings (their positions place the columns of the rows).
constexpr ControlTemplate kServerSelectControls[] = {
    {ServerSelectControl::ServerNameLabel, CTL_STATIC, "Server setzen auf:", 0, 0, 0, 0},
    {ServerSelectControl::ServerName, CTL_ENTRY, "", 0, 0, 17, 0},
    {ServerSelectControl::NameHeading, CTL_STATIC, "Server-Name", 0, 1, 0, 0},
    {ServerSelectControl::CommentHeading, CTL_STATIC, "Kommentar", 0, 1, 0, 0},
    {ServerSelectControl::ServerList, CTL_LIST, "", CS_BORDER | CS_VSCROLL, 2, 8, 0},
    {ServerSelectControl::Ok, CTL_PUSHBUTTON, "~OK", CS_DEFAULT, 3, 0, 0},
    {ServerSelectControl::Cancel, CTL_PUSHBUTTON, "~Abbruch", 0, 3, 0, 0},
    {ServerSelectControl::Help, CTL_HELPBUTTON, "~Hilfe", 0, 3, 0, 0},
};

}  // namespace

const DialogTemplate kErrorLogSizeDialog = {DialogId::ErrorLogSize, "Fehlerprotokollgröße", kLogSizeControls,
                                            std::size(kLogSizeControls), nullptr};
const DialogTemplate kAuditLogSizeDialog = {DialogId::AuditLogSize, "Prüfprotokollgröße", kLogSizeControls,
                                            std::size(kLogSizeControls), nullptr};
const DialogTemplate kServerSelectDialog = {DialogId::ServerSelect, "Server auswählen", kServerSelectControls,
                                            std::size(kServerSelectControls), nullptr};
