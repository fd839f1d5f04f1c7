// The owner-drawn list: rows with handles, draw requests to the dialog,
// selection and enter notifications, the row texts for screen readers.
#include <gtest/gtest.h>

#include <QImage>
#include <QListWidget>
#include <QTest>
#include <functional>
#include <vector>

#include "platform/window/winprivate.h"
#include "windowtest.h"

namespace {

// The tests count on two ids: list 12, and push button 13, whose CS_DEFAULT makes Enter in the
// list send a command as well.
const ControlTemplate kControls[] = {
    {10, CTL_STATIC, "Server-Name", 0, 0, 0, 0},
    {11, CTL_STATIC, "Kommentar", 0, 0, 0, 0},
    {12, CTL_LIST, "", CS_BORDER | CS_VSCROLL, 1, 6, 0},
    {13, CTL_PUSHBUTTON, "~OK", CS_DEFAULT, 2, 0, 0},
};
const DialogTemplate kDialog = {600, "Liste", kControls, std::size(kControls), nullptr};

struct Event {
    uint32_t msg;
    MsgParam p1, p2;
};
// Global, like the switches below, because the dialog procedure is a plain function; SetUp clears
// the logs so that no test sees another's entries.
std::vector<Event> g_events;
std::vector<DrawItemRequest> g_draws;
bool g_ownerDraws = true;
int g_textOffset = 0;
std::function<void(WinHandle)> g_drive;

// Control and command messages stop here instead of going to DefaultDialogProc, so pressing OK is
// just logged and the dialog stays open until Run dismisses it.
MsgResult ListDialogProc(WinHandle dialog, uint32_t msg, MsgParam p1, MsgParam p2) {
    switch (msg) {
        case MSG_DRAWITEM: {
            auto* request = reinterpret_cast<DrawItemRequest*>(p2);
            g_draws.push_back(*request);
            // Returning 0 leaves the row to the list. The request is logged first, so tests can
            // tell that the procedure was asked even then.
            if (!g_ownerDraws) return 0;
            FillItemBackground(request->context, request->rect);
            WinRect text = request->rect;
            text.x = g_textOffset;
            DrawItemText(request->context, text, "\xdb\xdb\xdb\xdb\xdb\xdb");  // full blocks in code page 437
            return 1;
        }
        case MSG_CONTROL:
        case MSG_COMMAND:
            g_events.push_back({msg, p1, p2});
            return 1;
        default:
            return DefaultDialogProc(dialog, msg, p1, p2);
    }
}

void Opened(WinHandle dialog, uint16_t) {
    // The callback is moved out and g_drive emptied before the call, as a moved-from std::function
    // has no specified content; this way each drive runs once.
    if (auto drive = std::move(g_drive)) {
        g_drive = nullptr;
        drive(dialog);
    }
}

class OwnerDrawnList : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureWindowSystem();
        g_events.clear();
        g_draws.clear();
        g_ownerDraws = true;
        g_textOffset = 0;
        SetDialogOpenedHook(Opened);
    }
    void TearDown() override { SetDialogOpenedHook(nullptr); }
    // RunDialog returns after the dialog is dismissed, so the test's steps run inside it: Opened
    // calls the lambda, which fills the list, runs drive and dismisses. A failed ASSERT in drive
    // leaves just that function, so DismissDialog is still reached and the test does not hang.
    void Run(std::function<void(WinHandle)> drive) {
        g_drive = [drive](WinHandle dialog) {
            // Index -1 appends, and the last argument is the row's handle. After the insert at 0
            // the rows are --Hier-- (-1), ALPHA (0) and BETA (1), so index and handle differ by
            // one.
            ListInsert(dialog, 12, -1, "ALPHA", 0);
            ListInsert(dialog, 12, -1, "BETA", 1);
            ListInsert(dialog, 12, 0, "--Hier--", -1);  // the local row goes first
            drive(dialog);
            DismissDialog(dialog, 1);
        };
        RunDialog(nullptr, kDialog, ListDialogProc, 0);
    }
};

TEST_F(OwnerDrawnList, RowsKeepTheirTextsAndHandles) {
    Run([](WinHandle dialog) {
        ASSERT_EQ(ListCount(dialog, 12), 3);
        EXPECT_EQ(ListItemText(dialog, 12, 0), "--Hier--");
        EXPECT_EQ(ListItemHandle(dialog, 12, 0), -1);
        EXPECT_EQ(ListItemText(dialog, 12, 2), "BETA");
        EXPECT_EQ(ListItemHandle(dialog, 12, 2), 1);
        EXPECT_EQ(ListSelection(dialog, 12), -1);
        // The row text is the item's display text: what screen readers read.
        auto* list = static_cast<QListWidget*>(DialogControl(dialog, 12)->widget.data());
        EXPECT_EQ(list->item(1)->data(Qt::DisplayRole).toString(), QStringLiteral("ALPHA"));
        ListClear(dialog, 12);
        EXPECT_EQ(ListCount(dialog, 12), 0);
        EXPECT_EQ(ListItemText(dialog, 12, 0), "");
    });
}

TEST_F(OwnerDrawnList, SelectionAndEnterAreNotified) {
    Run([](WinHandle dialog) {
        ListSelect(dialog, 12, 1);
        EXPECT_EQ(ListSelection(dialog, 12), 1);
        ListSelect(dialog, 12, 1);  // again: the program asked, so it is told again
        auto* list = DialogControl(dialog, 12)->widget.data();
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        EXPECT_EQ(ListSelection(dialog, 12), 2);
        QTest::keyClick(list, Qt::Key_Return);
    });
    // Two selects of row 1, one of row 2 by the Down key, then Enter's two messages.
    ASSERT_EQ(g_events.size(), 5u);
    // MakeParam packs control id and notification code into p1; p2 carries the row index, not the
    // handle, which for row 2 would be 1.
    const MsgParam select = MakeParam(12, NOTIFY_LIST_SELECT), enter = MakeParam(12, NOTIFY_LIST_ENTER);
    EXPECT_EQ(g_events[0].p1, select);
    EXPECT_EQ(g_events[0].p2, 1u);
    EXPECT_EQ(g_events[1].p1, select);
    EXPECT_EQ(g_events[2].p1, select);
    EXPECT_EQ(g_events[2].p2, 2u);
    // Enter: first the list's notification, then the dialog's default button.
    EXPECT_EQ(g_events[3].msg, MSG_CONTROL);
    EXPECT_EQ(g_events[3].p1, enter);
    EXPECT_EQ(g_events[3].p2, 2u);
    EXPECT_EQ(g_events[4].msg, MSG_COMMAND);
    EXPECT_EQ(g_events[4].p1, 13u);
}

TEST_F(OwnerDrawnList, DoubleClickEntersWithoutPressingTheDefaultButton) {
    Run([](WinHandle dialog) {
        auto* list = static_cast<QListWidget*>(DialogControl(dialog, 12)->widget.data());
        // visualItemRect uses viewport coordinates, so the clicks go to the viewport.
        const QRect row = list->visualItemRect(list->item(2));
        // A user's double click: press and release, then the double click and its release.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    });
    // Needed because the loop alone would pass when no enter notification came at all.
    bool entered = false;
    for (const Event& e : g_events) {
        EXPECT_NE(e.msg, MSG_COMMAND);
        if (e.p1 == MakeParam(12, NOTIFY_LIST_ENTER)) {
            entered = true;
            EXPECT_EQ(e.p2, 2u);
        }
    }
    EXPECT_TRUE(entered);
}

// Counts dark pixels in a band of columns of one row.
int DarkPixels(const QImage& image, const QRect& area) {
    int dark = 0;
    // QRect's bottom and right are the last row and column inside it, hence the <=. The area must
    // lie within the image.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) dark += qGray(image.pixel(x, y)) < 100;
    }
    return dark;
}

TEST_F(OwnerDrawnList, TheDialogDrawsEachRowWhereItSaysAndTheListHighlightsTheSelection) {
    g_textOffset = 120;
    Run([](WinHandle dialog) {
        ListSelect(dialog, 12, 1);
        auto* list = static_cast<QListWidget*>(DialogControl(dialog, 12)->widget.data());
        // Drops the requests from opening and selecting, so the checks see those of the grab,
        // which paints before it returns.
        g_draws.clear();
        const QImage image = list->viewport()->grab().toImage();
        ASSERT_GE(g_draws.size(), 3u);
        // A row may be requested more than once, so this records which rows came instead of
        // counting requests. The two index ASSERTs below guard the array access.
        bool seen[3] = {false, false, false};
        for (const DrawItemRequest& request : g_draws) {
            ASSERT_GE(request.index, 0);
            ASSERT_LT(request.index, 3);
            seen[request.index] = true;
            EXPECT_EQ(request.listId, 12);
            EXPECT_EQ(request.handle, ListItemHandle(dialog, 12, request.index));
            EXPECT_EQ(request.selected, request.index == 1);
            EXPECT_FALSE(request.selectionOnly);
            EXPECT_GT(request.rect.height, 0);
        }
        EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
        // Row 0: blocks drawn from x = 120 of the list, nothing left of it.
        const QRect row = list->visualItemRect(list->item(0));
        const int offset = list->viewport()->pos().x();
        // The offset counts from the list's edge, the image from the viewport's. With a border of
        // 1 the band covers columns 121 to 140, where the blocks must be.
        EXPECT_GT(DarkPixels(image, QRect(120 - offset + 2, row.top() + 2, 20, row.height() - 4)), 20);
        EXPECT_EQ(DarkPixels(image, QRect(0, row.top() + 2, 100 - offset, row.height() - 4)), 0);
        // The selected row carries the list's highlight over the program's background.
        const QRect selected = list->visualItemRect(list->item(1));
        // Column 60 lies left of the text at 120, so just the backgrounds are compared.
        EXPECT_NE(image.pixel(selected.left() + 60, selected.center().y()),
                  image.pixel(row.left() + 60, row.center().y()));
    });
}

TEST_F(OwnerDrawnList, RowsTheProcedureLeavesAreDrawnByTheList) {
    g_ownerDraws = false;
    Run([](WinHandle dialog) {
        ListSetItemHeight(dialog, 12, 30);
        auto* list = static_cast<QListWidget*>(DialogControl(dialog, 12)->widget.data());
        EXPECT_EQ(list->visualItemRect(list->item(1)).height(), 30);
        const QImage image = list->viewport()->grab().toImage();
        const QRect row = list->visualItemRect(list->item(0));
        EXPECT_GT(DarkPixels(image, QRect(0, row.top(), 60, row.height())), 5);  // the row's own text
    });
    // The list still asks first and draws the row itself after the answer 0.
    EXPECT_FALSE(g_draws.empty());
}

}  // namespace
