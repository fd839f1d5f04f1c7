// trailview and faultview run as a user runs them: the log of the local
// station read, sorted newest first, an entry's details stepped through, the
// listing saved (compared byte for byte), the log cleared and the program
// ended. One test over a table of the two programs.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QMainWindow>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <cstring>

#include "apps/kinds.h"
#include "audit/audit.h"
#include "audit/record.h"
#include "errorlog/record.h"
#include "resources/ids.h"
#include "resources/resources.h"
#include "tests/e2e/e2efixture.h"

namespace e2e {
namespace {

// What differs between the two runs.
struct ProgramCase {
    // Both cases below fill this struct by position. A new field must go to the same place in both
    // initialisers, and since the dialog, field and button ids share one type, a swapped pair
    // would still compile.
    const char* name;
    const LogKindRoutines* kind;
    LogId log;
    std::vector<uint8_t> logBytes;  // three entries, oldest first
    // The sort dialog and the controls that choose newest first, not grouped.
    uint16_t sortDialog;
    // Clicked in this order, so the Ok control stands last.
    std::vector<uint16_t> newestFirst;
    // The details dialog: the field naming the entry, its time, and the buttons.
    uint16_t detailsDialog, nameField, timeField, nextButton, previousButton, closeButton;
    std::string (*nameOf)(const RecordHeader* record);
    std::vector<std::string> namesOldestFirst;
    std::string listing;  // the saved listing, newest first
    // Appended directly to productRoot, so it starts with a slash.
    const char* settingsFile;
    // The value expected in the first byte of the settings file once the program has ended.
    uint8_t newestSortMode;
};

// The times of the three entries, and as the listing and details show them
// (German conventions, universal time).
constexpr uint32_t kTimes[] = {819828309, 1047028500, 1100000000};
// Index i here belongs to index i of kTimes, and both run oldest first. For example, 819828309 is
// 9488 whole days and 65109 seconds after the epoch, which gives 24.12.95 18:05:09.
const char* const kTimeTexts[] = {"24.12.95 18:05:09", "07.03.03 09:15:00", "09.11.04 11:33:20"};

// ---- trailview

struct AuditEntry {
    // Also selects the event's name: EventName adds it to 400 to find the string.
    uint16_t type;
    std::string workstation, user, object;
    uint16_t permissions;
    std::string description;  // as the program describes the entry
};

// 12-byte header, 14 bytes of words (text offsets and values), then the texts.
std::vector<uint8_t> AuditBytes(const AuditEntry& entry, uint32_t time) {
    std::vector<uint8_t> bytes(26, 0);
    // Writes the offset of a text into its word and appends the text with a closing zero. Offsets
    // count from the end of the 12-byte header, so the first text, at byte 26, gets 14. After
    // "WKS01" and its zero the entry is 32 bytes long, so the user gets 20. An empty text adds
    // nothing and leaves its word 0.
    auto text = [&](size_t word, const std::string& value) {
        if (value.empty()) return;
        PutU16(bytes, 12 + word, static_cast<uint16_t>(bytes.size() - 12));
        bytes.insert(bytes.end(), value.begin(), value.end());
        bytes.push_back(0);
    };
    text(0, entry.workstation);
    text(2, entry.user);
    text(4, entry.object);
    PutU16(bytes, 12 + 6, entry.permissions);
    // The length can be set only now, because the texts have made the entry grow. The first entry
    // has 26 + 6 + 6 + 24 = 62 bytes.
    PutU16(bytes, 0, static_cast<uint16_t>(bytes.size()));
    PutU32(bytes, 4, time);
    PutU16(bytes, 8, entry.type);
    // The same 12 from which the text offsets are counted.
    bytes[10] = 12;
    return bytes;
}

// Type 7, for instance, reads string 407. The two helpers edit the characters in place through a
// plain pointer and cannot change the string's size. Returning c_str() therefore builds a new
// string that ends at the first zero, without leftover characters that would spoil the comparison
// with the listing.
std::string EventName(uint16_t type) {
    std::string name = LoadString(static_cast<uint16_t>(400 + type));
    JoinMessageLines(name.data());
    SqueezeBlanks(name.data());
    return name.c_str();
}

ProgramCase Trailview() {
    const std::string file = "\\\\SRV\\DATEN\\BERICHT.TXT";
    // The last column is the expected result, not input: permissions 0x0003 appear as RW and
    // 0x0011 as RD before the object. Type 10 covers an entry without an object, which is
    // described by the text for unknown types.
    const std::vector<AuditEntry> entries = {
        {7, "WKS01", "MEIER", file, 0x0003, "RW " + file},
        {8, "WKS02", "SCHULZ", file, 0x0011, "RD " + file},
        {10, "WKS03", "WAGNER", "", 0, "Unbekannter Ereignistyp 10."},
    };
    // The log bytes and names start empty and are filled by the loop below, the listing starts
    // with its two heading lines, and the final 0 is replaced before the function returns.
    ProgramCase run{"trailview",
                    &kTrailviewKind,
                    LogId::audit,
                    {},
                    DialogId::AuditSort,
                    {AuditSortControl::Newest, AuditSortControl::Ok},
                    DialogId::AuditDetails,
                    AuditDetailsControl::User,
                    AuditDetailsControl::Time,
                    AuditDetailsControl::Next,
                    AuditDetailsControl::Previous,
                    AuditDetailsControl::Close,
                    [](const RecordHeader* record) { return std::string(AsAuditRecord(record)->userId); },
                    {},
                    LoadString(358) + "\r\n" + LoadString(359) + "\r\n",
                    "/NWSPROG/CVTRAIL.INI",
                    0};
    // The entries follow one another without padding, so the length at the start of an entry tells
    // where the next one begins. The index also picks the time, so there can be no more entries
    // than kTimes has elements.
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::vector<uint8_t> bytes = AuditBytes(entries[i], kTimes[i]);
        run.logBytes.insert(run.logBytes.end(), bytes.begin(), bytes.end());
        run.namesOldestFirst.push_back(entries[i].user);
    }
    // Counts 2, 1, 0. The test comes before the decrement, so the unsigned index is not used after
    // passing zero. Keeping the original index pairs the entry with its own time text.
    for (size_t i = entries.size(); i-- > 0;) {
        const AuditEntry& entry = entries[i];
        run.listing += EntryLine(
            {{0, entry.user}, {20, entry.workstation}, {37, EventName(entry.type)}, {64, kTimeTexts[i]}});
        run.listing += entry.description + "\r\n";
    }
    // The expected mode comes from the program's own mapping. Only the direction is changed, and
    // the other sort choices keep their defaults.
    AuditSortChoice newest;
    newest.oldestFirst = false;
    run.newestSortMode = AuditSortModeFor(newest);
    return run;
}

// ---- faultview

struct ErrorEntry {
    std::string program;
    uint16_t code;
    std::vector<uint8_t> data;
    // Empty if the entry has no data, since the listing then has no dump lines for it.
    std::string dump;  // the listing's lines of the raw data
};

// 30-byte header (length, time, code, program, data offset, string count),
// the raw data, and a two-byte trailer.
std::vector<uint8_t> ErrorBytes(const ErrorEntry& entry, uint32_t time) {
    std::vector<uint8_t> bytes(30, 0);
    PutU32(bytes, 4, time);
    PutU16(bytes, 8, entry.code);
    // The name must fit into bytes 10 to 25, because the data offset follows at byte 26, and one
    // byte less if a zero is to end it. "NETWKSTA" fills bytes 10 to 17, and the zeros already
    // there end it.
    std::copy(entry.program.begin(), entry.program.end(), bytes.begin() + 10);
    PutU16(bytes, 26, 30);
    bytes.insert(bytes.end(), entry.data.begin(), entry.data.end());
    bytes.push_back(0xAB);
    bytes.push_back(0xCD);
    // The length includes the trailer: 30 + 3 + 2 = 35 bytes for NETWKSTA, 32 for the entries
    // without data.
    PutU16(bytes, 0, static_cast<uint16_t>(bytes.size()));
    return bytes;
}

ProgramCase Faultview() {
    // Code 9999 has no text in either message file: the listing shows a blank line for it.
    const std::vector<ErrorEntry> entries = {
        {"SERVER", 9999, {}, ""},
        {"NETWKSTA", 9999, {0x05, 0x00, 0x41}, "  05 00 41 \r\n"},
        {"ALERTER", 9999, {}, ""},
    };
    ProgramCase run{
        "faultview",
        &kFaultviewKind,
        LogId::error,
        {},
        DialogId::ErrorSort,
        {ErrorSortControl::Newest, ErrorSortControl::Ok},
        DialogId::ErrorDetails,
        ErrorDetailsControl::Program,
        ErrorDetailsControl::Time,
        ErrorDetailsControl::Next,
        ErrorDetailsControl::Previous,
        ErrorDetailsControl::Close,
        [](const RecordHeader* record) { return std::string(AsErrorRecord(record)->programName); },
        {},
        LoadString(288) + "\r\n" + LoadString(289) + "\r\n",
        "/NWSPROG/CVFAULT.INI",
        3};  // newest first, not grouped
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::vector<uint8_t> bytes = ErrorBytes(entries[i], kTimes[i]);
        run.logBytes.insert(run.logBytes.end(), bytes.begin(), bytes.end());
        run.namesOldestFirst.push_back(entries[i].program);
    }
    for (size_t i = entries.size(); i-- > 0;) {
        const ErrorEntry& entry = entries[i];
        run.listing += EntryLine({{0, entry.program}, {20, std::to_string(entry.code)}, {40, kTimeTexts[i]}});
        // The blank line stands where the text of the code would be. For NETWKSTA the dump line
        // follows it, for the other two nothing does.
        run.listing += " \r\n" + entry.dump;
    }
    return run;
}

// The parameter is a function, not a finished case, so the strings a case loads are read inside
// the running test and not when the tests are registered.
class ProgramRunOf : public ProgramRun, public ::testing::WithParamInterface<ProgramCase (*)()> {};

TEST_P(ProgramRunOf, ReadSortDetailsSaveClearAndExit) {
    // Static because the dialog hook below captures nothing and still has to reach it. The same
    // object serves both parameter runs, so it is assigned anew here, and the static lists below
    // are cleared for the same reason.
    static ProgramCase current;
    current = GetParam()();
    WriteLog(current.log, current.logBytes);

    // The details dialog: opened on the selected entry, which the newest-first
    // order moved to the end; Previous goes to the entry before it, Next back.
    static std::vector<std::string> detailNames, detailTimes;
    detailNames.clear();
    detailTimes.clear();
    // Dialogs other than these two are left alone.
    SetDialogOpenedHook([](WinHandle dialog, uint16_t templateId) {
        // Reads the fields as they stand at the moment of the call, so the three calls below
        // record the path through the entries.
        auto note = [dialog] {
            detailNames.push_back(ControlText(dialog, current.nameField));
            detailTimes.push_back(ControlText(dialog, current.timeField));
        };
        if (templateId == current.sortDialog) {
            for (uint16_t control : current.newestFirst) EXPECT_TRUE(ClickControl(dialog, control));
        } else if (templateId == current.detailsDialog) {
            note();
            EXPECT_FALSE(ControlEnabled(dialog, current.nextButton)) << "the last entry has no next one";
            EXPECT_TRUE(ClickControl(dialog, current.previousButton));
            note();
            EXPECT_TRUE(ClickControl(dialog, current.nextButton));
            note();
            EXPECT_TRUE(ClickControl(dialog, current.closeButton));
        }
    });

    kindRoutines = current.kind;
    std::vector<std::string> viewNames;
    // Pairs a condition with the action to take once it holds. After clearing, the second
    // condition also asks for logEmpty, because PassShown(1) by itself would not tell an emptied
    // log from one with a single entry.
    Run(current.name,
        {{[] { return PassShown(3); },
          [&] {
              Command(CommandId::Sort);
              // Reads the order from the store behind the view, which relies on the sort having
              // finished when Command returns.
              for (uint32_t i = 0; i < ViewStore()->Count(); ++i)
                  viewNames.push_back(current.nameOf(ViewStore()->At(i)));
              Command(CommandId::Details);
              // Has to come after sorting, because the expected listing is newest first, and
              // before clearing, because the entries are gone afterwards.
              Command(CommandId::SaveToFile);
              Command(CommandId::ClearLog);
          }},
         {[] { return PassShown(1) && readState.logEmpty; }, [] { Command(CommandId::Exit); }}});

    const std::vector<std::string>& names = current.namesOldestFirst;
    EXPECT_EQ(viewNames, (std::vector<std::string>{names[2], names[1], names[0]}));
    // Starts with the oldest entry, which is last in the sorted view. For trailview this gives
    // MEIER, SCHULZ, MEIER.
    EXPECT_EQ(detailNames, (std::vector<std::string>{names[0], names[1], names[0]}));
    EXPECT_EQ(detailTimes, (std::vector<std::string>{kTimeTexts[0], kTimeTexts[1], kTimeTexts[0]}));

    // The only box is the question before clearing.
    ASSERT_EQ(boxes.size(), 1u) << BoxTexts();
    EXPECT_EQ(boxes[0].text, LoadString(205));

    EXPECT_EQ(ReadFileBytes(listingPath), current.listing);

    // Clearing must leave the log file in place with no bytes in it, so its existence and its
    // content are checked separately.
    EXPECT_TRUE(std::filesystem::exists(LogFilePath(stationDir, current.log)));
    EXPECT_EQ(ReadFileBytes(LogFilePath(stationDir, current.log)), "");
    const std::string settings = ReadFileBytes(productRoot + current.settingsFile);
    // Stops the test here if the size is wrong, so the first byte is not read from an empty
    // string.
    ASSERT_EQ(settings.size(), kSettingsFileSize);
    EXPECT_EQ(static_cast<uint8_t>(settings[0]), current.newestSortMode);
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramRunOf, ::testing::Values(&Trailview, &Faultview),
                         [](const ::testing::TestParamInfo<ProgramCase (*)()>& info) {
                             // Test names within a suite must be unique, and whatever is not
                             // Trailview is called Faultview here, so a third program needs a name
                             // of its own.
                             return std::string(info.param == &Trailview ? "Trailview" : "Faultview");
                         });

// What a screen reader finds: every node of a window's accessibility tree as
// "role|name|value", depth first.
void CollectTree(QAccessibleInterface* node, std::vector<std::string>& out, int depth = 0) {
    // The limits keep the walk finite: nodes more than 12 levels below the window, and children
    // after the first 200 of a node, are left out. A check for a node out there would fail
    // although the node exists.
    if (!node || depth > 12) return;
    out.push_back(std::to_string(node->role()) + "|" + node->text(QAccessible::Name).toStdString() + "|" +
                  node->text(QAccessible::Value).toStdString());
    for (int i = 0; i < node->childCount() && i < 200; ++i) CollectTree(node->child(i), out, depth + 1);
}
// A window without an accessibility interface gives an empty list, in which HasNode finds nothing.
std::vector<std::string> TreeOf(QWidget* window) {
    std::vector<std::string> nodes;
    CollectTree(QAccessible::queryAccessibleInterface(window), nodes);
    return nodes;
}
bool HasNode(const std::vector<std::string>& tree, QAccessible::Role role, const std::string& name,
             const std::string& value = "*") {
    // The closing bar makes the name match as a whole: a search for "Datei" does not accept a
    // longer name that begins with it. The default value "*" accepts whatever value the node has.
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

class TrailviewRun : public ProgramRun {};

TEST_F(TrailviewRun, ScreenReadersFindNamedTablesFieldsAndRadioButtonsAndCtrlCCopiesWholeRows) {
    const std::string file = "\\\\SRV\\DATEN\\BERICHT.TXT";
    const std::vector<AuditEntry> entries = {
        {7, "WKS01", "MEIER", file, 0x0003, "RW " + file},
        {8, "WKS02", "SCHULZ", file, 0x0011, "RD " + file},
    };
    std::vector<uint8_t> log;
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::vector<uint8_t> bytes = AuditBytes(entries[i], kTimes[i]);
        log.insert(log.end(), bytes.begin(), bytes.end());
    }
    WriteLog(LogId::audit, log);

    // Static for the hook, which captures nothing.
    static std::vector<std::string> detailsTree, sortTree;
    static QString detailsCopy;
    detailsTree.clear();
    sortTree.clear();
    detailsCopy.clear();
    SetDialogOpenedHook([](WinHandle dialog, uint16_t templateId) {
        // Tree and key press need the Qt widget, while the hook is handed only a handle, so the
        // modal widget active at this moment is used.
        QWidget* widget = QApplication::activeModalWidget();
        if (templateId == DialogId::AuditDetails && widget) {
            detailsTree = TreeOf(widget);
            QTest::keyClick(widget, Qt::Key_C, Qt::ControlModifier);
            detailsCopy = QApplication::clipboard()->text();
        } else if (templateId == DialogId::AuditSort && widget) {
            sortTree = TreeOf(widget);
        }
        // Done even if no widget was found. The trees then stay empty and the checks after the run
        // fail.
        if (templateId == DialogId::AuditDetails || templateId == DialogId::AuditSort) DismissDialog(dialog, 0);  // not the progress dialog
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
                           // The window has more than one table, so the first visible one receives
                           // the key press.
                           for (QTableView* candidate : main->findChildren<QTableView*>())
                               if (candidate->isVisible() && !table) table = candidate;
                           ASSERT_NE(table, nullptr);
                           QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
                           // Must be read before the details dialog opens, because the hook copies
                           // to the same clipboard there.
                           rowCopy = QApplication::clipboard()->text();
                           Command(CommandId::Details);
                           Command(CommandId::Sort);
                           Command(CommandId::Exit);
                       }}});

    // The two record tables with their names, their column titles and cells.
    EXPECT_TRUE(HasNode(mainTree, QAccessible::Table, "Pr\xc3\xbc" "fprotokoll")) << Dump(mainTree);
    // The literal is split after \xbc because the following f is a hexadecimal digit and would
    // otherwise become part of the escape.
    EXPECT_TRUE(HasNode(mainTree, QAccessible::Table, "Pr\xc3\xbc" "fprotokoll, weitere Spalten")) << Dump(mainTree);
    // The same title also names a details field and a sort check box, so the role is what tells
    // them apart.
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
    // Which row is selected is not fixed here, so either user will do, but a cell has to equal the
    // name exactly.
    EXPECT_TRUE(cells.contains(QStringLiteral("MEIER")) || cells.contains(QStringLiteral("SCHULZ")))
        << rowCopy.toStdString();
    // With the multiline option ^ and $ match at line ends within the text, so the field must fill
    // a whole line of the copy.
    EXPECT_TRUE(detailsCopy.contains(QRegularExpression(QStringLiteral("^Benutzer-ID: (MEIER|SCHULZ)$"),
                                                        QRegularExpression::MultilineOption)))
        << detailsCopy.toStdString();
    // The description may follow its label after a blank or on the next line. Both expected texts,
    // RW and RD, begin with R.
    EXPECT_TRUE(detailsCopy.contains(QRegularExpression(QStringLiteral("^Beschreibung:[ \n]R"),
                                                        QRegularExpression::MultilineOption)))
        << detailsCopy.toStdString();
}

}  // namespace
}  // namespace e2e
