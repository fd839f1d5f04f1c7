// The help facility: help instances made from a help library and a help
// table, panels shown by number in a help window of our own, an index, help
// for help, keys help and extended help through the help tables. It never
// blocks the program (the help window is modeless).
#pragma once

#include <cstdint>
#include <string>

#include "platform/window/window.h"

// Help table (resource): one row per window id -> subtable and extended-help panel.
struct HelpSubtableRow {
    uint16_t id;  // control or menu item id
    uint16_t panel;
};
struct HelpSubtable {
    uint16_t id;
    const HelpSubtableRow* rows;
    uint16_t count;
};
struct HelpTableRow {
    uint16_t windowId;
    uint16_t subtableId;
    uint16_t extendedPanel;
};
struct HelpTable {
    uint16_t id;
    const HelpTableRow* rows;
    uint16_t rowCount;
    const HelpSubtable* subtables;
    uint16_t subtableCount;
};

struct HelpInstanceSpec {
    const HelpTable* table = nullptr;
    std::string windowTitle;  // code page text
    std::string library;      // a system path, or a bare name looked for along the search path
};

struct HelpObject;
using HelpInstance = HelpObject*;

// Null when the library cannot be found or read.
HelpInstance CreateHelpInstance(const HelpInstanceSpec& desc);
bool AssociateHelpInstance(HelpInstance instance, WinHandle frame);
void DestroyHelpInstance(HelpInstance instance);

void HelpShowHelpForHelp(HelpInstance instance);
// Extended help of a window id (help table row), e.g. the frame (1 or 3) or a dialog.
void HelpShowExtended(HelpInstance instance, uint16_t windowId);
// Keys help: asks the associated frame's client window (MSG_KEYSHELP) for the panel.
void HelpShowKeys(HelpInstance instance);
void HelpShowIndex(HelpInstance instance);
void HelpShowPanel(HelpInstance instance, uint16_t panel);
// F1 on a focused control of a window: the panel of the window's subtable, else its extended panel.
void HelpShowForControl(HelpInstance instance, uint16_t windowId, uint16_t controlId);

// Test hooks: the panel last shown (0 before the first; the facility's own
// pages as below), and the library search path (a list of directories; the
// empty text restores the default search path).
constexpr uint16_t kHelpIndexPage = 0xFFFE;    // the index of all panels
constexpr uint16_t kHelpForHelpPage = 0xFFFF;  // the facility's page on using help
uint16_t LastShownHelpPanel(HelpInstance instance);
void SetHelpSearchPath(const std::string& colonSeparatedDirectories);
// The help window of an instance, shown or not (tests look at it); null before
// anything was shown or without a window system.
struct HelpWindowInfo {
    bool exists = false;
    bool visible = false;
    std::string title;       // window title, UTF-8
    std::string panelTitle;  // title of the page shown, UTF-8
    std::string panelText;   // plain text of the page shown, UTF-8
    int indexEntries = 0;    // entries in the index list
};
HelpWindowInfo QueryHelpWindow(HelpInstance instance);
