// The menu bars of the two main windows: resource 1 (faultview) and 3
// (trailview). Both carry the same command ids; only texts and mnemonics differ.
#include <iterator>

#include "resources/ids.h"
#include "resources/resources.h"

namespace {

// ---- faultview (resource 1)
constexpr MenuItemTemplate kErrorFileItems[] = {
    {CommandId::ClearLog, "~Löschen", false},
    {CommandId::Print, "~Drucken...", false},
    {CommandId::SaveToFile, "~In Datei ausgeben...", false},
};
// A single command still gets an array, so that the pull-down can take its count, here 1, from
// std::size like the others.
constexpr MenuItemTemplate kErrorSelectedItems[] = {
    {CommandId::Details, "~Fehlerdetails...", false},
};
// The text after the tab only shows the key. The key itself is bound to the Refresh command in the
// accelerator table, so both places must change together.
constexpr MenuItemTemplate kErrorViewItems[] = {
    {CommandId::Sort, "~Sortieren...", false},
    {CommandId::Refresh, "~Aktualisieren\tF5", false},
};
constexpr MenuItemTemplate kErrorOptionItems[] = {
    {CommandId::SelectServer, "Server ~auswählen...", false},
    {CommandId::MaximumLogSize, "~Max. Größe angeben...", false},
};
// The entry with id 0, no text and the flag set is a separator. It counts as an item, so std::size
// gives 6 for five commands, and code that walks the items must test the flag before it uses the
// text.
constexpr MenuItemTemplate kErrorHelpItems[] = {
    {CommandId::HelpIndex, "Hilfe~index...", false},
    {CommandId::ExtendedHelp, "~Erweiterte Hilfe...", false},
    {CommandId::HelpForHelp, "~Hilfe für Hilfefunktion...", false},
    {CommandId::KeysHelp, "Hilfe für ~Tasten...", false},
    {0, nullptr, true},
    {CommandId::ProductInformation, "~Produktinformation...", false},
};
// Pull-down ids share one number range with the commands: File is 2 and its items are 3 to 5. The
// help subtable of the main window lists both kinds by that number, so a new id must not repeat
// one from either enum.
constexpr PullDownTemplate kErrorPullDowns[] = {
    {PullDownId::File, "~Datei", kErrorFileItems, std::size(kErrorFileItems)},
    {PullDownId::Selected, "~Ausgewählt", kErrorSelectedItems, std::size(kErrorSelectedItems)},
    {PullDownId::View, "~Anzeigen", kErrorViewItems, std::size(kErrorViewItems)},
    {PullDownId::Options, "~Optionen", kErrorOptionItems, std::size(kErrorOptionItems)},
    {PullDownId::Help, "~Hilfe", kErrorHelpItems, std::size(kErrorHelpItems)},
};
// The bar points to the pull-downs and these point to their items, which is why the definitions
// run from the items outwards. All of it has static storage, so the pointers stay valid.
constexpr MenuBarTemplate kErrorMenuBar = {ResourceId::Faultview, kErrorPullDowns,
                                           std::size(kErrorPullDowns)};

// ---- trailview (resource 3)
constexpr MenuItemTemplate kAuditFileItems[] = {
    {CommandId::ClearLog, "~Löschen", false},
    {CommandId::Print, "D~rucken...", false},
    {CommandId::SaveToFile, "~In Datei ausgeben...", false},
};
constexpr MenuItemTemplate kAuditSelectedItems[] = {
    {CommandId::Details, "~Prüfeintragsdetails...", false},
};
// The tilde stands before the mnemonic letter, here S and k; two items of one pull-down need
// different letters.
constexpr MenuItemTemplate kAuditViewItems[] = {
    {CommandId::Sort, "~Sortieren...", false},
    {CommandId::Refresh, "A~ktualisieren\tF5", false},
};
constexpr MenuItemTemplate kAuditOptionItems[] = {
    {CommandId::SelectServer, "Server ~auswählen...", false},
    {CommandId::MaximumLogSize, "~Maximale Größe angeben...", false},
};
// Items appear in array order, not in id order: the index (18) comes first and the product
// information (19) last, after the separator.
constexpr MenuItemTemplate kAuditHelpItems[] = {
    {CommandId::HelpIndex, "Hilfe~index...", false},
    {CommandId::ExtendedHelp, "~Erweiterte Hilfefunktion...", false},
    {CommandId::HelpForHelp, "~Hilfe für Hilfe...", false},
    {CommandId::KeysHelp, "Hilfe für ~Tasten...", false},
    {0, nullptr, true},
    {CommandId::ProductInformation, "~Produktinformation...", false},
};
// The ids and their order match the faultview bar, so code that works by command or pull-down id
// can serve both windows.
constexpr PullDownTemplate kAuditPullDowns[] = {
    {PullDownId::File, "~Datei", kAuditFileItems, std::size(kAuditFileItems)},
    {PullDownId::Selected, "Ausge~wählt", kAuditSelectedItems, std::size(kAuditSelectedItems)},
    {PullDownId::View, "~Anzeigen", kAuditViewItems, std::size(kAuditViewItems)},
    {PullDownId::Options, "~Optionen", kAuditOptionItems, std::size(kAuditOptionItems)},
    {PullDownId::Help, "~Hilfe", kAuditHelpItems, std::size(kAuditHelpItems)},
};
constexpr MenuBarTemplate kAuditMenuBar = {ResourceId::Trailview, kAuditPullDowns,
                                           std::size(kAuditPullDowns)};

}  // namespace

// Returns a pointer to static data for id 1 or 3 and null for any other id.
const MenuBarTemplate* FindMenuBar(uint16_t id) {
    switch (id) {
        case ResourceId::Faultview:
            return &kErrorMenuBar;
        case ResourceId::Trailview:
            return &kAuditMenuBar;
        default:
            return nullptr;
    }
}
