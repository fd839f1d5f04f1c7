// Server preparation against fixture domains: requester, station services,
// privileges, server names, the switch, the title, and the start-up sequence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/ids.h"
#include "resources/resources.h"
#include "server/server.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "tests/shell/fixture.h"
#include "viewer/viewer.h"

namespace {

// Messages of the application (4096 and up) and commands that reach the main window.
std::vector<std::pair<uint32_t, MsgParam>> mainMessages;
// Stands in for the program's main window. Recorded messages are answered with 0 and go no
// further, so a posted command or read request starts nothing and the tests can examine it.
// Everything else goes to DefaultWindowProc. The second parameter is not kept.
MsgResult RecordingClient(WinHandle window, uint32_t msg, MsgParam p1, MsgParam p2) {
    if (msg >= MSG_USER || msg == MSG_COMMAND) {
        mainMessages.push_back({msg, p1});
        return 0;
    }
    return DefaultWindowProc(window, msg, p1, p2);
}

// Sets the fields that tell the two tools apart: text ids 351 to 353 and help 101 for audit, 281
// to 283 and help 100 otherwise. Other fields, such as logSizeDialogId, are not set here, so a
// test that comes to depend on one has to fill it in first.
LogKindRoutines MakeKind(bool audit) {
    LogKindRoutines kind;
    kind.serversOnly = audit;
    kind.resourceId = audit ? 3 : 1;
    kind.titlePatternId = audit ? 351 : 281;
    kind.plainTitleId = audit ? 352 : 282;
    kind.wrongParameterTextId = audit ? 353 : 283;
    kind.wrongParameterHelpId = audit ? 101 : 100;
    return kind;
}
// Both objects live at file scope because UseKind stores a pointer to them in the global
// kindRoutines, which outlasts a single test.
const LogKindRoutines kAudit = MakeKind(true);
const LogKindRoutines kError = MakeKind(false);

// Gives each test a new domain, a new main window and reset program state. SRV1 and SRV2 exist
// from the start, WS1 only after LocalStation. Most tests then follow one order: LocalStation
// writes the files, CheckRequester fills the names from them, and the function under test works on
// those names.
class PrepareTest : public ::testing::Test {
protected:
    // A member of the fixture, so it is constructed before SetUp and destroyed after TearDown; the
    // window is already gone by then.
    FixtureDomain domain;

    void SetUp() override {
        EnsureWindowSystem();
        InstallRecordingHooks();
        // The list outlives the fixture, and TearDown can still add to it while it empties the
        // queue, so it is cleared before each test.
        mainMessages.clear();
        // The audit tool is the default; tests of the error tool call UseKind(kError) before
        // anything that depends on the kind.
        UseKind(kAudit);
        FrameSpec desc;
        desc.title = "test";
        desc.resourceId = 0;
        desc.clientProc = RecordingClient;
        desc.className = "testwin";
        frameWindow = CreateFrameWindow(desc, &mainWindow);
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // without a window.
        ASSERT_NE(frameWindow, nullptr);
        taskListEntry = AddTaskListEntry(frameWindow, "test");
        // These globals belong to the program's state and are shared by the tests. Clearing them
        // means that a value seen later was set by the test or by the code it called.
        requesterStarted = localServerStarted = localAdministrator = false;
        localComputerName.clear();
        userName.clear();
        productRoot.clear();
        selectedServer.clear();
        requestedServer.clear();
        // SRV1 has one user for each privilege: ADMIN with 2 is accepted, BENUTZER with 1 and GAST
        // with 0 are refused. SRV2 knows only ANDERER, so ADMIN has no entry there at all.
        domain.AddStation({"SRV1", "started", "absent", {{"ADMIN", 2}, {"GAST", 0}, {"BENUTZER", 1}}, ""});
        domain.AddStation({"SRV2", "started", "absent", {{"ANDERER", 2}}, ""});
    }
    void TearDown() override {
        // Delivers what is still queued while the window exists, so nothing is left over for the
        // window of the next test.
        ProcessPendingMessages();
        DestroyWindow(frameWindow);
        frameWindow = mainWindow = nullptr;
        RemoveRecordingHooks();
    }
    // Sets the kind and the title pattern together, because titlePattern is a global of its own
    // and would otherwise keep the text of the previous kind. The object passed must outlive the
    // test, as only its address is stored.
    void UseKind(const LogKindRoutines& kind) {
        kindRoutines = &kind;
        titlePattern = LoadString(kind.titlePatternId);
    }
    // This station WS1 with its server and peer services and the user's privilege (-1: no entry).
    void LocalStation(const std::string& server, const std::string& peer, int privilege,
                      bool started = true) {
        FixtureStation station{"WS1", server, peer, {}, ""};
        if (privilege >= 0) station.users["ADMIN"] = privilege;
        domain.AddStation(station);
        // The started flag concerns the requester alone; the services of the station come from the
        // server and peer texts.
        domain.WriteRequester("WS1", "ADMIN", started);
    }
    // The assertion on the count keeps the lines below from indexing an empty list, but it leaves
    // only this helper, not the calling test. The list is not cleared here, so a test expecting
    // another box clears it in between.
    void ExpectOneBox(uint16_t textId, uint16_t titleId, uint16_t helpId) {
        ASSERT_EQ(shownBoxes.size(), 1u);
        EXPECT_EQ(shownBoxes[0].text, LoadString(textId));
        EXPECT_EQ(shownBoxes[0].title, LoadString(titleId));
        EXPECT_EQ(shownBoxes[0].helpId, helpId);
    }
    // Posted messages reach RecordingClient only when the queue is processed, so that happens
    // first. The result holds everything recorded since SetUp, in order of arrival, and comparing
    // it with a one-element list also rules out extra messages.
    std::vector<std::pair<uint32_t, MsgParam>> PostedToMain() {
        ProcessPendingMessages();
        return mainMessages;
    }
};

TEST_F(PrepareTest, RequesterAnsweringGivesNamesAndProductRoot) {
    LocalStation("started", "absent", 2);
    CheckRequester();
    EXPECT_TRUE(requesterStarted);
    EXPECT_EQ(localComputerName, "\\\\WS1");
    EXPECT_EQ(userName, "ADMIN");
    EXPECT_EQ(productRoot, domain.productRoot);
}

TEST_F(PrepareTest, RequesterNotAnsweringEmptiesNamesButKeepsProductRoot) {
    LocalStation("started", "absent", 2, false);
    // Old values are planted in the three globals, so that a cleared name and a kept path can both
    // be told from ones that were never set.
    productRoot = "/kept";
    localComputerName = "\\\\OLD";
    userName = "OLD";
    CheckRequester();
    EXPECT_FALSE(requesterStarted);
    EXPECT_EQ(localComputerName, "");
    EXPECT_EQ(userName, "");
    EXPECT_EQ(productRoot, "/kept");
}

// One running service is enough, whether server or peer, and "starting" counts as running. With
// the server started, only privilege 2 makes an administrator; 1, 0 and a missing entry do not.
TEST_F(PrepareTest, StationServicesAndLocalPrivilege) {
    struct Case {
        const char* server;
        const char* peer;
        int privilege;
        bool serverStarted, administrator;
    };
    const Case cases[] = {
        {"absent", "absent", 2, false, true},  // no section: privilege still looked at
        {"stopped", "absent", 2, false, true},  {"started", "absent", 2, true, true},
        {"started", "absent", 1, true, false},  {"started", "absent", 0, true, false},
        {"started", "absent", -1, true, false},  // no user entry: no box
        {"starting", "absent", 2, true, true},  {"absent", "started", 2, true, true},
        {"stopped", "stopped", 2, false, true},
    };
    for (const Case& c : cases) {
        LocalStation(c.server, c.peer, c.privilege);
        CheckRequester();
        // Both flags are put back for each row, so no row inherits the result of the one before.
        localServerStarted = false;
        localAdministrator = true;
        CheckStationServices();
        EXPECT_EQ(localServerStarted, c.serverStarted) << c.server << "/" << c.peer << "/" << c.privilege;
        EXPECT_EQ(localAdministrator, c.administrator) << c.server << "/" << c.peer << "/" << c.privilege;
    }
    // Checked after the loop, so it covers the boxes of all rows together.
    EXPECT_TRUE(shownBoxes.empty());
}

TEST_F(PrepareTest, ServerNameNormalization) {
    LocalStation("started", "absent", 2);
    CheckRequester();
    // 15 characters is the longest name taken; one more gives 18 without the leading backslashes
    // and 2460 with them, and the target stays as it was. With 2106 the target is written all the
    // same, so callers must go by the result and not by the target.
    const std::string name15 = "ABCDEFGHIJKLMNO";
    const std::string name16 = "ABCDEFGHIJKLMNOP";
    struct Case {
        std::string name;
        uint16_t result;
        std::string target;  // "=" keeps the old target
    };
    const std::vector<Case> cases = {
        {"SRV1", 0, "\\\\SRV1"},
        {"\\\\SRV1", 0, "\\\\SRV1"},
        {"srv1", 0, "\\\\srv1"},  // the service finds stations in any letter case
        {name15, 2106, "\\\\" + name15},
        {"\\\\" + name15, 2106, "\\\\" + name15},
        {name16, 18, "="},
        {"\\\\" + name16, 2460, "="},
        {"\\SRV1", 2106, "\\\\\\SRV1"},  // a single backslash is not recognized
        {"", 2106, "\\\\"},
        {"\\\\", 2106, "\\\\"},
        {"WS1", 0, "\\\\WS1"},  // this station runs a server service
    };
    for (const Case& c : cases) {
        // Set anew for each row, so the rows marked "=" show that the target was not touched.
        std::string target = "old";
        EXPECT_EQ(CheckServerName(target, c.name), c.result) << c.name;
        EXPECT_EQ(target, c.target == "=" ? "old" : c.target) << c.name;
    }
    // Target and name may be the same text.
    std::string same = "SRV1";
    EXPECT_EQ(CheckServerName(same, same), 0);
    EXPECT_EQ(same, "\\\\SRV1");
}

// WS1 runs no server service here. The error tool still accepts it when the completed name equals
// localComputerName exactly, so "WS1" gives 0 and the spelling "ws1" gives 2106. The audit kind
// has serversOnly set and gives 2106 for the exact name too.
TEST_F(PrepareTest, ErrorToolAcceptsItsOwnWorkstationByExactName) {
    UseKind(kError);
    LocalStation("absent", "absent", 1);
    CheckRequester();
    ASSERT_EQ(localComputerName, "\\\\WS1");
    std::string target;
    EXPECT_EQ(CheckServerName(target, "WS1"), 0);
    EXPECT_EQ(CheckServerName(target, "\\\\ws1"), 2106);
    UseKind(kAudit);
    EXPECT_EQ(CheckServerName(target, "WS1"), 2106);
}

TEST_F(PrepareTest, PrivilegeOnAServer) {
    LocalStation("started", "absent", 2);
    CheckRequester();
    EXPECT_EQ(CheckServerPrivilege("\\\\SRV1"), PRIVILEGE_ACCEPTED);
    EXPECT_EQ(CheckServerPrivilege("\\\\SRV2"), PRIVILEGE_USER_NOT_FOUND);
    EXPECT_EQ(CheckServerPrivilege("\\\\NOSUCH"), PRIVILEGE_REFUSED);
    // The user is taken from the global userName at each call, so changing it is enough to ask for
    // another user.
    userName = "BENUTZER";
    EXPECT_EQ(CheckServerPrivilege("\\\\SRV1"), PRIVILEGE_REFUSED);
    userName = "GAST";
    EXPECT_EQ(CheckServerPrivilege("\\\\SRV1"), PRIVILEGE_REFUSED);
}

TEST_F(PrepareTest, SwitchAcceptedChangesServerAndTitle) {
    LocalStation("started", "absent", 2);
    CheckRequester();
    requestedServer = "\\\\SRV1";
    // The argument is the very global that is empty after the call, so SwitchToServer has to
    // finish using the name before it clears requestedServer.
    EXPECT_EQ(SwitchToServer(requestedServer), 1);
    EXPECT_EQ(selectedServer, "\\\\SRV1");
    EXPECT_EQ(requestedServer, "");
    const std::string title =
        "Corvid Pr\x81"
        "fprotokolldienstprogramm f\x81r \\\\SRV1";
    EXPECT_EQ(WindowText(frameWindow), title);
    EXPECT_EQ(TaskListTitle(taskListEntry), title);
    EXPECT_TRUE(shownBoxes.empty());
}

TEST_F(PrepareTest, SwitchRefusedShowsItsBoxAndChangesNothing) {
    LocalStation("started", "absent", 2);
    CheckRequester();
    selectedServer = "\\\\WS1";
    // Gives the window a title for WS1 first, so that there is a server and a title to be kept
    // when the switch is refused.
    ShowServerInTitle(selectedServer);
    const std::string title = WindowText(frameWindow);

    // BENUTZER has privilege 1 on SRV1 and no entry on SRV2, which leads to two different boxes:
    // 224 for the refusal, 233 for the missing entry.
    userName = "BENUTZER";
    EXPECT_EQ(SwitchToServer("\\\\SRV1"), 0);
    ExpectOneBox(224, 223, 107);
    shownBoxes.clear();
    EXPECT_EQ(SwitchToServer("\\\\SRV2"), 0);
    ExpectOneBox(233, 232, 118);
    EXPECT_EQ(selectedServer, "\\\\WS1");
    EXPECT_EQ(WindowText(frameWindow), title);
}

// An empty server name is shown as text 203 in place of the pattern's %s.
TEST_F(PrepareTest, EmptyServerShowsHereInTheTitle) {
    UseKind(kError);
    ShowServerInTitle("");
    EXPECT_EQ(WindowText(frameWindow), "Corvid Fehlerprotokolldienstprogramm f\x81r --Hier--");
}

TEST_F(PrepareTest, TitleIsCutAtItsCapacity) {
    // 90 letters and the 17 characters of the name make 107, of which 99 remain.
    titlePattern = std::string(90, 'T') + "%s";
    ShowServerInTitle("\\\\ABCDEFGHIJKLMNO");
    EXPECT_EQ(WindowText(frameWindow).size(), 99u);
}

// The comparison with the local name is exact: "ws1" counts as another station and is passed on,
// while the same spelling gives the empty name.
TEST_F(PrepareTest, ServiceTargetNameIsEmptyForThisStation) {
    localComputerName = "\\\\WS1";
    selectedServer = "\\\\WS1";
    EXPECT_EQ(ServiceTargetName(), "");
    selectedServer = "\\\\ws1";
    EXPECT_EQ(ServiceTargetName(), "\\\\ws1");
    selectedServer = "";
    EXPECT_EQ(ServiceTargetName(), "");
}

TEST_F(PrepareTest, AuditStartOnLocalServerWithAdministratorReads) {
    LocalStation("started", "absent", 2);
    CheckRequester();
    ASSERT_TRUE(PrepareServerAtStart(0, nullptr));
    EXPECT_TRUE(shownBoxes.empty());
    EXPECT_EQ(selectedServer, "\\\\WS1");
    EXPECT_EQ(PostedToMain(), (std::vector<std::pair<uint32_t, MsgParam>>{{UM_READLOG, OP_READ}}));
}

TEST_F(PrepareTest, AuditStartWithoutServerServiceOpensServerSelection) {
    LocalStation("stopped", "absent", 2);
    CheckRequester();
    ASSERT_TRUE(PrepareServerAtStart(0, nullptr));
    ASSERT_EQ(shownBoxes.size(), 1u);
    // rfind with position 0 tests only the beginning, which fixes the error number and leaves the
    // message text after it open.
    EXPECT_EQ(shownBoxes[0].text.rfind("Unerwarteter Fehler 2106.", 0), 0u);
    EXPECT_EQ(PostedToMain(),
              (std::vector<std::pair<uint32_t, MsgParam>>{{MSG_COMMAND, CommandId::SelectServer}}));
}

// A false result means the program is to end: the box has been shown and no message is posted to
// the main window.
TEST_F(PrepareTest, AuditStartByNonAdministratorEnds) {
    LocalStation("started", "absent", 1);
    CheckRequester();
    EXPECT_FALSE(PrepareServerAtStart(0, nullptr));
    ASSERT_EQ(shownBoxes.size(), 1u);
    EXPECT_EQ(shownBoxes[0].text.rfind("Unerwarteter Fehler 8259.", 0), 0u);
    EXPECT_TRUE(PostedToMain().empty());
}

TEST_F(PrepareTest, TwoArgumentsAreIgnoredAfterTheirBox) {
    LocalStation("started", "absent", 2);
    CheckRequester();
    // With more than one argument the server name is dropped, although SRV1 would be usable, and
    // the start goes on with this station as if no argument had been given.
    ASSERT_TRUE(PrepareServerAtStart(2, "SRV1"));
    ASSERT_EQ(shownBoxes.size(), 1u);
    EXPECT_EQ(shownBoxes[0].text, LoadString(353));
    EXPECT_EQ(shownBoxes[0].title, LoadString(214));
    EXPECT_EQ(shownBoxes[0].helpId, 101);
    EXPECT_EQ(shownBoxes[0].style & MessageBoxStyle::IconInformation,
              uint32_t{MessageBoxStyle::IconInformation});
    EXPECT_EQ(selectedServer, "\\\\WS1");

    shownBoxes.clear();
    UseKind(kError);
    ASSERT_TRUE(PrepareServerAtStart(3, "SRV1"));
    ASSERT_EQ(shownBoxes.size(), 1u);
    EXPECT_EQ(shownBoxes[0].text, LoadString(283));
    EXPECT_EQ(shownBoxes[0].helpId, 100);
}

TEST_F(PrepareTest, ServerArgumentIsSwitchedTo) {
    LocalStation("started", "absent", 2);
    CheckRequester();
    ASSERT_TRUE(PrepareServerAtStart(1, "srv1"));
    EXPECT_TRUE(shownBoxes.empty());
    // The name is kept as typed, in small letters, and only the two backslashes are added.
    EXPECT_EQ(selectedServer, "\\\\srv1");
    EXPECT_EQ(PostedToMain(), (std::vector<std::pair<uint32_t, MsgParam>>{{UM_READLOG, OP_READ}}));
}

TEST_F(PrepareTest, UnusableServerArgumentFallsBackToThisStation) {
    LocalStation("started", "absent", 2);
    CheckRequester();
    // The name has 16 characters, one too many, so it fails the name check. The box is shown and
    // the start goes on with WS1.
    ASSERT_TRUE(PrepareServerAtStart(1, "ABCDEFGHIJKLMNOP"));
    ExpectOneBox(248, 249, 128);
    EXPECT_EQ(requestedServer, "");
    EXPECT_EQ(selectedServer, "\\\\WS1");
    EXPECT_EQ(PostedToMain(), (std::vector<std::pair<uint32_t, MsgParam>>{{UM_READLOG, OP_READ}}));
}

TEST_F(PrepareTest, RefusedServerArgumentStillReadsTheLocalStation) {
    LocalStation("started", "absent", 2);
    CheckRequester();
    // Changes the user after CheckRequester has set ADMIN. The requester file and WS1 are
    // rewritten to match, so BENUTZER is refused on SRV1 but is administrator on this station.
    userName = "BENUTZER";
    domain.WriteRequester("WS1", "BENUTZER");
    domain.AddStation({"WS1", "started", "absent", {{"BENUTZER", 2}}, ""});
    ASSERT_TRUE(PrepareServerAtStart(1, "SRV1"));
    ExpectOneBox(224, 223, 107);
    // The selected server stays empty although the title names WS1. The read is still for this
    // station, because ServiceTargetName gives the empty name for an empty selection.
    EXPECT_EQ(selectedServer, "");
    EXPECT_EQ(WindowText(frameWindow).find("\\\\WS1") != std::string::npos, true);
    EXPECT_EQ(PostedToMain(), (std::vector<std::pair<uint32_t, MsgParam>>{{UM_READLOG, OP_READ}}));
}

TEST_F(PrepareTest, ErrorToolWithoutRequesterReadsItsOwnLog) {
    UseKind(kError);
    // The last argument leaves the requester stopped, so CheckRequester empties the names. The
    // error tool then shows "--Hier--" and reads this station's log without a box being expected
    // from the server check.
    LocalStation("absent", "absent", 2, false);
    CheckRequester();
    ASSERT_TRUE(PrepareServerAtStart(0, nullptr));
    EXPECT_FALSE(requesterStarted);
    EXPECT_EQ(selectedServer, "");
    EXPECT_EQ(WindowText(frameWindow), "Corvid Fehlerprotokolldienstprogramm f\x81r --Hier--");
    EXPECT_EQ(ServiceTargetName(), "");
    EXPECT_EQ(PostedToMain(), (std::vector<std::pair<uint32_t, MsgParam>>{{UM_READLOG, OP_READ}}));
}

}  // namespace
