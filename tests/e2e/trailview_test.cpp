// trailview run as a user runs it: the audit log of the local station read,
// sorted newest first, an entry's details stepped through, the listing saved,
// the log cleared and the program ended.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QMainWindow>
#include <QTableView>
#include <QRegularExpression>
#include <QTest>
#include <cstring>

#include "apps/kinds.h"
#include "audit/audit.h"
#include "audit/record.h"
#include "resources/resources.h"
#include "tests/e2e/e2efixture.h"

namespace e2e {
namespace {

// Drives the whole program through its menu commands and dialogs and compares what it shows,
// copies and writes with known audit entries. AuditEntry holds both the raw values and the texts
// expected for them: AuditBytes turns the raw values into log bytes, the tests write them with
// WriteLog, and Run then works through pairs of a condition to wait for and an action to take.
// Dialogs are answered by a hook that has to be set before Run, and what it sees goes into static
// variables checked afterwards. The second test flattens accessibility trees into strings, which
// HasNode searches.
struct AuditEntry {
    uint16_t type;
    uint32_t time;
    std::string workstation, user, object;
    uint16_t permissions;
    std::string dateTime;     // as the listing shows the time (universal time)
    std::string description;  // as the program describes the entry
};

// 12-byte header, 14 bytes of words (text offsets and values), then the texts.
std::vector<uint8_t> AuditBytes(const AuditEntry& entry) {
    // The vector starts with the fixed 26 bytes, zeroed, so a word that is not written below stays
    // 0.
    std::vector<uint8_t> bytes(26, 0);
    auto text = [&](size_t word, const std::string& value) {
        if (value.empty()) return;
        // Offsets count from the end of the 12-byte header. For the first entry "WKS01" gets 14,
        // "MEIER" 20 and the file name 26. An empty text adds no bytes and leaves its offset 0, as
        // with the object of the third entry.
        PutU16(bytes, 12 + word, static_cast<uint16_t>(bytes.size() - 12));
        bytes.insert(bytes.end(), value.begin(), value.end());
        bytes.push_back(0);
    };
    text(0, entry.workstation);
    text(2, entry.user);
    text(4, entry.object);
    PutU16(bytes, 12 + 6, entry.permissions);
    // The length can be written only after the texts are in: 26 + 6 + 6 + 24 = 62 bytes for the
    // first entry.
    PutU16(bytes, 0, static_cast<uint16_t>(bytes.size()));
    PutU32(bytes, 4, entry.time);
    PutU16(bytes, 8, entry.type);
    bytes[10] = 12;
    return bytes;
}

std::string EventName(uint16_t type) {
    // Event names lie in the string resources from 400 on, so type 7 is read from string 407.
    std::string name = LoadString(static_cast<uint16_t>(400 + type));
    JoinMessageLines(name.data());
    SqueezeBlanks(name.data());
    // Both helpers work in place on a char pointer and cannot change the string's size. Going
    // through c_str() drops whatever lies behind the first zero.
    return name.c_str();
}

class TrailviewRun : public ProgramRun {};

TEST_F(TrailviewRun, ReadSortDetailsSaveClearAndExit) {
    const std::string file = "\\\\SRV\\DATEN\\BERICHT.TXT";
    const std::vector<AuditEntry> entries = {
        {7, 819828309, "WKS01", "MEIER", file, 0x0003, "24.12.95 18:05:09", "RW " + file},
        {8, 1047028500, "WKS02", "SCHULZ", file, 0x0011, "07.03.03 09:15:00", "RD " + file},
        {10, 1100000000, "WKS03", "WAGNER", "", 0, "09.11.04 11:33:20", "Unbekannter Ereignistyp 10."},
    };
    std::vector<uint8_t> log;
    for (const AuditEntry& entry : entries) {
        const std::vector<uint8_t> bytes = AuditBytes(entry);
        log.insert(log.end(), bytes.begin(), bytes.end());
    }
    WriteLog(LogId::audit, log);

    // The details dialog: opened on the selected entry, which the newest-first
    // order moved to the end; Previous goes to the entry before it, Next back.
    static std::vector<std::string> detailUsers;
    // The hook below captures nothing, so it can reach these lists only because they are static.
    // Statics outlive a run of the test, hence the clearing.
    static std::vector<std::string> detailTimes;
    detailUsers.clear();
    detailTimes.clear();
    SetDialogOpenedHook([](WinHandle dialog, uint16_t templateId) {
        auto note = [dialog] {
            detailUsers.push_back(ControlText(dialog, 10104));
            detailTimes.push_back(ControlText(dialog, 10108));
        };
        if (templateId == 10121) {  // sort: newest first, no grouping
            // Both choices have to be clicked before the order is read: the entries are written
            // oldest first, so an unsorted view would give the reverse of the expected users.
            EXPECT_TRUE(ClickControl(dialog, 10125));
            EXPECT_TRUE(ClickControl(dialog, 10129));
        } else if (templateId == 10101) {
            note();
            // The entry shown is MEIER, third of WAGNER, SCHULZ, MEIER. The two clicks and three
            // notes therefore give MEIER, SCHULZ, MEIER.
            EXPECT_FALSE(ControlEnabled(dialog, 10112)) << "the last entry has no next one";
            EXPECT_TRUE(ClickControl(dialog, 10113));
            note();
            EXPECT_TRUE(ClickControl(dialog, 10112));
            note();
            EXPECT_TRUE(ClickControl(dialog, 10111));
        }
    });

    kindRoutines = &kTrailviewKind;
    std::vector<std::string> viewUsers;
    // The first step waits until all three entries are shown, the second until the log is shown as
    // empty.
    Run("trailview", {{[] { return PassShown(3); },
                       [&] {
                           Command(9);
                           // The order is read directly after the sort command, so Command(9) must
                           // not return before the dialog is answered and the view sorted.
                           for (uint32_t i = 0; i < ViewStore()->Count(); ++i)
                               viewUsers.push_back(AsAuditRecord(ViewStore()->At(i))->userId);
                           Command(7);
                           // The listing has to be saved before Command(3) clears the log, since
                           // it is expected to hold all three entries.
                           Command(5);
                           Command(3);
                       }},
                      {[] { return PassShown(1) && readState.logEmpty; }, [] { Command(20); }}});

    EXPECT_EQ(viewUsers, (std::vector<std::string>{"WAGNER", "SCHULZ", "MEIER"}));
    EXPECT_EQ(detailUsers, (std::vector<std::string>{"MEIER", "SCHULZ", "MEIER"}));
    ASSERT_EQ(detailTimes.size(), 3u);
    EXPECT_EQ(detailTimes[0], "24.12.95 18:05:09");
    EXPECT_EQ(detailTimes[1], "07.03.03 09:15:00");
    EXPECT_EQ(detailTimes[2], detailTimes[0]);

    // The only box is the question before clearing.
    ASSERT_EQ(boxes.size(), 1u) << BoxTexts();
    EXPECT_EQ(boxes[0].text, LoadString(205));

    std::string expected = LoadString(358) + "\r\n" + LoadString(359) + "\r\n";
    // The entries are listed above with rising times, so walking them backwards gives the
    // newest-first order of the saved listing.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        expected += EntryLine({{0, entry->user},
                               {20, entry->workstation},
                               {37, EventName(entry->type)},
                               {64, entry->dateTime}});
        expected += entry->description + "\r\n";
    }
    EXPECT_EQ(ReadFileBytes(listingPath), expected);

    EXPECT_TRUE(std::filesystem::exists(LogFilePath(stationDir, LogId::audit)));
    // Clearing leaves the file in place with no bytes in it; a deleted file would fail the check
    // before this one.
    EXPECT_EQ(ReadFileBytes(LogFilePath(stationDir, LogId::audit)), "");
    AuditSortChoice newest;
    newest.oldestFirst = false;
    // The sort choice must outlast the program: the first byte of the settings file holds the
    // mode. The size is asserted first because an empty file would have no such byte.
    const std::string settings = ReadFileBytes(productRoot + "/NWSPROG/CVTRAIL.INI");
    ASSERT_EQ(settings.size(), kSettingsFileSize);
    EXPECT_EQ(static_cast<uint8_t>(settings[0]), AuditSortModeFor(newest));
}

// What a screen reader finds: every node of a window's accessibility tree as
// "role|name|value", depth first.
void CollectTree(QAccessibleInterface* node, std::vector<std::string>& out, int depth = 0) {
    // A null node ends the branch, which also covers a window without an accessibility interface:
    // its tree is empty. The limits on depth and children keep a large table from flooding the
    // list.
    if (!node || depth > 12) return;
    out.push_back(std::to_string(node->role()) + "|" + node->text(QAccessible::Name).toStdString() + "|" +
                  node->text(QAccessible::Value).toStdString());
    for (int i = 0; i < node->childCount() && i < 200; ++i) CollectTree(node->child(i), out, depth + 1);
}
std::vector<std::string> TreeOf(QWidget* window) {
    std::vector<std::string> nodes;
    CollectTree(QAccessible::queryAccessibleInterface(window), nodes);
    return nodes;
}
bool HasNode(const std::vector<std::string>& tree, QAccessible::Role role, const std::string& name,
             const std::string& value = "*") {
    // The bar after the name makes the match cover the whole name. "Benutzer-ID" does not match a
    // node whose name merely starts that way. The value "*" accepts any value.
    const std::string prefix = std::to_string(role) + "|" + name + "|";
    for (const std::string& node : tree)
        if (node.rfind(prefix, 0) == 0 && (value == "*" || node == prefix + value)) return true;
    return false;
}
std::string Dump(const std::vector<std::string>& tree) {
    std::string text;
    for (const std::string& node : tree) text += node + "\n";
    return text;
}

TEST_F(TrailviewRun, ScreenReadersFindNamedTablesFieldsAndRadioButtonsAndCtrlCCopiesWholeRows) {
    const std::string file = "\\\\SRV\\DATEN\\BERICHT.TXT";
    const std::vector<AuditEntry> entries = {
        {7, 819828309, "WKS01", "MEIER", file, 0x0003, "24.12.95 18:05:09", "RW " + file},
        {8, 1047028500, "WKS02", "SCHULZ", file, 0x0011, "07.03.03 09:15:00", "RD " + file},
    };
    std::vector<uint8_t> log;
    for (const AuditEntry& entry : entries) {
        const std::vector<uint8_t> bytes = AuditBytes(entry);
        log.insert(log.end(), bytes.begin(), bytes.end());
    }
    WriteLog(LogId::audit, log);

    static std::vector<std::string> detailsTree, sortTree;
    static QString detailsCopy;
    detailsTree.clear();
    sortTree.clear();
    detailsCopy.clear();
    SetDialogOpenedHook([](WinHandle dialog, uint16_t templateId) {
        // The tree needs the Qt widget, while the hook is given a window handle. With no modal
        // widget the tree stays empty and the checks at the end fail.
        QWidget* widget = QApplication::activeModalWidget();
        if (templateId == 10101 && widget) {
            detailsTree = TreeOf(widget);
            QTest::keyClick(widget, Qt::Key_C, Qt::ControlModifier);
            detailsCopy = QApplication::clipboard()->text();
        } else if (templateId == 10121 && widget) {
            sortTree = TreeOf(widget);
        }
        // Dismissing does not depend on the widget being found, so the command that opened the
        // dialog can return and the run can reach Command(20).
        if (templateId == 10101 || templateId == 10121) DismissDialog(dialog, 0);  // not the progress dialog
    });

    kindRoutines = &kTrailviewKind;
    std::vector<std::string> mainTree;
    QString rowCopy;
    Run("trailview", {{[] { return PassShown(2); },
                       [&] {
                           QMainWindow* main = nullptr;
                           for (QWidget* top : QApplication::topLevelWidgets())
                               if (auto* candidate = qobject_cast<QMainWindow*>(top)) main = candidate;
                           ASSERT_NE(main, nullptr);
                           mainTree = TreeOf(main);
                           QTableView* table = nullptr;
                           // Two tables share the window; the first visible one receives the key.
                           for (QTableView* candidate : main->findChildren<QTableView*>())
                               if (candidate->isVisible() && !table) table = candidate;
                           ASSERT_NE(table, nullptr);
                           QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
                           // The clipboard is read before Command(7), because Ctrl+C in the
                           // details dialog replaces its text.
                           rowCopy = QApplication::clipboard()->text();
                           Command(7);
                           Command(9);
                           Command(20);
                       }}});

    // The two record tables with their names, their column titles and cells.
    EXPECT_TRUE(HasNode(mainTree, QAccessible::Table, "Pr\xc3\xbc" "fprotokoll")) << Dump(mainTree);
    // The literal is split after \xbc because a hex escape would otherwise take the following "f"
    // as another digit.
    EXPECT_TRUE(HasNode(mainTree, QAccessible::Table, "Pr\xc3\xbc" "fprotokoll, weitere Spalten")) << Dump(mainTree);
    EXPECT_TRUE(HasNode(mainTree, QAccessible::ColumnHeader, "Benutzer-ID")) << Dump(mainTree);
    EXPECT_TRUE(HasNode(mainTree, QAccessible::Cell, "SCHULZ")) << Dump(mainTree);
    EXPECT_TRUE(HasNode(mainTree, QAccessible::MenuItem, "Datei")) << Dump(mainTree);

    // Fields are named by their labels; the description is a named text too.
    EXPECT_TRUE(HasNode(detailsTree, QAccessible::EditableText, "Benutzer-ID")) << Dump(detailsTree);
    EXPECT_TRUE(HasNode(detailsTree, QAccessible::EditableText, "Datenstation")) << Dump(detailsTree);
    EXPECT_TRUE(HasNode(detailsTree, QAccessible::EditableText, "Beschreibung")) << Dump(detailsTree);
    EXPECT_TRUE(HasNode(sortTree, QAccessible::RadioButton, "Neuester zuerst")) << Dump(sortTree);
    EXPECT_TRUE(HasNode(sortTree, QAccessible::CheckBox, "Benutzer-ID")) << Dump(sortTree);

    // Ctrl+C: the selected row with its cells tab-separated; in the details, the fields as lines.
    const QStringList cells = rowCopy.trimmed().split(QLatin1Char('\t'));
    ASSERT_GE(cells.size(), 4) << rowCopy.toStdString();
    // Either user will do, as the test does not fix which row is selected at the start.
    EXPECT_TRUE(cells.contains(QStringLiteral("MEIER")) || cells.contains(QStringLiteral("SCHULZ")))
        << rowCopy.toStdString();
    // The multiline option lets ^ and $ match at each line, so the field must fill a line of its
    // own.
    EXPECT_TRUE(detailsCopy.contains(QRegularExpression(QStringLiteral("^Benutzer-ID: (MEIER|SCHULZ)$"),
                                                        QRegularExpression::MultilineOption)))
        << detailsCopy.toStdString();
    // The description may follow its label after a blank or on the next line. Both expected texts,
    // "RW ..." and "RD ...", begin with R.
    EXPECT_TRUE(detailsCopy.contains(QRegularExpression(QStringLiteral("^Beschreibung:[ \n]R"),
                                                        QRegularExpression::MultilineOption)))
        << detailsCopy.toStdString();
}

}  // namespace
}  // namespace e2e
