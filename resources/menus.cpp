// The menu bars of the two main windows: resource 1 (faultview) and 3
// (trailview). Both carry the same command ids; only texts and mnemonics differ.
#include <iterator>

#include "resources/resources.h"

namespace {

// ---- faultview (resource 1)
constexpr MenuItemTemplate kErrorFileItems[] = {
    {3, "~Löschen", false},
    {4, "~Drucken...", false},
    {5, "~In Datei ausgeben...", false},
};
constexpr MenuItemTemplate kErrorSelectedItems[] = {
    {7, "~Fehlerdetails...", false},
};
constexpr MenuItemTemplate kErrorViewItems[] = {
    {9, "~Sortieren...", false},
    {10, "~Aktualisieren\tF5", false},
};
constexpr MenuItemTemplate kErrorOptionItems[] = {
    {12, "Server ~auswählen...", false},
    {13, "~Max. Größe angeben...", false},
};
constexpr MenuItemTemplate kErrorHelpItems[] = {
    {18, "Hilfe~index...", false},
    {16, "~Erweiterte Hilfe...", false},
    {15, "~Hilfe für Hilfefunktion...", false},
    {17, "Hilfe für ~Tasten...", false},
    {0, nullptr, true},
    {19, "~Produktinformation...", false},
};
constexpr PullDownTemplate kErrorPullDowns[] = {
    {2, "~Datei", kErrorFileItems, std::size(kErrorFileItems)},
    {6, "~Ausgewählt", kErrorSelectedItems, std::size(kErrorSelectedItems)},
    {8, "~Anzeigen", kErrorViewItems, std::size(kErrorViewItems)},
    {11, "~Optionen", kErrorOptionItems, std::size(kErrorOptionItems)},
    {14, "~Hilfe", kErrorHelpItems, std::size(kErrorHelpItems)},
};
constexpr MenuBarTemplate kErrorMenuBar = {1, kErrorPullDowns, std::size(kErrorPullDowns)};

// ---- trailview (resource 3)
constexpr MenuItemTemplate kAuditFileItems[] = {
    {3, "~Löschen", false},
    {4, "D~rucken...", false},
    {5, "~In Datei ausgeben...", false},
};
constexpr MenuItemTemplate kAuditSelectedItems[] = {
    {7, "~Prüfeintragsdetails...", false},
};
constexpr MenuItemTemplate kAuditViewItems[] = {
    {9, "~Sortieren...", false},
    {10, "A~ktualisieren\tF5", false},
};
constexpr MenuItemTemplate kAuditOptionItems[] = {
    {12, "Server ~auswählen...", false},
    {13, "~Maximale Größe angeben...", false},
};
constexpr MenuItemTemplate kAuditHelpItems[] = {
    {18, "Hilfe~index...", false},
    {16, "~Erweiterte Hilfefunktion...", false},
    {15, "~Hilfe für Hilfe...", false},
    {17, "Hilfe für ~Tasten...", false},
    {0, nullptr, true},
    {19, "~Produktinformation...", false},
};
constexpr PullDownTemplate kAuditPullDowns[] = {
    {2, "~Datei", kAuditFileItems, std::size(kAuditFileItems)},
    {6, "Ausge~wählt", kAuditSelectedItems, std::size(kAuditSelectedItems)},
    {8, "~Anzeigen", kAuditViewItems, std::size(kAuditViewItems)},
    {11, "~Optionen", kAuditOptionItems, std::size(kAuditOptionItems)},
    {14, "~Hilfe", kAuditHelpItems, std::size(kAuditHelpItems)},
};
constexpr MenuBarTemplate kAuditMenuBar = {3, kAuditPullDowns, std::size(kAuditPullDowns)};

}  // namespace

const MenuBarTemplate* FindMenuBar(uint16_t id) {
    switch (id) {
        case 1:
            return &kErrorMenuBar;
        case 3:
            return &kAuditMenuBar;
        default:
            return nullptr;
    }
}
