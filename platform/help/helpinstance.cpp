// Help instances: a library, a help table and the window that shows panels.
#include <QApplication>
#include <QPointer>
#include <cstdio>
#include <memory>

#include "platform/base/base.h"
#include "platform/help/help.h"
#include "platform/help/helplibrary.h"
#include "platform/help/helpsearch.h"
#include "platform/help/helpwindow.h"

// Turns a program's help requests into pages of a help window and remembers which page came up
// last. Creation loads the library; the other calls take the instance it returns, and requests for
// a window, a control or the keys are first reduced to a panel number that goes through
// HelpShowPanel. The window is made by the first show request and reports each page it displays
// back into the instance. Without a QApplication no window is made, and the show calls just record
// the page.
struct HelpObject {
    HelpLibrary library;
    const HelpTable* table = nullptr;
    QString title;
    WinHandle frame = nullptr;
    uint16_t lastShown = 0;
    QPointer<HelpWindow> window;
};

namespace {

// The help window, made when first needed; null without a window system.
HelpWindow* WindowOf(HelpInstance instance) {
    // Widgets need a QApplication, so a plain QCoreApplication counts as no window system. The
    // QPointer turns null when the window is deleted elsewhere, and the next request then builds a
    // new one.
    if (instance->window == nullptr && qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
        // The callback keeps the raw instance pointer, so the window must be gone before the
        // instance is freed.
        instance->window = new HelpWindow(instance->library, instance->title,
                                          [instance](uint16_t page) { instance->lastShown = page; });
    }
    return instance->window;
}

// The first row with the id wins. A null table is allowed and simply has no rows.
const HelpTableRow* FindWindowRow(const HelpTable* table, uint16_t windowId) {
    if (table == nullptr) return nullptr;
    for (uint16_t i = 0; i < table->rowCount; ++i) {
        if (table->rows[i].windowId == windowId) return &table->rows[i];
    }
    return nullptr;
}

// The table must not be null here; the caller gets this far only after FindWindowRow has found a
// row in it.
const HelpSubtable* FindSubtable(const HelpTable* table, uint16_t subtableId) {
    for (uint16_t i = 0; i < table->subtableCount; ++i) {
        if (table->subtables[i].id == subtableId) return &table->subtables[i];
    }
    return nullptr;
}

}  // namespace

HelpInstance CreateHelpInstance(const HelpInstanceSpec& desc) {
    const std::string path = LocateHelpLibrary(desc.library);
    if (path.empty()) {
        // A separator in the name means it was taken as a system path, so the message gives the
        // resolved path; a bare name gets the list of searched directories instead.
        if (desc.library.find_first_of("/\\:") != std::string::npos) {
            ReportProblem("help library " + ResolveSystemPath(desc.library) + ": not found");
        } else {
            std::string searched;
            for (const std::string& directory : HelpSearchDirectories())
                searched += (searched.empty() ? "" : ", ") + directory;
            ReportProblem("help library " + desc.library + " not found in " + searched);
        }
        return nullptr;
    }
    auto instance = std::make_unique<HelpObject>();
    std::string error;
    if (!LoadHelpLibrary(path, instance->library, error)) {
        ReportProblem("help library " + path + ": " + error);
        // The unique_ptr frees the half-filled instance on this path.
        return nullptr;
    }
    // Only the pointer is kept, so the caller's table must live as long as the instance.
    instance->table = desc.table;
    const std::string title = CodePageToUtf8(desc.windowTitle);
    instance->title = QString::fromUtf8(title.data(), qsizetype(title.size()));
    // Ownership passes to the caller, who ends it with DestroyHelpInstance.
    return instance.release();
}

bool AssociateHelpInstance(HelpInstance instance, WinHandle frame) {
    if (instance == nullptr || frame == nullptr) return false;
    instance->frame = frame;
    return true;
}

void DestroyHelpInstance(HelpInstance instance) {
    if (instance == nullptr) return;
    // The window goes first because its callback writes into the instance. Deleting a widget also
    // needs a living application object.
    if (instance->window != nullptr && QCoreApplication::instance() != nullptr) delete instance->window;
    delete instance;
}

// Panel 0 stands for no help, since the library parser accepts no such number.
void HelpShowPanel(HelpInstance instance, uint16_t panel) {
    if (instance == nullptr || panel == 0) return;
    if (HelpWindow* window = WindowOf(instance)) {
        window->showPanel(panel);
    } else if (instance->library.panels.count(panel)) {
        // A panel the library lacks leaves the record alone, just as the window does for a missing
        // page.
        instance->lastShown = panel;
    }
}

void HelpShowHelpForHelp(HelpInstance instance) {
    if (instance == nullptr) return;
    if (HelpWindow* window = WindowOf(instance)) {
        window->showHelpForHelp();
    } else {
        instance->lastShown = kHelpForHelpPage;
    }
}

void HelpShowIndex(HelpInstance instance) {
    if (instance == nullptr) return;
    if (HelpWindow* window = WindowOf(instance)) {
        window->showIndex();
    } else {
        instance->lastShown = kHelpIndexPage;
    }
}

void HelpShowExtended(HelpInstance instance, uint16_t windowId) {
    if (instance == nullptr) return;
    if (const HelpTableRow* row = FindWindowRow(instance->table, windowId)) {
        HelpShowPanel(instance, row->extendedPanel);
    }
}

void HelpShowForControl(HelpInstance instance, uint16_t windowId, uint16_t controlId) {
    if (instance == nullptr) return;
    const HelpTableRow* row = FindWindowRow(instance->table, windowId);
    if (row == nullptr) return;
    if (const HelpSubtable* subtable = FindSubtable(instance->table, row->subtableId)) {
        for (uint16_t i = 0; i < subtable->count; ++i) {
            if (subtable->rows[i].id == controlId) {
                HelpShowPanel(instance, subtable->rows[i].panel);
                return;
            }
        }
    }
    // Reached when the window has no subtable or the subtable does not list the control; an
    // unknown window has already returned without showing anything.
    HelpShowPanel(instance, row->extendedPanel);
}

void HelpShowKeys(HelpInstance instance) {
    if (instance == nullptr || instance->frame == nullptr) return;
    WinHandle client = FrameClient(instance->frame);
    if (client == nullptr) return;
    const MsgResult panel = SendMsg(client, MSG_KEYSHELP);
    // The range is tested before narrowing to 16 bits, so an answer of 65537 is dropped and not
    // shown as panel 1. The two reserved page numbers are refused as well.
    if (panel > 0 && panel < kHelpIndexPage) HelpShowPanel(instance, uint16_t(panel));
}

uint16_t LastShownHelpPanel(HelpInstance instance) { return instance != nullptr ? instance->lastShown : 0; }

HelpWindowInfo QueryHelpWindow(HelpInstance instance) {
    HelpWindowInfo info;
    // Reads the pointer directly and not through WindowOf, so a query never creates the window.
    if (instance == nullptr || instance->window == nullptr) return info;
    const HelpWindow* window = instance->window;
    info.exists = true;
    info.visible = window->isVisible();
    info.title = window->windowTitle().toStdString();
    info.panelTitle = window->pageTitle().toStdString();
    info.panelText = window->pageText().toStdString();
    info.indexEntries = window->indexEntries();
    return info;
}
