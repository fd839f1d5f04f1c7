// Private to the window layer: the object behind a window handle, the
// registry of live windows and the helpers that the layer's files share.
// Only platform/window/*.cpp and the window tests include this header.
#pragma once

#include <QElapsedTimer>
#include <QEvent>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/window.h"

class QAbstractItemModel;
class QAction;
class QLabel;
class QMenuBar;

enum class WindowKind : uint8_t { Frame, Client, Dialog, Control, MenuBar, RecordView };

// Menu bar of a frame: actions by item id, and the item texts as the template gives them.
struct MenuData {
    QPointer<QMenuBar> bar;
    std::map<uint16_t, QPointer<QAction>> actions;  // items and pull-downs
    std::map<uint16_t, std::string> texts;          // code page, '~' and tab kept
    std::map<uint16_t, uint16_t> pullDownOf;        // item id -> pull-down id
};

// State of a dialog built from a template.
struct DialogData {
    uint16_t templateId = 0;
    std::vector<WinHandle> controls;  // template order
    MsgResult result = 0;
    bool dismissed = false;
    bool running = false;  // inside its modal loop
    bool systemCloseDisabled = false;
};

// Text of a static control as the program last set it, shown at screen rate (statustext.cpp).
struct StatusText {
    std::string latest;  // code page
    bool pending = false;     // set but not yet shown
    bool timerArmed = false;  // a repaint is due at the end of the interval
    QElapsedTimer lastRepaint;
};

struct WindowObject : public QObject {
    WindowObject(WindowKind kind, QWidget* widget, WindowProc proc, uint16_t id);
    ~WindowObject() override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void ReapplyGeometryIfDecorationsChanged();
    void WatchForDecorations(int looksLeft);  // looks again every 50 ms while none are known

    const WindowKind kind;
    QPointer<QWidget> widget;
    QWidget* const widgetKey;  // registry key; never dereferenced after destruction starts
    WindowProc proc;
    uint16_t id;
    WinHandle parent = nullptr;  // client -> frame, control -> dialog, record view -> client
    WinHandle owner = nullptr;   // dialog -> owner; record view -> receiver of notifications
    std::string text;            // window text of windows without a visible title (code page)

    // Frames
    WinHandle client = nullptr;
    WinHandle menuBar = nullptr;
    std::unique_ptr<MenuData> menu;

    // Top-level geometry requested by the program (bottom-left origin), applied
    // again when the frame decorations become known so that it round-trips.
    bool positionRequested = false;
    bool sizeRequested = false;
    WinRect requestedRect;
    QMargins appliedMargins;

    // Dialogs
    std::unique_ptr<DialogData> dialog;

    // Controls
    ControlKind controlKind = CTL_STATIC;
    uint32_t controlStyle = 0;
    bool defaultButton = false;
    bool hasMnemonic = false;
    std::unique_ptr<StatusText> status;  // static controls whose text the program set
};

// ---- Registry (windows.cpp)
WindowObject* HandleOfWidget(const QWidget* widget);  // the widget or its nearest ancestor with a handle
// CORVID_AUTOCLOSE_MS: cancels modal boxes and closes the frames at that interval (autoclose.cpp).
void ArmAutoClose();
bool IsLiveWindow(WinHandle window);
MsgResult Dispatch(WinHandle window, uint32_t msg, MsgParam p1, MsgParam p2);

// ---- Text at the boundary (textcodec.cpp)
QString ToQt(std::string_view codePageText);
std::string FromQt(const QString& text);
QString FromTemplateText(const char* utf8);  // null gives the empty text
std::string TemplateTextToCodePage(const char* utf8);
QString MnemonicToQt(const QString& text);    // '~' marks the mnemonic; '&' is doubled
QString MnemonicFromQt(const QString& text);  // the inverse
std::string TruncateCodePageText(std::string text, size_t maxBytes);  // never splits a double-byte character

// ---- Geometry (geometry.cpp)
QRect ScreenRect();
QMargins FrameMargins(const QWidget* window);
void ApplyRequestedGeometry(WindowObject* window);  // top-level windows

// ---- Frames (frame.cpp, menus.cpp)
void BuildMenuBar(WindowObject* frame, const MenuBarTemplate& menuBar);

// ---- Dialogs (dialogs.cpp, dialoglayout.cpp, controls.cpp, listbox.cpp)
WindowObject* DialogOf(WinHandle dialog);  // null unless a live dialog
WindowObject* ControlOf(WinHandle dialog, uint16_t controlId);
void BuildDialogControls(WindowObject* dialog, const DialogTemplate& dialogTemplate);
QWidget* CreateOwnerDrawnList(WindowObject* dialog, uint16_t listId, QWidget* parent, int rowsShown);
void SendControlNotification(WindowObject* control, uint16_t code, MsgParam data);
// The text of a static control: taken at once, repainted at most ~30 times a second.
void SetStatusText(WindowObject* control, QLabel* label, const std::string& codePageText);

// ---- Copying with Ctrl+C (copytext.cpp)
QString DialogFieldsText(const WindowObject* dialog);  // "Label: value" lines of its text fields
void CopyDialogFields(const WindowObject* dialog);
void LeaveCopyToDialog(QWidget* field);  // Ctrl+C without a selection copies the dialog's fields
QString ModelRowText(const QAbstractItemModel* model, int row);  // cells tab-separated

// ---- Record views (recordview.cpp)
void FlushAllRecordViews();  // hands pending inserted records to the views
void InstallRecordDateTimeFormatter();
