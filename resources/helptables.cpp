// Help table 20 of both programs: for each window id its subtable (control or
// menu item id -> panel) and its extended-help panel. Message boxes are found
// by their help id and show the panel of the same number.
#include <iterator>

#include "resources/resources.h"

namespace {

// 21: faultview main window (menu items)
constexpr HelpSubtableRow kFaultviewMain[] = {
    {2, 3},   {3, 3},   {4, 3},   {5, 3},   {6, 7},   {7, 7},   {8, 10},  {9, 10},  {10, 10},
    {11, 14}, {13, 14}, {12, 14}, {14, 18}, {15, 21}, {16, 20}, {17, 22}, {18, 19}, {19, 18},
};
// 22: trailview main window (menu items)
constexpr HelpSubtableRow kTrailviewMain[] = {
    {2, 3},   {3, 3},   {4, 3},   {5, 3},   {6, 7},   {7, 7},   {8, 10},  {9, 10},  {10, 10},
    {11, 14}, {13, 14}, {12, 14}, {14, 18}, {15, 18}, {16, 18}, {17, 18}, {18, 18}, {19, 18},
};
constexpr HelpSubtableRow kErrorDetails[] = {{10012, 50}, {10013, 50}, {10011, 50}, {10014, 50}};
constexpr HelpSubtableRow kAuditDetails[] = {{10112, 51}, {10113, 51}, {10111, 51}, {10116, 51}};
constexpr HelpSubtableRow kErrorSort[] = {{10024, 52}, {10025, 52}, {10026, 52},
                                          {10027, 52}, {10028, 52}, {10029, 52}};
constexpr HelpSubtableRow kAuditSort[] = {{10124, 53}, {10125, 53}, {10127, 53}, {10128, 53},
                                          {10129, 53}, {10130, 53}, {10131, 53}};
constexpr HelpSubtableRow kErrorLogSize[] = {{10045, 54}, {10046, 54}, {10047, 54}, {10048, 54}};
constexpr HelpSubtableRow kAuditLogSize[] = {{10045, 55}, {10046, 55}, {10047, 55}, {10048, 55}};
constexpr HelpSubtableRow kPrint[] = {{10054, 56}, {10055, 56}, {10056, 56}, {10057, 56}};
constexpr HelpSubtableRow kServerSelect[] = {{10074, 58}, {10077, 58}, {10078, 58}, {10079, 58}, {10080, 58}};

constexpr HelpSubtable kSubtables[] = {
    {21, kFaultviewMain, std::size(kFaultviewMain)},
    {22, kTrailviewMain, std::size(kTrailviewMain)},
    {23, kErrorDetails, std::size(kErrorDetails)},
    {24, kAuditDetails, std::size(kAuditDetails)},
    {25, kErrorSort, std::size(kErrorSort)},
    {26, kAuditSort, std::size(kAuditSort)},
    {27, kErrorLogSize, std::size(kErrorLogSize)},
    {28, kAuditLogSize, std::size(kAuditLogSize)},
    {29, kPrint, std::size(kPrint)},
    {31, kServerSelect, std::size(kServerSelect)},
    {32, nullptr, 0},  // message boxes: no controls of their own
};

constexpr HelpTableRow kRows[] = {
    {1, 21, 1},  // faultview frame window
    {3, 22, 2},  // trailview frame window
    {10001, 23, 50},
    {10101, 24, 51},
    {10021, 25, 52},
    {10121, 26, 53},
    {10041, 27, 54},
    {10042, 28, 55},
    {10051, 29, 56},
    {10071, 31, 58},
    // Message boxes, by help id.
    {100, 32, 100},
    {101, 32, 101},
    {103, 32, 103},
    {105, 32, 105},
    {106, 32, 106},
    {107, 32, 107},
    {108, 32, 108},
    {109, 32, 109},
    {110, 32, 110},
    {117, 32, 117},
    {118, 32, 118},
    {119, 32, 119},
    {120, 32, 120},
    {123, 32, 123},
    {124, 32, 124},
    {125, 32, 125},
    {126, 32, 126},
    {127, 32, 127},
    {128, 32, 128},
    {129, 32, 129},
    {130, 32, 130},
    {131, 32, 131},
};

constexpr HelpTable kHelpTable = {20, kRows, std::size(kRows), kSubtables, std::size(kSubtables)};

}  // namespace

const HelpTable* FindHelpTable(uint16_t id) { return id == kHelpTable.id ? &kHelpTable : nullptr; }
