// The server selection dialog on a fixture domain, driven as a user would:
// choosing rows, typing names, Enter on a row, OK and Cancel.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QListWidget>
#include <functional>
#include <string>
#include <vector>

#include "apps/kinds.h"
#include "platform/window/window.h"
#include "resources/ids.h"
#include "resources/resources.h"
#include "server/server.h"
#include "shell/state.h"
#include "tests/serverdlg/domain.h"

using namespace serverdlgtest;

namespace {

::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new DomainEnvironment);

// Unscoped with a uint16_t base, so the names convert without a cast to the id parameters of
// SendMsg, SetControlText and ListSelect.
enum : uint16_t {
    ID_NAME = ServerSelectControl::ServerName,
    ID_LIST = ServerSelectControl::ServerList,
    ID_OK = ServerSelectControl::Ok,
    ID_CANCEL = ServerSelectControl::Cancel
};

// Filled by RecordBox in order of appearance and emptied by SetUp, not by Run, so the boxes of all
// steps in one script add up.
std::vector<MessageBoxRecord> boxes;
// What the current Run does to the dialog. RunScript calls it from the dialog-opened hook, and
// while it is empty a dialog is simply cancelled.
std::function<void(WinHandle)> script;
// Result of the last Run. RunScript overwrites it once the script has ended.
bool closedByDialog = false;

// Answering OK at once keeps a refusal from blocking the script, which can go on to its next step
// in the same dialog.
uint32_t RecordBox(const MessageBoxRecord& box) {
    boxes.push_back(box);
    return MessageBoxButton::Ok;
}

// Losing either condition counts as closed: the dialog must be the current modal one and visible.
bool IsOpen(WinHandle dialog) { return CurrentModalDialog() == dialog && IsWindowVisible(dialog); }

// Runs the script inside the open dialog, then cancels the dialog if it is still there, because
// otherwise RunDialog would wait for input that no test sends.
void RunScript(WinHandle dialog, uint16_t) {
    if (script) script(dialog);
    // Taken before the fallback Cancel below; read afterwards, each run would look as if the
    // dialog had closed itself.
    closedByDialog = !IsOpen(dialog);
    if (!closedByDialog) SendMsg(dialog, MSG_COMMAND, ID_CANCEL, CommandSource::PushButton);
}

// The tests read fields and box counts directly after this call, so they rely on SendMsg handling
// the command before it returns.
void Press(WinHandle dialog, uint16_t id) { SendMsg(dialog, MSG_COMMAND, id, CommandSource::PushButton); }
void Type(WinHandle dialog, const std::string& text) { SetControlText(dialog, ID_NAME, text); }
// The notification carries only the control id and the code, with 0 as second parameter, so the
// row has to be selected first for the dialog to know which one is meant.
void EnterOnRow(WinHandle dialog, int32_t row) {
    ListSelect(dialog, ID_LIST, row);
    SendMsg(dialog, MSG_CONTROL, MakeParam(ID_LIST, NOTIFY_LIST_ENTER), 0);
}

// The handle is -1 for the local station and the server's index from 0 otherwise. The defaulted
// comparison lets a test check a whole list with one EXPECT_EQ.
struct Row {
    std::string text;
    intptr_t handle;
    bool operator==(const Row&) const = default;
};
// Copies texts and handles, and must be called from a script, while the dialog and its list still
// exist.
std::vector<Row> RowsOf(WinHandle dialog) {
    std::vector<Row> rows;
    for (int32_t i = 0; i < ListCount(dialog, ID_LIST); ++i) {
        rows.push_back({ListItemText(dialog, ID_LIST, i), ListItemHandle(dialog, ID_LIST, i)});
    }
    return rows;
}

// Run empties the record of posted messages before it opens the dialog, so a match comes from the
// latest Run.
bool ReadWasPosted() {
    for (const PostedMessage& posted : Posted()) {
        if (posted.msg == UM_RESETVIEW && posted.p1 == OP_READ) return true;
    }
    return false;
}

class ServerDialog : public ::testing::Test {
protected:
    // Puts the globals used by the dialog into a known state. The starting case is the trailview
    // kind without a started server service, which gives a list without the local station; tests
    // that need that row call Kind afterwards.
    void SetUp() override {
        WriteRequesterConfig(true);
        WriteFixtureDomain();
        SetMessageBoxAnswerHook(RecordBox);
        SetDialogOpenedHook(RunScript);
        boxes.clear();
        script = nullptr;
        closedByDialog = false;
        Kind(&kTrailviewKind, false);
        localComputerName = "\\\\ADMINPC";
        userName = "ADMIN";
        selectedServer.clear();
        requestedServer.clear();
    }
    // Run leaves the last lambda in `script`, and that lambda may refer to locals of a finished
    // test body. It is dropped here together with the hooks that could call it.
    void TearDown() override {
        SetMessageBoxAnswerHook(nullptr);
        SetDialogOpenedHook(nullptr);
        script = nullptr;
    }
    // Sets the three globals that depend on the log kind together, so that the title pattern fits
    // the kind when a switch rewrites the frame's title.
    static void Kind(const LogKindRoutines* kind, bool serverStarted) {
        kindRoutines = kind;
        localServerStarted = serverStarted;
        titlePattern = LoadString(kind->titlePatternId);
    }
    // Runs the dialog with `drive`; true when the dialog closed itself.
    bool Run(std::function<void(WinHandle)> drive) {
        script = std::move(drive);
        // Drops messages of the setup or an earlier run, which ReadWasPosted would otherwise
        // count.
        Posted().clear();
        closedByDialog = true;  // stays so when the dialog never opens
        RunDialog(mainWindow, *FindDialogTemplate(DialogId::ServerSelect), SERVDLGPROC);
        // Lets the messages left by the dialog take effect before the test checks titles and
        // globals.
        ProcessPendingMessages();
        return closedByDialog;
    }
};

TEST_F(ServerDialog, TrailviewWithoutServerServiceListsOnlyTheServers) {
    std::vector<Row> rows;
    std::string field;
    // The script presses nothing, so the dialog is ended by RunScript's Cancel and Run returns
    // false.
    EXPECT_FALSE(Run([&](WinHandle dialog) {
        UpdateWindow(dialog);  // the rows are drawn by the dialog
        ProcessPendingMessages();
        rows = RowsOf(dialog);
        field = ControlText(dialog, ID_NAME);
    }));
    EXPECT_EQ(rows, (std::vector<Row>{{"SRV1", 0}, {"SRV2", 1}, {"SRV3", 2}}));
    EXPECT_EQ(field, "SRV1") << "the field starts with the first row";
    EXPECT_FALSE(ReadWasPosted());
    EXPECT_TRUE(boxes.empty());
}

// Covers the three combinations of kind and service state that list the local station; the fourth,
// trailview without the service, is the test above.
TEST_F(ServerDialog, TheLocalStationIsTheFirstRowWhereItsLogCanBeRead) {
    for (auto [kind, serverStarted] : {std::pair{&kTrailviewKind, true}, std::pair{&kFaultviewKind, false},
                                       std::pair{&kFaultviewKind, true}}) {
        Kind(kind, serverStarted);
        std::vector<Row> rows;
        std::string field;
        Run([&](WinHandle dialog) {
            UpdateWindow(dialog);
            ProcessPendingMessages();
            rows = RowsOf(dialog);
            field = ControlText(dialog, ID_NAME);
        });
        ASSERT_EQ(rows.size(), 4u);
        // The local row does not shift the server handles: SRV1 moves to row 1 but keeps handle 0.
        // The field shows the computer name, not the row's label.
        EXPECT_EQ(rows[0], (Row{"--Hier--", -1}));
        EXPECT_EQ(rows[1], (Row{"SRV1", 0}));
        EXPECT_EQ(field, "ADMINPC");
    }
}

// A failed ASSERT inside the lambda leaves only the lambda. RunScript then cancels the dialog, and
// the checks after Run fail on the empty strings.
TEST_F(ServerDialog, ScreenReadersHearNameAndCommentOfEachRowAndTheNamedFields) {
    Kind(&kFaultviewKind, false);
    QStringList rows;
    QString fieldName, listName;
    Run([&](WinHandle) {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        auto* list = dialog->findChild<QListWidget*>();
        ASSERT_NE(list, nullptr);
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(list);
        ASSERT_NE(table, nullptr);
        listName = table->text(QAccessible::Name);
        // Each child is one row, read as the name, then a comma and the comment. SRV2 shows that
        // the comma is left out where there is no comment.
        for (int i = 0; i < table->childCount(); ++i) rows << table->child(i)->text(QAccessible::Name);
        for (QObject* child : dialog->children()) {
            auto* widget = qobject_cast<QWidget*>(child);
            QAccessibleInterface* node = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
            if (node && node->role() == QAccessible::EditableText) fieldName = node->text(QAccessible::Name);
        }
    });
    // Row 0 is the local station and is checked by parts below, so the exact comparison starts at
    // row 1.
    EXPECT_EQ(rows.mid(1), (QStringList{"SRV1, Hauptserver Etage 2", "SRV2", "SRV3, Drucker"}));
    EXPECT_TRUE(rows.value(0).startsWith("--Hier--, ")) << rows.value(0).toStdString();
    EXPECT_TRUE(rows.value(0).contains("ADMINPC")) << rows.value(0).toStdString();
    EXPECT_EQ(fieldName, "Server setzen auf:");
    EXPECT_EQ(listName, "Server-Name, Kommentar");
}

// Starts from another current server, since choosing the server that is already current would
// close the dialog without a read. OK with nothing typed or chosen then switches to the local
// station, even for a guest.
TEST_F(ServerDialog, TheLocalStationNeedsNoPrivilege) {
    WriteStation("ADMINPC", false, 0);  // a guest on this station
    Kind(&kFaultviewKind, false);
    selectedServer = "\\\\SRV1";
    EXPECT_TRUE(Run([](WinHandle dialog) { Press(dialog, ID_OK); }));
    EXPECT_EQ(selectedServer, "\\\\ADMINPC");
    EXPECT_TRUE(ReadWasPosted());
    EXPECT_TRUE(boxes.empty());
    EXPECT_NE(WindowText(frameWindow).find("\\\\ADMINPC"), std::string::npos);
}

// Two rows are chosen in turn to show that the last choice counts: row 2 is SRV3, row 0 is SRV1.
TEST_F(ServerDialog, ChoosingAServerSwitchesAndReadsItsLog) {
    EXPECT_TRUE(Run([](WinHandle dialog) {
        ListSelect(dialog, ID_LIST, 2);
        ListSelect(dialog, ID_LIST, 0);
        Press(dialog, ID_OK);
    }));
    EXPECT_EQ(selectedServer, "\\\\SRV1");
    // The requested name is only pending during a switch and must be empty again once the switch
    // has succeeded.
    EXPECT_TRUE(requestedServer.empty());
    EXPECT_TRUE(ReadWasPosted());
    EXPECT_NE(WindowText(frameWindow).find("\\\\SRV1"), std::string::npos);
}

// No OK follows: the Enter notification alone must apply the row and close the dialog.
TEST_F(ServerDialog, EnterOnARowSwitchesAtOnce) {
    EXPECT_TRUE(Run([](WinHandle dialog) { EnterOnRow(dialog, 0); }));
    EXPECT_EQ(selectedServer, "\\\\SRV1");
    EXPECT_TRUE(ReadWasPosted());
}

// The comparison with the current server ignores case and the missing backslashes, so srv1 equals
// \\SRV1. True with no read posted means the dialog closed itself without a switch.
TEST_F(ServerDialog, TheCurrentServerTypedInOtherCaseClosesWithoutReading) {
    selectedServer = "\\\\SRV1";
    EXPECT_TRUE(Run([](WinHandle dialog) {
        Type(dialog, "srv1");
        Press(dialog, ID_OK);
    }));
    EXPECT_EQ(selectedServer, "\\\\SRV1");
    EXPECT_FALSE(ReadWasPosted());
    EXPECT_TRUE(boxes.empty());
}

// The prefix is added only where it is missing; the result must be \\SRV1 and not a name with four
// backslashes.
TEST_F(ServerDialog, ATypedNameWithBackslashesIsTakenAsIs) {
    EXPECT_TRUE(Run([](WinHandle dialog) {
        Type(dialog, "\\\\SRV1");
        Press(dialog, ID_OK);
    }));
    EXPECT_EQ(selectedServer, "\\\\SRV1");
    EXPECT_TRUE(ReadWasPosted());
}

// The two refusals have different causes and so different boxes: 224 with help 107 for too low a
// privilege, 233 with help 118 for a missing user entry. The dialog stays open both times.
TEST_F(ServerDialog, ARefusedSwitchShowsTheCurrentServerAgain) {
    selectedServer = "\\\\SRV1";
    std::vector<std::string> fields;
    EXPECT_FALSE(Run([&](WinHandle dialog) {
        Type(dialog, "SRV2");  // ADMIN is a user there
        Press(dialog, ID_OK);
        // Read before the next Type overwrites the field; it must show SRV1, the current server
        // without its backslashes.
        fields.push_back(ControlText(dialog, ID_NAME));
        Type(dialog, "SRV3");  // no entry for ADMIN
        Press(dialog, ID_OK);
        fields.push_back(ControlText(dialog, ID_NAME));
    }));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, LoadString(224));
    EXPECT_EQ(boxes[0].title, LoadString(223));
    EXPECT_EQ(boxes[0].helpId, 107);
    EXPECT_EQ(boxes[1].text, LoadString(233));
    EXPECT_EQ(boxes[1].title, LoadString(232));
    EXPECT_EQ(boxes[1].helpId, 118);
    EXPECT_EQ(fields, (std::vector<std::string>{"SRV1", "SRV1"}));
    EXPECT_EQ(selectedServer, "\\\\SRV1");
    EXPECT_TRUE(requestedServer.empty());
    EXPECT_FALSE(ReadWasPosted());
}

TEST_F(ServerDialog, ANameThatIsNoServerIsRefused) {
    std::vector<std::string> typed = {"NOSUCH", "WKS9", "ABCDEFGHIJKLMNOP"};
    EXPECT_FALSE(Run([&](WinHandle dialog) {
        for (const std::string& name : typed) {
            Type(dialog, name);
            Press(dialog, ID_OK);
        }
    }));
    ASSERT_EQ(boxes.size(), typed.size());
    for (size_t i = 0; i < typed.size(); ++i) {
        // The box quotes the name as typed. 0x81 is the u umlaut in code page 437, and the escape
        // ends there because the following l is no hexadecimal digit.
        EXPECT_EQ(boxes[i].text, typed[i] + " ist kein g\x81ltiger Server-Name.");
        EXPECT_EQ(boxes[i].title, LoadString(215));
        EXPECT_EQ(boxes[i].helpId, 103);
        EXPECT_TRUE(boxes[i].style & MessageBoxStyle::IconWarning);
    }
    EXPECT_TRUE(requestedServer.empty());
    EXPECT_TRUE(selectedServer.empty());
}

// Enter on a row whose switch is refused: the next OK only clears the
// pending Enter; the one after it applies the name.
TEST_F(ServerDialog, AfterARefusedEnterTheSecondOkApplies) {
    std::vector<size_t> boxCounts;
    EXPECT_TRUE(Run([&](WinHandle dialog) {
        EnterOnRow(dialog, 1);  // SRV2: refused
        boxCounts.push_back(boxes.size());
        Press(dialog, ID_OK);  // clears the pending Enter
        boxCounts.push_back(boxes.size());
        Press(dialog, ID_OK);  // applies SRV2 again: refused
        boxCounts.push_back(boxes.size());
        ListSelect(dialog, ID_LIST, 0);
        Press(dialog, ID_OK);  // SRV1
    }));
    // One box from Enter, none from the OK that clears it, one from the second OK. That last
    // refusal leaves no Enter pending, so a single OK is enough for SRV1.
    EXPECT_EQ(boxCounts, (std::vector<size_t>{1, 1, 2}));
    EXPECT_EQ(selectedServer, "\\\\SRV1");
    EXPECT_TRUE(ReadWasPosted());
}

// The current server is set directly, without a privilege check. Cancel is pressed by the script
// itself, so Run returns true.
TEST_F(ServerDialog, CancelChangesNothing) {
    selectedServer = "\\\\SRV2";
    EXPECT_TRUE(Run([](WinHandle dialog) {
        ListSelect(dialog, ID_LIST, 0);
        Press(dialog, ID_CANCEL);
    }));
    EXPECT_EQ(selectedServer, "\\\\SRV2");
    EXPECT_FALSE(ReadWasPosted());
}

TEST_F(ServerDialog, WithoutAServerListTheDialogDoesNotOpen) {
    WriteRequesterConfig(false);
    bool drove = false;
    Run([&](WinHandle) { drove = true; });
    // Restored before the assertions, because a failed ASSERT_EQ returns from the test at once.
    WriteRequesterConfig(true);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, LoadString(222));
    EXPECT_EQ(boxes[0].title, LoadString(221));
    EXPECT_EQ(boxes[0].helpId, 106);
    EXPECT_TRUE(boxes[0].style & MessageBoxStyle::IconError);
    EXPECT_TRUE(closedByDialog) << "closed before the user could act";
    EXPECT_FALSE(ReadWasPosted());
}

// The list buffer is sized without a 16-bit limit: more than 873 servers
// (873 x 75 bytes is the last size that fits in 16 bits) are all listed.
TEST_F(ServerDialog, AllServersOfALargeDomainAreListed) {
    // 900 x 75 is 67500 bytes, above the 65535 that 16 bits can hold; 873 x 75 is 65475.
    constexpr int kServers = 900;
    for (int i = 0; i < kServers; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "S%04d", i);
        WriteStation(name, true, 2);
    }
    int32_t rows = 0;
    std::string last;
    Run([&](WinHandle dialog) {
        rows = ListCount(dialog, ID_LIST);
        last = ListItemText(dialog, ID_LIST, rows - 1);
    });
    // The three servers of the fixture domain come on top, and there is no local row in the
    // starting case. SRV3 sorts after S0899 because R follows the digits, so finding it last shows
    // that the end of the list was not cut off.
    EXPECT_EQ(rows, kServers + 3);
    EXPECT_EQ(last, "SRV3");
}

}  // namespace
