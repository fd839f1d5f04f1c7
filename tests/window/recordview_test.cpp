// The record view: records inserted in blocks reach the table, cells in the
// country's conventions, sort by a comparison routine, emphasis and
// selection in both directions, the split detail view, Enter notification.
#include "platform/window/recordview.h"

#include <gtest/gtest.h>

#include <ctime>

#include <QHeaderView>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTest>
#include <vector>

#include "platform/window/winprivate.h"
#include "windowtest.h"

namespace {

// The header comes first because the tests turn a RecordHeader pointer into a TestRecord pointer
// and back without an offset. The columns find their fields by offsetof, so fields may be added or
// moved behind the header. The shown time and the sort key are separate so that the keys can
// repeat while the shown dates vary.
struct TestRecord {
    RecordHeader header;
    TextField user;
    uint32_t shownTime;  // what the date and time columns show
    TextField event;
    uint32_t timeStamp;  // what the sorts compare
};

// Seconds since 1970 of a date and time in universal time.
uint32_t StampOf(int year, int month, int day, int hours, int minutes, int seconds) {
    // Fields left at zero include the daylight saving flag. The month counts from 0 and the year
    // from 1900, so February 1995 is stored as 1 and 95. timegm reads the fields as universal
    // time, which keeps the expected texts independent of the machine's time zone.
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hours;
    fields.tm_min = minutes;
    fields.tm_sec = seconds;
    return static_cast<uint32_t>(timegm(&fields));
}

// The cast also gives the right stride: AsTest(first) + k steps by sizeof(TestRecord), the size
// handed to Allocate, where first + k would step by the bare header.
TestRecord* AsTest(RecordHeader* header) { return reinterpret_cast<TestRecord*>(header); }

int ByTimeStampDescending(const RecordHeader* a, const RecordHeader* b, void*) {
    const uint32_t x = reinterpret_cast<const TestRecord*>(a)->timeStamp;
    const uint32_t y = reinterpret_cast<const TestRecord*>(b)->timeStamp;
    // Compares instead of subtracting, since an unsigned difference would wrap. For stamps 1 and 4
    // the result is 1, which puts the record with 4 in front. Equal stamps give 0 and leave their
    // order to the sort.
    return x > y ? -1 : x < y ? 1 : 0;
}

// A global, since a window procedure is a plain function with no access to the fixture. SetUp
// empties it, so a test counts its own notifications alone.
std::vector<std::pair<MsgParam, MsgParam>> g_notifications;
// Keeps both parameters of each control message, then still hands the message to the default
// procedure like the others.
MsgResult OwnerProc(WinHandle window, uint32_t msg, MsgParam p1, MsgParam p2) {
    if (msg == MSG_CONTROL) g_notifications.push_back({p1, p2});
    return DefaultWindowProc(window, msg, p1, p2);
}

class RecordView : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureWindowSystem();
        // Written for each test because one of them changes the country settings in the same file,
        // and the date and time cells depend on what SetColumns finds there.
        WriteRequesterConfig("dateorder = 1\ndateseparator = .\ntimeseparator = :\nclock = 24");
        g_notifications.clear();
        FrameSpec desc;
        desc.clientProc = OwnerProc;
        // The procedure belongs to the client window, which is made parent and owner of the view
        // below. That is how the view's notifications end up in g_notifications.
        frame = CreateFrameWindow(desc, &client);
        SetWindowRect(frame, {20, 20, 900, 600});
        ShowWindow(frame, true);
        view = CreateRecordView(client, 50, client);
        ASSERT_NE(view, nullptr);
        store = RecordViewStore(view);
        ASSERT_NE(store, nullptr);
        const WinRect area = QueryWindowRect(client);
        SetWindowRect(view, {0, 0, area.width, area.height});
        // Both panes exist from the start, also while no split is set. They are told apart by
        // object name.
        ASSERT_EQ(view->widget->findChildren<QTableView*>().size(), 2);
        left = view->widget->findChild<QTableView*>(QStringLiteral("leftPane"));
        right = view->widget->findChild<QTableView*>(QStringLiteral("rightPane"));
        ASSERT_TRUE(left && right);
    }
    void TearDown() override { DestroyWindow(frame); }

    void SetColumns() {
        // Date and time read the same field, so one stamp fills two columns. The order matters to
        // the split tests: the last left column 1 puts the user and the date on the left, the time
        // and the event on the right.
        store->SetColumns(
            {{"Benutzer-ID", COLUMN_TEXT, offsetof(TestRecord, user), ALIGN_LEFT, SEPARATOR_VERTICAL},
             {"Datum", COLUMN_DATE, offsetof(TestRecord, shownTime), ALIGN_CENTER, SEPARATOR_VERTICAL},
             {"Zeit", COLUMN_TIME, offsetof(TestRecord, shownTime), ALIGN_CENTER, SEPARATOR_VERTICAL},
             {"Ereignis", COLUMN_TEXT, offsetof(TestRecord, event), ALIGN_LEFT, 0}});
    }
    // Records i = 0..count-1 in blocks; time stamps repeat every 7 so that a sort has equal keys.
    void Fill(uint32_t count, uint32_t block) {
        for (uint32_t done = 0; done < count; done += block) {
            // The last block may be shorter: 1000 records in blocks of 400 arrive as 400, 400 and
            // 200.
            const uint32_t n = std::min(block, count - done);
            // One call yields n records in a row in memory, so the loop can index from the first
            // and Insert can take the whole block by its first record and count.
            RecordHeader* first = store->Allocate(sizeof(TestRecord), n);
            for (uint32_t k = 0; k < n; ++k) {
                const uint32_t i = done + k;
                TestRecord* t = AsTest(first) + k;
                // Even records keep a null user, so half of the rows exercise the empty cell. The
                // texts are copied into the store because the strings built here die at the end of
                // the statement.
                t->user = i % 2 ? store->CopyText("SMITH") : nullptr;
                t->event = store->CopyText("Ereignis " + std::to_string(i));
                // Days stop at 28 so that each month accepts them. Record 13 gets month 1 + 13 %
                // 12 = 2, day 14 and hour 13, the 14.02.95 and 13:05:09 expected in the first
                // test.
                t->shownTime = StampOf(1995, static_cast<int>(1 + i % 12), static_cast<int>(1 + i % 28),
                                       static_cast<int>(i % 24), 5, 9);
                t->timeStamp = i % 7;
            }
            store->Insert(first, n);
            // With 1000 records in blocks of 100 this holds at done = 0, 400 and 800. Some blocks
            // therefore wait together for a turn of the loop while others come after the view has
            // already handled earlier ones.
            if (done % (4 * block) == 0) ProcessPendingMessages();  // the loop turns between some blocks
        }
    }
    QAbstractItemModel* Model() const { return left->model(); }
    QString Cell(int row, int column) const { return Model()->data(Model()->index(row, column)).toString(); }

    WinHandle frame = nullptr, client = nullptr, view = nullptr;
    RecordStore* store = nullptr;
    QTableView* left = nullptr;
    QTableView* right = nullptr;
};

TEST_F(RecordView, RecordsInsertedInBlocksReachTheTableWithTheirCells) {
    SetColumns();
    Fill(1000, 100);
    // The block at done = 900 went in after the last turn of the loop inside Fill, so one more
    // turn is needed to have all blocks handled.
    ProcessPendingMessages();
    ASSERT_EQ(Model()->rowCount(), 1000);
    ASSERT_EQ(Model()->columnCount(), 4);
    EXPECT_EQ(right->model(), Model());  // one model for both panes
    EXPECT_EQ(right->selectionModel(), left->selectionModel());
    EXPECT_EQ(Model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Datum"));
    EXPECT_EQ(Cell(0, 0), QString());  // null text
    EXPECT_EQ(Cell(1, 0), QStringLiteral("SMITH"));
    EXPECT_EQ(Cell(13, 1), QStringLiteral("14.02.95"));
    EXPECT_EQ(Cell(13, 2), QStringLiteral("13:05:09"));
    EXPECT_EQ(Cell(999, 3), QStringLiteral("Ereignis 999"));
    EXPECT_EQ(Model()->data(Model()->index(999, 3), Qt::AccessibleTextRole).toString(),
              QStringLiteral("Ereignis 999"));
    EXPECT_EQ(Model()->data(Model()->index(5, 1), Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignCenter);
    // Fixed row height, nothing measured per row, read-only single-row selection.
    EXPECT_EQ(left->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    EXPECT_FALSE(left->verticalHeader()->isVisible());
    // A row far down has the default height, so it was not given a size of its own.
    EXPECT_EQ(left->rowHeight(500), left->verticalHeader()->defaultSectionSize());
    EXPECT_EQ(left->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(left->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(left->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_FALSE(Model()->flags(Model()->index(0, 0)) & Qt::ItemIsEditable);
}

TEST_F(RecordView, DateAndTimeFollowTheCountryTakenAtEachReset) {
    WriteRequesterConfig("dateorder = 0\ndateseparator = /\ntimeseparator = :\nclock = 12");
    SetColumns();  // a reset takes the country information again
    RecordHeader* first = store->Allocate(sizeof(TestRecord), 3);
    // The three times cover the edges of a 12-hour clock: 18 hours become 06pm, while hour 0 and
    // hour 12 both show as 12, told apart by am and pm. The second date checks that the year 2000
    // is cut to 00.
    AsTest(first)[0].shownTime = StampOf(1995, 12, 24, 18, 5, 9);
    AsTest(first)[1].shownTime = StampOf(2000, 2, 1, 0, 30, 0);
    AsTest(first)[2].shownTime = StampOf(1970, 1, 1, 12, 0, 1);
    store->Insert(first, 3);
    ProcessPendingMessages();
    EXPECT_EQ(Cell(0, 1), QStringLiteral("12/24/95"));
    EXPECT_EQ(Cell(0, 2), QStringLiteral("06:05:09pm"));
    EXPECT_EQ(Cell(1, 1), QStringLiteral("02/01/00"));
    EXPECT_EQ(Cell(1, 2), QStringLiteral("12:30:00am"));
    EXPECT_EQ(Cell(2, 2), QStringLiteral("12:00:01pm"));
    WriteRequesterConfig("dateorder = 2\ndateseparator = -\ntimeseparator = .\nclock = 24");
    EXPECT_EQ(Cell(0, 1), QStringLiteral("12/24/95"));  // not per cell: only at the next reset
    // Taking the columns away leaves the records in the store, so row 0 is still the first record
    // afterwards and shows the same moment in the new order and with the new separators.
    store->RemoveAllColumns();
    SetColumns();
    EXPECT_EQ(Cell(0, 1), QStringLiteral("95-12-24"));
    EXPECT_EQ(Cell(0, 2), QStringLiteral("18.05.09"));
}

TEST_F(RecordView, SortKeepsSelectionOnItsRecordAndNextPreviousConsistent) {
    SetColumns();
    Fill(1000, 100);
    // The pointer names the record across the sort. The index 123 does not, which is why the
    // checks below go by chosen->position.
    RecordHeader* chosen = store->At(123);  // time stamp 123 % 7 = 4
    // The two flags drive different things in the table: the selected one the selected row, the
    // cursored one the current index. Both are checked after the sort.
    store->SetEmphasis(chosen, EMPHASIS_SELECTED | EMPHASIS_CURSORED, true);
    // Of the keys 0 to 6, key 6 occurs 142 times and the others 143 times. Keys 6 and 5 fill rows
    // 0 to 284, so the chosen record with key 4 lands somewhere in rows 285 to 427. The exact row
    // is left open, as the order of equal keys is not tested here.
    store->Sort(ByTimeStampDescending, nullptr);
    ASSERT_EQ(Model()->rowCount(), 1000);
    // The largest value lets the first record pass the comparison whatever its stamp is.
    uint32_t previousStamp = UINT32_MAX;
    int row = 0;
    for (RecordHeader* r = store->First(); r; r = store->Next(r), ++row) {
        EXPECT_EQ(r->position, static_cast<uint32_t>(row));
        EXPECT_LE(AsTest(r)->timeStamp, previousStamp);
        previousStamp = AsTest(r)->timeStamp;
        EXPECT_EQ(Cell(row, 3), QString::fromLatin1(AsTest(r)->event.Get()));  // rows show the new order
        // Row 0 is left out because it has no row before it to compare with.
        if (row > 0) {
            EXPECT_EQ(store->Previous(r), store->At(row - 1));
        }
    }
    // Proves that following Next visits as many records as the table has rows, neither stopping
    // early nor running on.
    EXPECT_EQ(row, 1000);
    const QModelIndexList selected = left->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(static_cast<uint32_t>(selected[0].row()), chosen->position);
    EXPECT_EQ(static_cast<uint32_t>(left->selectionModel()->currentIndex().row()), chosen->position);
    EXPECT_EQ(store->FirstWithEmphasis(EMPHASIS_SELECTED), chosen);
}

TEST_F(RecordView, EmphasisAndSelectionFollowEachOther) {
    SetColumns();
    Fill(200, 50);
    // The click further down needs a visible view with its rows laid out, since it aims at the
    // rectangle of a cell.
    ShowWindow(view, true);
    ProcessPendingMessages();
    // Store to view.
    store->SetEmphasis(store->At(10), EMPHASIS_SELECTED | EMPHASIS_CURSORED, true);
    EXPECT_TRUE(left->selectionModel()->isRowSelected(10));
    EXPECT_EQ(left->selectionModel()->currentIndex().row(), 10);
    // Selects a second record without taking the emphasis off the first. The view allows a single
    // selected row, so row 10 has to lose its selection by itself.
    store->SetEmphasis(store->At(11), EMPHASIS_SELECTED, true);
    EXPECT_FALSE(left->selectionModel()->isRowSelected(10));
    EXPECT_TRUE(left->selectionModel()->isRowSelected(11));
    // View to store: the user clicks row 3.
    const QRect cell = left->visualRect(Model()->index(3, 0));
    QTest::mouseClick(left->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_EQ(store->FirstWithEmphasis(EMPHASIS_SELECTED), store->At(3));
    EXPECT_EQ(store->FirstWithEmphasis(EMPHASIS_CURSORED), store->At(3));
    // The click moves the emphasis instead of adding to it: the record selected before is left
    // with no flag at all.
    EXPECT_EQ(store->At(11)->emphasis, 0);
    // Emptying the view clears both sides.
    store->RemoveAllRecords();
    EXPECT_EQ(Model()->rowCount(), 0);
    EXPECT_FALSE(left->selectionModel()->hasSelection());
    EXPECT_EQ(store->FirstWithEmphasis(EMPHASIS_SELECTED), nullptr);
}

TEST_F(RecordView, SplitDetailViewShowsTheMarkedColumnsLeftAndSharesTheScrollPosition) {
    SetColumns();
    Fill(1000, 400);
    // The first value shows or hides the column titles, the second is the last column of the left
    // pane and the third is the position of the split bar. A last column of -1 means no split.
    RecordViewApplySettings(view, {true, 1, 200});
    ShowWindow(view, true);
    ProcessPendingMessages();
    for (int column = 0; column < 4; ++column) {
        // A column is hidden in exactly one of the panes: 0 and 1 show on the left, 2 and 3 on the
        // right.
        EXPECT_EQ(left->isColumnHidden(column), column > 1) << column;
        EXPECT_EQ(right->isColumnHidden(column), column <= 1) << column;
    }
    EXPECT_TRUE(right->isVisible());
    EXPECT_TRUE(left->horizontalHeader()->isVisible());
    auto* splitter = view->widget->findChild<QSplitter*>();
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(splitter->sizes().value(0), 200);
    RecordViewSettings current = RecordViewCurrentSettings(view);
    EXPECT_EQ(current.splitLastColumn, 1);
    EXPECT_EQ(current.splitBarPosition, 200);
    // The user drags the bar; the settings report where it is.
    splitter->setSizes({260, splitter->width() - 260 - splitter->handleWidth()});
    EXPECT_EQ(RecordViewCurrentSettings(view).splitBarPosition, 260);

    // Row 700 lies far below the first screen, so the scroll value must leave 0. Otherwise the
    // comparison of the two panes would hold for an unscrolled view as well.
    RecordViewScrollTo(view, store->At(700));
    ProcessPendingMessages();
    EXPECT_GT(right->verticalScrollBar()->value(), 0);
    EXPECT_EQ(left->verticalScrollBar()->value(), right->verticalScrollBar()->value());
    EXPECT_EQ(left->rowAt(0), right->rowAt(0));

    // No split: one table with every column.
    RecordViewApplySettings(view, {true, -1, 0});
    ProcessPendingMessages();
    for (int column = 0; column < 4; ++column) EXPECT_FALSE(left->isColumnHidden(column));
    EXPECT_FALSE(right->isVisible());
    EXPECT_EQ(RecordViewCurrentSettings(view).splitLastColumn, -1);
    RecordViewApplySettings(view, {false, -1, 0});
    EXPECT_FALSE(left->horizontalHeader()->isVisible());
}

// The split turned on after a pass, scrolled by the user and then fed more
// records: both panes show the same rows at the same heights.
TEST_F(RecordView, SplitTurnedOnAfterAPassShowsTheSameRowsOnBothSides) {
    SetColumns();
    Fill(1000, 400);
    // Starts unsplit, so the right pane is hidden during the first pass and the scrolling. Turning
    // the split on later has to bring it to the rows and position the left pane already has.
    RecordViewApplySettings(view, {true, -1, 0});
    ShowWindow(view, true);
    ProcessPendingMessages();
    // Moves away from the top, which sameRows relies on: it expects a first visible row greater
    // than 0.
    RecordViewScrollTo(view, store->At(500));
    ProcessPendingMessages();
    RecordViewApplySettings(view, {true, 1, 200});
    ProcessPendingMessages();
    // Compares the panes at three levels: the scroll values, the pixel position and height of five
    // rows from the top, and a hit test. The label tells which of the calls failed.
    const auto sameRows = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(left->model()->rowCount(), static_cast<int>(store->Count()));
        EXPECT_EQ(right->model()->rowCount(), static_cast<int>(store->Count()));
        EXPECT_EQ(left->verticalScrollBar()->value(), right->verticalScrollBar()->value());
        const int top = left->rowAt(0);
        EXPECT_GT(top, 0);
        EXPECT_EQ(right->rowAt(0), top);
        for (int row = top; row < top + 5; ++row) {
            EXPECT_EQ(left->rowViewportPosition(row), right->rowViewportPosition(row)) << row;
            EXPECT_EQ(left->rowHeight(row), right->rowHeight(row)) << row;
        }
        // Takes the middle of a cell in column 3, which the right pane shows, and asks both panes
        // which row lies at that height. The left pane is asked at x = 5, since the cell's own x
        // belongs to the right pane.
        const QRect cell = right->visualRect(Model()->index(top + 2, 3));
        EXPECT_EQ(right->indexAt(cell.center()).row(), top + 2);
        EXPECT_EQ(left->indexAt(QPoint(5, cell.center().y())).row(), top + 2);
    };
    sameRows("split turned on");
    // Puts the cursor on the first visible row, so the keys below move on from what is on screen
    // and not from a row far away.
    store->SetEmphasis(store->At(static_cast<uint32_t>(right->rowAt(0))), EMPHASIS_SELECTED | EMPHASIS_CURSORED,
                       true);
    SetFocusWindow(view);
    QTest::keyClick(left, Qt::Key_PageDown);
    QTest::keyClick(left, Qt::Key_Down);
    ProcessPendingMessages();
    sameRows("scrolled by keys in the left pane");
    // Scrolls back from the other side: before, the left pane led and the right one followed, now
    // it is the reverse.
    right->verticalScrollBar()->setValue(right->verticalScrollBar()->value() - 30);
    ProcessPendingMessages();
    sameRows("scrolled by the right pane's bar");
    // Adds to the 1000 records already there, in a single block, giving 1300. sameRows compares
    // with the store's count, so it needs no new number.
    Fill(300, 300);
    RecordViewSetRedraw(view, true);
    ProcessPendingMessages();
    sameRows("records added");
    RecordViewScrollTo(view, store->At(store->Count() - 1));
    ProcessPendingMessages();
    // The lowest pixel row of the pane belongs to record 1299, so the end of the list sits at the
    // bottom edge with no empty space under it.
    EXPECT_EQ(right->rowAt(right->viewport()->height() - 1), static_cast<int>(store->Count()) - 1);
    sameRows("at the end");
}

TEST_F(RecordView, EnterAndDoubleClickNotifyTheOwnerWithTheRecord) {
    SetColumns();
    Fill(50, 50);
    RecordViewApplySettings(view, {true, 1, 150});
    ShowWindow(view, true);
    ProcessPendingMessages();
    // The cursor goes to row 4 first, because Enter carries no position and reports the record
    // under the cursor.
    store->SetEmphasis(store->At(4), EMPHASIS_SELECTED | EMPHASIS_CURSORED, true);
    SetFocusWindow(view);
    QTest::keyClick(left, Qt::Key_Return);
    // A different row and the other pane, so the second notification can be told from the first
    // and shows that both panes report.
    const QRect cell = right->visualRect(Model()->index(7, 3));
    // A user's double click: press and release, then the double click and its release.
    QTest::mouseClick(right->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(right->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseRelease(right->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    // Exactly two: the single click that opens the double click moves the selection without
    // sending the owner a control message.
    ASSERT_EQ(g_notifications.size(), 2u);
    const MsgParam code = MakeParam(50, NOTIFY_RECORD_ENTER);
    EXPECT_EQ(g_notifications[0].first, code);
    // The second parameter is the address of the record itself, so the owner can use it without
    // looking up a row.
    EXPECT_EQ(g_notifications[0].second, reinterpret_cast<MsgParam>(store->At(4)));
    EXPECT_EQ(g_notifications[1].first, code);
    EXPECT_EQ(g_notifications[1].second, reinterpret_cast<MsgParam>(store->At(7)));
}

TEST_F(RecordView, ViewGeometryAndTextAreAWindowsLikeAnyOther) {
    EXPECT_EQ(WindowId(view), 50);
    EXPECT_EQ(ParentOf(view), client);
    EXPECT_EQ(OwnerOf(view), client);
    EXPECT_FALSE(IsWindowVisible(view));  // created hidden
    // Heights count from the bottom: y = 0 puts the lower edge of the view on that of the client.
    // Qt counts from the top and its bottom() is the last pixel row inside, hence the client's
    // height less 1 below.
    SetWindowRect(view, {0, 0, 300, 200});
    const WinRect rect = QueryWindowRect(view);
    EXPECT_EQ(rect.width, 300);
    EXPECT_EQ(rect.height, 200);
    EXPECT_EQ(rect.y, 0);
    EXPECT_EQ(view->widget->geometry().bottom(), client->widget->height() - 1);  // bottom-left origin
    // Asking for the store of a window that is no record view gives null.
    EXPECT_EQ(RecordViewStore(client), nullptr);
}

}  // namespace
