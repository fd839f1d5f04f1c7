// The window layer: windows with procedures and numbered messages, dialogs
// built from templates, controls addressed by id, message boxes, pointers,
// the task-list entry, the standard file dialog and the record view.
// Implemented on Qt in platform/window/*.cpp; callers never see Qt.
//
// All texts crossing this interface are byte strings in the active code page
// (437 by default); the layer converts to and from Unicode at its boundary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/window/templates.h"

struct WindowObject;
using WinHandle = WindowObject*;
using MsgParam = std::uintptr_t;
using MsgResult = std::uintptr_t;
using WindowProc = MsgResult (*)(WinHandle window, uint32_t msg, MsgParam p1, MsgParam p2);

// ---- Messages of the layer (below 4096); 4096 and up belong to the application.
enum : uint32_t {
    MSG_CREATE = 1,       // window created (before it is shown)
    MSG_DESTROY = 2,      // window about to be destroyed
    MSG_SIZE = 3,         // p1 = new width, p2 = new height of the client area
    MSG_PAINT = 4,        // client area needs painting
    MSG_COMMAND = 5,      // p1 = command id, p2 = CommandSource
    MSG_CONTROL = 6,      // p1 = control id | (notification code << 16), p2 = notification data
    MSG_MENUOPEN = 7,     // p1 = id of the pull-down about to open
    MSG_MOUSEMOVE = 8,    // mouse moved over the window
    MSG_CLOSE = 9,        // user or program asks the window to close
    MSG_HELP = 10,        // p1 = id of the focused control or button that asked for help
    MSG_KEYSHELP = 11,    // help facility asks for the keys-help panel; answer the panel number
    MSG_INITDIALOG = 12,  // dialog created; p2 = creation parameter; return 1 when the procedure set the focus
    MSG_DRAWITEM = 13,    // owner-drawn list row; p2 = DrawItemRequest*; return 1 when drawn
    MSG_QUIT = 14,        // ends RunMessageLoop
    MSG_USER = 4096
};

// The two 16-bit words a message parameter may carry (MSG_CONTROL: the
// control id low, the notification code high).
constexpr uint16_t LowWord(MsgParam param) { return static_cast<uint16_t>(param & 0xFFFF); }
constexpr uint16_t HighWord(MsgParam param) { return static_cast<uint16_t>((param >> 16) & 0xFFFF); }
constexpr MsgParam MakeParam(uint16_t low, uint16_t high) {
    return static_cast<MsgParam>(low) | static_cast<MsgParam>(high) << 16;
}

namespace CommandSource {
enum : uint32_t { Menu = 1, Accelerator = 2, PushButton = 3, Other = 4 };
}

// Command id of the cancel key (Esc) in a dialog; the default dialog procedure
// dismisses the dialog with 0 on it.
namespace DialogCommand {
enum : uint16_t { Cancel = 2 };
}

// Notification codes carried in MSG_CONTROL.
enum : uint16_t {
    NOTIFY_CLICKED = 1,        // button, radio button or check box clicked
    NOTIFY_DBLCLICKED = 2,     // radio button double-clicked
    NOTIFY_LIST_SELECT = 3,    // list selection changed
    NOTIFY_LIST_ENTER = 4,     // list row chosen by Enter or double click
    NOTIFY_ENTRY_CHANGED = 5,  // entry field text changed
    NOTIFY_RECORD_ENTER = 106  // record view: a record was chosen by Enter or double click
};

// ---- Process and message loop
bool InitWindowSystem(int& argc, char** argv);  // once, on the window thread
void EndWindowSystem();
int RunMessageLoop();                 // dispatches until MSG_QUIT is posted to any window
bool PostMsg(WinHandle window, uint32_t msg, MsgParam p1 = 0, MsgParam p2 = 0);  // any thread
MsgResult SendMsg(WinHandle window, uint32_t msg, MsgParam p1 = 0, MsgParam p2 = 0);  // window thread
MsgResult DefaultWindowProc(WinHandle window, uint32_t msg, MsgParam p1, MsgParam p2);
MsgResult DefaultDialogProc(WinHandle dialog, uint32_t msg, MsgParam p1, MsgParam p2);
void ProcessPendingMessages();        // lets queued work run (tests, long loops)

// ---- Frame and client windows
struct FrameSpec {
    const char* title = "";           // code page text
    uint16_t resourceId = 0;          // menu bar, accelerators, icon
    WindowProc clientProc = nullptr;  // procedure of the client window
    const char* className = "";
};
// Creates the frame (hidden) and its client window; the client receives MSG_CREATE.
WinHandle CreateFrameWindow(const FrameSpec& desc, WinHandle* clientOut);
void DestroyWindow(WinHandle window);
WinHandle ParentOf(WinHandle window);  // client -> frame, control -> dialog
WinHandle OwnerOf(WinHandle window);   // dialog -> owner window
WinHandle FrameClient(WinHandle frame);  // frame -> its client window (null when none)
uint16_t WindowId(WinHandle window);
void SetWindowText(WinHandle window, const std::string& text);
std::string WindowText(WinHandle window);
void ShowWindow(WinHandle window, bool visible);
bool IsWindowVisible(WinHandle window);
void ActivateWindow(WinHandle window);
void InvalidateWindow(WinHandle window);
void SetFocusWindow(WinHandle window);
WinHandle FocusWindow();
WinHandle ActiveWindow();
bool IsWindowEnabled(WinHandle window);
void UpdateWindow(WinHandle window);  // repaint now
// With the phase trace on (platform/base/trace.h): writes `phase` once the
// top-level window of `window` has next painted and handed its picture to the display.
void TraceWhenPainted(WinHandle window, const char* phase);

// Geometry in screen pixels with the origin at the bottom-left corner of the
// screen (y counts up). For a top-level window the rectangle is its frame.
struct WinRect {
    int32_t x = 0, y = 0, width = 0, height = 0;
};
WinRect QueryWindowRect(WinHandle window);
void SetWindowRect(WinHandle window, const WinRect& rect);
void MoveWindowTo(WinHandle window, int32_t x, int32_t y);
WinRect DesktopRect();
WinRect ChildRect(WinHandle dialog, uint16_t controlId);  // relative to the dialog

enum class SystemValue { ScreenWidth = 1, ScreenHeight = 2 };
int32_t QuerySystemValue(SystemValue value);
int32_t DefaultFontLineHeight(WinHandle window);  // line height of the window's font

// ---- Task list (on Linux: the window and application title)
using TaskEntry = uint32_t;
TaskEntry AddTaskListEntry(WinHandle frame, const std::string& title);
void ChangeTaskListEntry(TaskEntry entry, const std::string& title);
std::string TaskListTitle(TaskEntry entry);

// ---- Menus of a frame window
WinHandle FrameMenuBar(WinHandle frame);  // null when the frame has none
bool MenuEnableItem(WinHandle menuBar, uint16_t itemId, bool enable);  // searches submenus
bool MenuItemEnabled(WinHandle menuBar, uint16_t itemId);
std::string MenuItemText(WinHandle menuBar, uint16_t itemId);  // with '~' and tab as in the template
// Test hook: chooses an item as the user would: its pull-down announces itself
// (MSG_MENUOPEN), then, if the item is enabled, MSG_COMMAND follows. False when
// the item does not exist or is disabled.
bool MenuChooseItem(WinHandle menuBar, uint16_t itemId);

// ---- Mouse pointer (any thread; changes from other threads are queued)
enum PointerKind : uint32_t { POINTER_ARROW = 1, POINTER_WAIT = 2 };
void SetPointer(PointerKind kind);
PointerKind CurrentPointer();

// ---- Dialogs from templates
// Runs a modal dialog; returns the value given to DismissDialog.
// Push buttons send MSG_COMMAND (CommandSource::PushButton), help buttons and F1 send
// MSG_HELP (the button's id, or the id of the control that has the focus),
// Esc sends MSG_COMMAND with DialogCommand::Cancel, the close button of the title bar
// sends MSG_CLOSE. Radio buttons and check boxes never change their state by
// themselves: a click sends MSG_CONTROL (id | NOTIFY_CLICKED << 16) and the
// procedure sets the state. Enter presses the focused push button, else the
// default button.
MsgResult RunDialog(WinHandle owner, const DialogTemplate& dialogTemplate, WindowProc proc,
                    MsgParam createParam = 0);
void DismissDialog(WinHandle dialog, MsgResult result);
WinHandle DialogControl(WinHandle dialog, uint16_t controlId);
// At most maxBytes bytes of the text; a double-byte character is never cut in half.
// Button texts come back with '~' before the mnemonic, as in the template.
std::string ControlText(WinHandle dialog, uint16_t controlId, size_t maxBytes = 4096);
void SetControlText(WinHandle dialog, uint16_t controlId, const std::string& text);
bool ControlChecked(WinHandle dialog, uint16_t controlId);
void SetControlChecked(WinHandle dialog, uint16_t controlId, bool checked);
void EnableControl(WinHandle dialog, uint16_t controlId, bool enable);
bool ControlEnabled(WinHandle dialog, uint16_t controlId);
// A dialog has at most one default button: making one the default makes the others ordinary.
void SetDefaultButton(WinHandle dialog, uint16_t controlId, bool isDefault);
bool IsDefaultButton(WinHandle dialog, uint16_t controlId);
void SetTextLimit(WinHandle dialog, uint16_t controlId, uint16_t maxChars);
void SetControlFocus(WinHandle dialog, uint16_t controlId);
void DisableSystemClose(WinHandle dialog);  // greys the Close item / refuses the close button
// Test hook: the dialog currently shown modally (innermost), or null.
WinHandle CurrentModalDialog();
// Test hook: clicks a button, radio button or check box as the user would
// (the messages above follow). False when the control is missing or disabled.
bool ClickControl(WinHandle dialog, uint16_t controlId);

// ---- Owner-drawn list control
void ListClear(WinHandle dialog, uint16_t listId);
void ListInsert(WinHandle dialog, uint16_t listId, int32_t position, const std::string& text,
                intptr_t handle);
int32_t ListCount(WinHandle dialog, uint16_t listId);
// Selection changes send NOTIFY_LIST_SELECT (p2 = the selected index); Enter and
// double click send NOTIFY_LIST_ENTER (p2 = the index), and Enter then goes on
// to the dialog's default button.
void ListSelect(WinHandle dialog, uint16_t listId, int32_t index);  // sends NOTIFY_LIST_SELECT
int32_t ListSelection(WinHandle dialog, uint16_t listId);          // -1 when none
intptr_t ListItemHandle(WinHandle dialog, uint16_t listId, int32_t index);
std::string ListItemText(WinHandle dialog, uint16_t listId, int32_t index);
// What screen readers say of a row besides its text (a row drawn in columns
// by the program: the text of its further columns).
void ListSetItemDescription(WinHandle dialog, uint16_t listId, int32_t index, const std::string& description);
void ListSetItemHeight(WinHandle dialog, uint16_t listId, int32_t height);

// A draw request for one list row (MSG_DRAWITEM). The procedure draws with
// FillItemBackground and DrawItemText; rectangles are in list coordinates
// (origin at the bottom-left corner of the list, as everywhere in this layer).
// The list draws its selection highlight over the row afterwards; rows are
// always drawn whole, so selectionOnly is never set. A procedure that answers
// 0 leaves the row to the list, which draws the row's text.
struct DrawContext;
struct DrawItemRequest {
    uint16_t listId = 0;
    int32_t index = 0;
    intptr_t handle = 0;
    WinRect rect;               // the row
    bool selectionOnly = false; // only the selection state changed
    bool selected = false;
    DrawContext* context = nullptr;
};
void FillItemBackground(DrawContext* context, const WinRect& rect);
void DrawItemText(DrawContext* context, const WinRect& rect, const std::string& text);  // left, v-centred

// ---- Message boxes
namespace MessageBoxStyle {
enum : uint32_t {
    Ok = 0x0001, OkHelp = 0x0002, YesNoHelp = 0x0004,
    IconInformation = 0x0100, IconWarning = 0x0200, IconError = 0x0400,
    Moveable = 0x1000
};
}
namespace MessageBoxButton {
enum : uint32_t { Ok = 1, Yes = 2, No = 3, Cancel = 4 };
}
// Help in the box calls the help hook with the help id and leaves the box open.
uint32_t ShowMessageBox(WinHandle owner, const std::string& text, const std::string& title,
                        uint16_t helpId, uint32_t style);
using HelpRequestHook = void (*)(uint16_t helpId);
void SetMessageBoxHelpHook(HelpRequestHook hook);

// Test hook: when set, message boxes are not shown; the hook records them and
// answers the button to press.
struct MessageBoxRecord {
    std::string text, title;
    uint16_t helpId;
    uint32_t style;
};
using MessageBoxAnswerHook = uint32_t (*)(const MessageBoxRecord& box);
void SetMessageBoxAnswerHook(MessageBoxAnswerHook hook);

// Test hook: called when a modal dialog has opened and its MSG_INITDIALOG ran;
// lets a test drive the dialog (send commands, read fields) while it is modal.
using DialogOpenedHook = void (*)(WinHandle dialog, uint16_t templateId);
void SetDialogOpenedHook(DialogOpenedHook hook);

// ---- Standard file dialog, save form
struct FileDialogRequest {
    std::string title;        // code page text
    std::string initialPath;  // full file name to start with
};
// Returns false on cancel; otherwise the chosen full path (code page bytes).
bool RunSaveFileDialog(WinHandle owner, const FileDialogRequest& request, std::string& chosenPath);
using FileDialogHook = bool (*)(const FileDialogRequest& request, std::string& chosenPath);
void SetFileDialogHook(FileDialogHook hook);  // tests answer the dialog
