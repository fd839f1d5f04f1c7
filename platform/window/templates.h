// Data types of the resource set that the window layer builds windows from:
// dialog templates, menu bars and accelerator tables. The data itself lives
// in resources/; this header only says its shape. No Qt here.
#pragma once

#include <cstdint>

enum ControlKind : uint16_t {
    CTL_STATIC = 1,      // static text (label or column heading)
    CTL_GROUPBOX = 2,    // frames the controls that follow it, up to its `frames` count
    CTL_RADIO = 3,       // radio button; the program sets its state (no automatic toggling)
    CTL_CHECKBOX = 4,    // check box; the program sets its state (no automatic toggling)
    CTL_PUSHBUTTON = 5,  // sends MSG_COMMAND with its id
    CTL_HELPBUTTON = 6,  // sends MSG_HELP with its id; never closes the dialog
    CTL_ENTRY = 7,       // single-line entry field
    CTL_TEXTFIELD = 8,   // read-only text field (one line, or several with CS_WRAP)
    CTL_MULTILINE = 9,   // multi-line field
    CTL_LIST = 10,       // list whose rows the dialog draws (MSG_DRAWITEM)
    CTL_ICON = 11        // the program's icon (text names nothing)
};

enum ControlStyle : uint32_t {
    CS_DEFAULT = 0x0001,    // default push button
    CS_READONLY = 0x0002,
    CS_WRAP = 0x0004,       // words wrapped
    CS_VSCROLL = 0x0008,    // vertical scroll bar
    CS_BORDER = 0x0010,
    CS_MONOSPACE = 0x0020,  // fixed-pitch font (hexadecimal dumps)
    CS_CENTER = 0x0040      // centred text
};

struct ControlTemplate {
    uint16_t id;
    ControlKind kind;
    const char* text;    // UTF-8 in the resource source; the layer shows it as given
    uint32_t style;      // ControlStyle bits
    uint16_t row;        // layout row (controls of one row stand side by side)
    uint16_t limit;      // entry fields: maximum characters (0 = none); text fields: lines shown
    uint16_t frames;     // group boxes: how many following controls they frame
};

struct DialogTemplate {
    uint16_t id;
    const char* title;   // UTF-8 in the resource source
    const ControlTemplate* controls;
    uint16_t controlCount;
    const char* const* iconXpm;  // image of CTL_ICON controls (XPM data), or null
};

// Menu bar: top-level pull-downs with their items. '~' marks the mnemonic,
// '\t' separates the accelerator text.
struct MenuItemTemplate {
    uint16_t id;         // 0 for a separator
    const char* text;    // UTF-8; null for a separator
    bool disabled;       // initial state
};
struct PullDownTemplate {
    uint16_t id;
    const char* text;
    const MenuItemTemplate* items;
    uint16_t itemCount;
};
struct MenuBarTemplate {
    uint16_t id;
    const PullDownTemplate* pullDowns;
    uint16_t pullDownCount;
};

enum AcceleratorKey : uint16_t { KEY_F1 = 1, KEY_F3 = 3, KEY_F5 = 5, KEY_ESC = 27 };
struct AcceleratorTemplate {
    AcceleratorKey key;
    uint16_t command;
};
struct AcceleratorTable {
    uint16_t id;
    const AcceleratorTemplate* entries;
    uint16_t count;
};

// Resources the window layer looks up by id when it builds a frame window:
// the application registers them once at start.
struct FrameResources {
    uint16_t id;
    const MenuBarTemplate* menuBar;
    const AcceleratorTable* accelerators;
    const char* const* iconXpm;  // the program's icon as XPM data; may be null
};
void RegisterFrameResources(const FrameResources& resources);
