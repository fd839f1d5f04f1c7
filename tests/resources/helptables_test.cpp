// Help table 20 and its subtables.
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "resources/resources.h"

namespace {

// One row of the window table: the window or dialog, the subtable for its controls and menu items,
// and the panel for the window as a whole.
struct Row {
    uint16_t windowId, subtable, panel;
};

// The ten windows and dialogs come first and the boxes after them. The order matters because the
// test compares row by row.
std::vector<Row> ExpectedRows() {
    std::vector<Row> rows = {{1, 21, 1},      {3, 22, 2},      {10001, 23, 50}, {10101, 24, 51},
                             {10021, 25, 52}, {10121, 26, 53}, {10041, 27, 54}, {10042, 28, 55},
                             {10051, 29, 56}, {10071, 31, 58}};
    for (uint16_t box : {100, 101, 103, 105, 106, 107, 108, 109, 110, 117, 118,
                         119, 120, 123, 124, 125, 126, 127, 128, 129, 130, 131}) {
        // Every box uses subtable 32, which is empty, and its own id as the panel: box 103 gives
        // {103, 32, 103}.
        rows.push_back({box, 32, box});
    }
    return rows;
}

using Pairs = std::vector<std::pair<uint16_t, uint16_t>>;
// For dialogs whose controls all lead to one panel. AllTo({10012, 10013}, 50) gives {10012, 50}
// and {10013, 50}, in the order of the ids, which the comparison relies on.
Pairs AllTo(std::initializer_list<uint16_t> ids, uint16_t panel) {
    Pairs pairs;
    for (uint16_t id : ids) pairs.push_back({id, panel});
    return pairs;
}

// clang-format off
const std::map<uint16_t, Pairs> kSubtables = {
    {21, {{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 7}, {7, 7}, {8, 10}, {9, 10}, {10, 10},
          {11, 14}, {13, 14}, {12, 14}, {14, 18}, {15, 21}, {16, 20}, {17, 22}, {18, 19}, {19, 18}}},
    {22, {{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 7}, {7, 7}, {8, 10}, {9, 10}, {10, 10},
          {11, 14}, {13, 14}, {12, 14}, {14, 18}, {15, 18}, {16, 18}, {17, 18}, {18, 18}, {19, 18}}},
    {23, AllTo({10012, 10013, 10011, 10014}, 50)},
    {24, AllTo({10112, 10113, 10111, 10116}, 51)},
    {25, AllTo({10024, 10025, 10026, 10027, 10028, 10029}, 52)},
    {26, AllTo({10124, 10125, 10127, 10128, 10129, 10130, 10131}, 53)},
    {27, AllTo({10045, 10046, 10047, 10048}, 54)},
    {28, AllTo({10045, 10046, 10047, 10048}, 55)},
    {29, AllTo({10054, 10055, 10056, 10057}, 56)},
    {31, AllTo({10074, 10077, 10078, 10079, 10080}, 58)},
    {32, {}},
};
// clang-format on

TEST(HelpTable, WindowRowsAreThoseOfTableTwenty) {
    const HelpTable* table = FindHelpTable(20);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->id, 20);
    const std::vector<Row> expected = ExpectedRows();
    // Must hold before the loop, which reads table->rows up to the expected size.
    ASSERT_EQ(table->rowCount, expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(table->rows[i].windowId, expected[i].windowId) << i;
        EXPECT_EQ(table->rows[i].subtableId, expected[i].subtable) << expected[i].windowId;
        EXPECT_EQ(table->rows[i].extendedPanel, expected[i].panel) << expected[i].windowId;
    }
    // 21 is the id of a subtable, and subtables must not be found as tables.
    EXPECT_EQ(FindHelpTable(21), nullptr);
    EXPECT_EQ(FindHelpTable(0), nullptr);
}

TEST(HelpTable, SubtablesMapControlsAndMenuItemsToPanels) {
    const HelpTable& table = *FindHelpTable(20);
    ASSERT_EQ(table.subtableCount, kSubtables.size());
    for (uint16_t s = 0; s < table.subtableCount; ++s) {
        const HelpSubtable& subtable = table.subtables[s];
        SCOPED_TRACE("subtable " + std::to_string(subtable.id));
        // Subtables are looked up by id, so their order in the table is free. The rows inside one
        // are compared by position, which is why 13 stands before 12 in the expected lists.
        auto expected = kSubtables.find(subtable.id);
        // An id that is not expected gives end(), which must not be dereferenced in the next
        // check.
        ASSERT_NE(expected, kSubtables.end());
        ASSERT_EQ(subtable.count, expected->second.size());
        for (uint16_t r = 0; r < subtable.count; ++r) {
            EXPECT_EQ(subtable.rows[r].id, expected->second[r].first);
            EXPECT_EQ(subtable.rows[r].panel, expected->second[r].second);
        }
    }
    // Every subtable that a window row names exists.
    for (uint16_t r = 0; r < table.rowCount; ++r) {
        // Looks in the expected map, whose ids were compared with the table's subtables above. A
        // window row with any other subtable id fails here.
        EXPECT_TRUE(kSubtables.count(table.rows[r].subtableId)) << table.rows[r].windowId;
    }
}

}  // namespace
