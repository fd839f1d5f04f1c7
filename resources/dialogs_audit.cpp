// Dialogs of trailview: audit event details and the audit sort order.
#include <iterator>

#include "resources/dialogs.h"
#include "resources/ids.h"

namespace {

// Builds two constant templates, for the details of one audit entry and for the audit sort order.
// Each template joins a dialog id and a title to an array of control rows, and FindDialogTemplate
// hands it out by id. Controls with the same row number share a line, as the four details buttons
// do in row 6. The style defined here is for the description, which scrolls because its text can
// be longer than the field.
constexpr uint32_t kMultiLine = CS_READONLY | CS_WRAP | CS_BORDER | CS_VSCROLL;

// Details: label and value side by side; the description below its label.
constexpr ControlTemplate kAuditDetailsControls[] = {
    {AuditDetailsControl::UserLabel, CTL_STATIC, "Benutzer-ID", 0, 0, 0, 0},
    {AuditDetailsControl::User, CTL_TEXTFIELD, "", 0, 0, 1, 0},
    {AuditDetailsControl::WorkstationLabel, CTL_STATIC, "Datenstation", 0, 1, 0, 0},
    {AuditDetailsControl::Workstation, CTL_TEXTFIELD, "", 0, 1, 1, 0},
    {AuditDetailsControl::EventLabel, CTL_STATIC, "Ereignis", 0, 2, 0, 0},
    {AuditDetailsControl::Event, CTL_TEXTFIELD, "", CS_WRAP, 2, 2, 0},
    {AuditDetailsControl::TimeLabel, CTL_STATIC, "Empfangsdatum/-zeit", 0, 3, 0, 0},
    {AuditDetailsControl::Time, CTL_TEXTFIELD, "", 0, 3, 1, 0},
    {AuditDetailsControl::DescriptionLabel, CTL_STATIC, "Beschreibung", 0, 4, 0, 0},
    {AuditDetailsControl::Description, CTL_MULTILINE, "", kMultiLine, 5, 6, 0},
    {AuditDetailsControl::Next, CTL_PUSHBUTTON, "~Nächster", CS_DEFAULT, 6, 0, 0},
    {AuditDetailsControl::Previous, CTL_PUSHBUTTON, "~Vorheriger", 0, 6, 0, 0},
    {AuditDetailsControl::Close, CTL_PUSHBUTTON, "~Schließen", 0, 6, 0, 0},
    {AuditDetailsControl::Help, CTL_HELPBUTTON, "~Hilfe", 0, 6, 0, 0},
};

// Sort: order (two radio buttons) and grouping (two check boxes), each in its group box.
// clang-format off
constexpr ControlTemplate kAuditSortControls[] = {
    {AuditSortControl::OrderBox, CTL_GROUPBOX, "Reihenfolge", 0, 0, 0, 2},
    {AuditSortControl::Oldest, CTL_RADIO, "Ä~ltester zuerst", 0, 1, 0, 0},
    {AuditSortControl::Newest, CTL_RADIO, "~Neuester zuerst", 0, 2, 0, 0},
    {AuditSortControl::GroupBox, CTL_GROUPBOX, "Gruppieren nach", 0, 3, 0, 2},
    {AuditSortControl::ByUser, CTL_CHECKBOX, "~Benutzer-ID", 0, 4, 0, 0},
    {AuditSortControl::ByEvent, CTL_CHECKBOX, "~Prüfereignis", 0, 5, 0, 0},
    {AuditSortControl::Ok, CTL_PUSHBUTTON, "~OK", CS_DEFAULT, 6, 0, 0},
    {AuditSortControl::Cancel, CTL_PUSHBUTTON, "~Abbruch", 0, 6, 0, 0},
    {AuditSortControl::Help, CTL_HELPBUTTON, "~Hilfe", 0, 6, 0, 0},
};
// clang-format on

}  // namespace

// The last field is null because this dialog shows no icon; the About templates put their XPM data
// there. The help table lists this dialog's buttons by plain number (10111, 10112, 10113 and
// 10116), so a change of these ids must be made there too.
const DialogTemplate kAuditDetailsDialog = {DialogId::AuditDetails, "Prüfereignisdetails",
                                            kAuditDetailsControls, std::size(kAuditDetailsControls), nullptr};
// A group box is followed directly by its members and its last value counts them: OrderBox in row
// 0 has 2, the radio buttons in rows 1 and 2. Adding a member means raising that count and moving
// the later rows down.
const DialogTemplate kAuditSortDialog = {DialogId::AuditSort, "Prüfprotokoll sortieren", kAuditSortControls,
                                         std::size(kAuditSortControls), nullptr};
