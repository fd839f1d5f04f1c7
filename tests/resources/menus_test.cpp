// Menu bars and accelerator tables of both programs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/resources.h"

namespace {

// One expected menu item. A separator has id 0 besides its null text.
struct Item {
    uint16_t id;
    const char* text;  // null: separator
};
struct PullDown {
    uint16_t id;
    const char* text;
    std::vector<Item> items;
};

// The items stand in the order they have on screen, not by id: the help menu runs 18, 16, 15, 17,
// then the separator and 19. A tab in a text comes before the name of its key.
const std::vector<PullDown> kFaultviewBar = {
    {2, "~Datei", {{3, "~Löschen"}, {4, "~Drucken..."}, {5, "~In Datei ausgeben..."}}},
    {6, "~Ausgewählt", {{7, "~Fehlerdetails..."}}},
    {8, "~Anzeigen", {{9, "~Sortieren..."}, {10, "~Aktualisieren\tF5"}}},
    {11, "~Optionen", {{12, "Server ~auswählen..."}, {13, "~Max. Größe angeben..."}}},
    {14,
     "~Hilfe",
     {{18, "Hilfe~index..."},
      {16, "~Erweiterte Hilfe..."},
      {15, "~Hilfe für Hilfefunktion..."},
      {17, "Hilfe für ~Tasten..."},
      {0, nullptr},
      {19, "~Produktinformation..."}}},
};

// Has the same ids in the same order as the other bar, so only texts differ, some of them just in
// the place of the tilde.
const std::vector<PullDown> kTrailviewBar = {
    {2, "~Datei", {{3, "~Löschen"}, {4, "D~rucken..."}, {5, "~In Datei ausgeben..."}}},
    {6, "Ausge~wählt", {{7, "~Prüfeintragsdetails..."}}},
    {8, "~Anzeigen", {{9, "~Sortieren..."}, {10, "A~ktualisieren\tF5"}}},
    {11, "~Optionen", {{12, "Server ~auswählen..."}, {13, "~Maximale Größe angeben..."}}},
    {14,
     "~Hilfe",
     {{18, "Hilfe~index..."},
      {16, "~Erweiterte Hilfefunktion..."},
      {15, "~Hilfe für Hilfe..."},
      {17, "Hilfe für ~Tasten..."},
      {0, nullptr},
      {19, "~Produktinformation..."}}},
};

// Compares one menu bar with its expectation at every level. The ASSERT checks leave only this
// function, but nothing follows it in the tests that call it.
void ExpectMenuBar(uint16_t resourceId, const std::vector<PullDown>& expected) {
    const MenuBarTemplate* bar = FindMenuBar(resourceId);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->id, resourceId);
    // This check and the one on itemCount keep the loops, which run to the expected sizes, inside
    // the arrays of the template.
    ASSERT_EQ(bar->pullDownCount, expected.size());
    for (size_t p = 0; p < expected.size(); ++p) {
        const PullDownTemplate& pullDown = bar->pullDowns[p];
        SCOPED_TRACE("pull-down " + std::to_string(expected[p].id));
        EXPECT_EQ(pullDown.id, expected[p].id);
        EXPECT_STREQ(pullDown.text, expected[p].text);
        ASSERT_EQ(pullDown.itemCount, expected[p].items.size());
        for (size_t i = 0; i < expected[p].items.size(); ++i) {
            const MenuItemTemplate& item = pullDown.items[i];
            const Item& want = expected[p].items[i];
            EXPECT_EQ(item.id, want.id);
            // A separator is recognised by its missing text and must also be disabled; every real
            // item must start enabled.
            if (want.text == nullptr) {
                EXPECT_EQ(item.text, nullptr);
                EXPECT_TRUE(item.disabled) << "the separator is disabled";
            } else {
                EXPECT_STREQ(item.text, want.text);
                EXPECT_FALSE(item.disabled) << item.text;
            }
        }
    }
}

TEST(MenuBars, FaultviewBarHasEveryItemInOrder) { ExpectMenuBar(1, kFaultviewBar); }
TEST(MenuBars, TrailviewBarHasEveryItemInOrder) { ExpectMenuBar(3, kTrailviewBar); }

TEST(MenuBars, OnlyResourcesOneAndThreeExist) {
    EXPECT_EQ(FindMenuBar(0), nullptr);
    EXPECT_EQ(FindMenuBar(2), nullptr);
    EXPECT_EQ(FindMenuBar(20), nullptr);
}

TEST(Accelerators, BothTablesMapTheFourKeys) {
    for (uint16_t id : {1, 3}) {
        const AcceleratorTable* table = FindAcceleratorTable(id);
        ASSERT_NE(table, nullptr) << id;
        EXPECT_EQ(table->id, id);
        // Together with the four different keys found below, a count of 4 proves that the table
        // has no further entry and no key twice.
        ASSERT_EQ(table->count, 4u);
        // Returns the command of the first entry with the key, or -1, which is none of the
        // expected commands, so a missing key fails its comparison.
        auto commandOf = [&](AcceleratorKey key) -> int {
            for (uint16_t i = 0; i < table->count; ++i) {
                if (table->entries[i].key == key) return table->entries[i].command;
            }
            return -1;
        };
        // F1 and F5 give the ids of menu items, 16 for the extended help and 10 for refreshing, so
        // key and menu lead to the same command. 20 and 21 have no item in either bar.
        EXPECT_EQ(commandOf(KEY_F1), 16);
        EXPECT_EQ(commandOf(KEY_ESC), 21);
        EXPECT_EQ(commandOf(KEY_F3), 20);
        EXPECT_EQ(commandOf(KEY_F5), 10);
    }
    EXPECT_EQ(FindAcceleratorTable(2), nullptr);
}

}  // namespace
