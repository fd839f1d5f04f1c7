// The menu bar of a frame window, built from its template: pull-downs that
// announce themselves before they open (MSG_MENUOPEN) and items that send
// MSG_COMMAND to the client window.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "platform/window/winprivate.h"

namespace {

constexpr uint16_t kMenuBarWindowId = 0x8005;

MenuData* MenuOf(WinHandle menuBar) {
    if (!IsLiveWindow(menuBar) || menuBar->kind != WindowKind::MenuBar) return nullptr;
    return menuBar->menu.get();
}

// Pull-downs are stored in the same map as items, so their ids are found here too.
QAction* ActionOf(WinHandle menuBar, uint16_t itemId) {
    MenuData* menu = MenuOf(menuBar);
    if (!menu) return nullptr;
    const auto found = menu->actions.find(itemId);
    return found == menu->actions.end() ? nullptr : found->second.data();
}

// F1 on a highlighted item asks for that item's help: the open menus close
// (so that the help window can take the focus) and the frame gets MSG_HELP
// with the item's id, as a dialog does for its focused control.
class MenuHelpKey : public QObject {
public:
    MenuHelpKey(WindowObject* frame, QObject* parent) : QObject(parent), frame_(frame) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1) return false;
        auto* menu = qobject_cast<QMenu*>(watched);
        // With no item highlighted, the id of the pull-down itself is used. It is read before the
        // menus close, while the highlight still exists.
        const uint16_t itemId = menu ? ItemIdOf(menu->activeAction() ? menu->activeAction() : menu->menuAction()) : 0;
        if (itemId == 0) return false;
        // Closes nested popups one by one; stopping at one that refuses to close prevents an
        // endless loop.
        for (QWidget* popup = QApplication::activePopupWidget(); popup; popup = QApplication::activePopupWidget()) {
            if (!popup->close()) break;
        }
        if (IsLiveWindow(frame_)) SendMsg(frame_, MSG_HELP, itemId);
        return true;
    }

private:
    uint16_t ItemIdOf(const QAction* action) const {
        const MenuData* data = IsLiveWindow(frame_) && frame_->menuBar ? frame_->menuBar->menu.get() : nullptr;
        if (!data || !action) return 0;
        // The map leads from id to action, so the way back is a search through its entries.
        for (const auto& [id, candidate] : data->actions) {
            if (candidate == action) return id;
        }
        return 0;
    }
    WindowObject* frame_;
};

}  // namespace

// The frame's widget must be a QMainWindow, since the cast is unchecked. The client is looked up
// only when a menu is used.
void BuildMenuBar(WindowObject* frame, const MenuBarTemplate& menuBar) {
    auto* mainWindow = static_cast<QMainWindow*>(frame->widget.data());
    QMenuBar* bar = mainWindow->menuBar();
    auto* handle = new WindowObject(WindowKind::MenuBar, bar, nullptr, kMenuBarWindowId);
    handle->parent = frame;
    handle->menu = std::make_unique<MenuData>();
    handle->menu->bar = bar;
    frame->menuBar = handle;
    MenuData& data = *handle->menu;
    // One filter serves all the pull-downs and is freed with the menu bar's handle, its parent.
    auto* helpKey = new MenuHelpKey(frame, handle);

    for (uint16_t p = 0; p < menuBar.pullDownCount; ++p) {
        const PullDownTemplate& pullDown = menuBar.pullDowns[p];
        QMenu* menu = bar->addMenu(MnemonicToQt(FromTemplateText(pullDown.text)));
        menu->installEventFilter(helpKey);
        // Pull-downs and items share one set of ids; a repeated id would replace the earlier
        // entry.
        data.actions[pullDown.id] = menu->menuAction();
        data.texts[pullDown.id] = TemplateTextToCodePage(pullDown.text);
        const uint16_t pullDownId = pullDown.id;
        // Sent before the menu appears, so that the client can still enable or disable its items.
        // With the handle as context, the connection ends when the handle is destroyed.
        QObject::connect(menu, &QMenu::aboutToShow, handle, [frame, pullDownId] {
            if (frame->client) SendMsg(frame->client, MSG_MENUOPEN, pullDownId);
        });
        for (uint16_t i = 0; i < pullDown.itemCount; ++i) {
            const MenuItemTemplate& item = pullDown.items[i];
            // An entry without text is a separator. It is not entered in the maps, so no id leads
            // to it.
            if (!item.text) {
                QAction* separator = menu->addSeparator();
                separator->setEnabled(!item.disabled);
                continue;
            }
            // The text after a tab is shown as the item's accelerator text.
            QAction* action = menu->addAction(MnemonicToQt(FromTemplateText(item.text)));
            action->setEnabled(!item.disabled);
            data.actions[item.id] = action;
            data.texts[item.id] = TemplateTextToCodePage(item.text);
            data.pullDownOf[item.id] = pullDown.id;
            const uint16_t itemId = item.id;
            QObject::connect(action, &QAction::triggered, handle, [frame, itemId] {
                if (frame->client) SendMsg(frame->client, MSG_COMMAND, itemId, CommandSource::Menu);
            });
        }
    }
}

WinHandle FrameMenuBar(WinHandle frame) {
    return IsLiveWindow(frame) && frame->kind == WindowKind::Frame ? frame->menuBar : nullptr;
}

// The result tells whether the id was found, not the item's earlier state. The id of a pull-down
// switches the whole pull-down.
bool MenuEnableItem(WinHandle menuBar, uint16_t itemId, bool enable) {
    QAction* action = ActionOf(menuBar, itemId);
    if (!action) return false;
    action->setEnabled(enable);
    return true;
}

// False for an unknown id as well as for a disabled item.
bool MenuItemEnabled(WinHandle menuBar, uint16_t itemId) {
    const QAction* action = ActionOf(menuBar, itemId);
    return action && action->isEnabled();
}

// Gives the text stored when the bar was built, not the action's own, which was converted for Qt's
// mnemonics.
std::string MenuItemText(WinHandle menuBar, uint16_t itemId) {
    MenuData* menu = MenuOf(menuBar);
    if (!menu) return {};
    const auto found = menu->texts.find(itemId);
    return found == menu->texts.end() ? std::string() : found->second;
}

// Follows the path of a user's choice: the pull-down announces itself first, so the client
// receives MSG_MENUOPEN and can update the items before one is chosen.
bool MenuChooseItem(WinHandle menuBar, uint16_t itemId) {
    MenuData* menu = MenuOf(menuBar);
    QAction* action = ActionOf(menuBar, itemId);
    if (!menu || !action) return false;
    const auto pullDown = menu->pullDownOf.find(itemId);
    if (pullDown != menu->pullDownOf.end()) {
        if (QAction* pullDownAction = ActionOf(menuBar, pullDown->second)) {
            if (QMenu* pullDownMenu = pullDownAction->menu()) emit pullDownMenu->aboutToShow();
        }
    }
    // Tested only after the announcement, because the client may have just changed the state. An
    // action with a menu is a pull-down's title and cannot be chosen as a command.
    if (!action->isEnabled() || action->menu()) return false;
    action->trigger();
    return true;
}
