// Start-up and shut-down of both viewers: window system, frame window,
// settings file, task-list entry, help, requester wait, server preparation,
// message loop.
#include "platform/base/base.h"
#include "platform/base/trace.h"
#include "resources/resources.h"
#include "server/server.h"
#include "services/netapi.h"
#include "shell/options.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "viewer/viewer.h"

namespace {
// Takes down what the start-up built, in reverse order; the settings file is
// not written here.
int TakeDown() {
    // A reader kept for a pass builds into the view's store: it is let go first.
    StopKeptReader();
    EndHelp();
    if (frameWindow) DestroyWindow(frameWindow);
    frameWindow = nullptr;
    mainWindow = nullptr;
    recordView = nullptr;
    menuBar = nullptr;
    progressDialog = nullptr;
    EndWindowSystem();
    return 0;
}

// The end of a start that cannot go on: help, windows and the window
// system are taken down; the settings file stays as it was.
int ExitEarly() { return TakeDown(); }
}  // namespace

bool CreateViewerFrame(WindowProc clientProc, const char* title) {
    const LogKindRoutines& kind = *kindRoutines;
    RegisterFrameResources(FrameResources{kind.resourceId, FindMenuBar(kind.resourceId),
                                          FindAcceleratorTable(kind.resourceId),
                                          FindIconXpm(kind.resourceId)});
    FrameSpec desc;
    desc.title = title;
    desc.resourceId = kind.resourceId;
    desc.clientProc = clientProc;
    desc.className = kind.windowClass;
    mainWindow = nullptr;
    frameWindow = CreateFrameWindow(desc, &mainWindow);
    return frameWindow && mainWindow;
}

int StartViewer(int argc, char** argv) {
    TracePhase("start");
    const LogKindRoutines& kind = *kindRoutines;
    int optionExit = 0;
    if (AnswerCommandLineOption(argc, argv, optionExit)) return optionExit;
    // Without a requester configuration the programs show the demo domain.
    EnsureDefaultDomain();
    sortMode = kind.defaultSortMode;
    currentComparator = kind.comparatorForSortMode(sortMode);

    if (!InitWindowSystem(argc, argv)) return 0;
    InitDbcsTables();

    titlePattern = CopyBounded(LoadString(kind.titlePatternId), kTitlePatternMax);
    const std::string plainTitle = CopyBounded(LoadString(kind.plainTitleId), kTitlePatternMax);

    if (!CreateViewerFrame(CLIENTWNDPROC, plainTitle.c_str())) {
        EndWindowSystem();
        frameWindow = mainWindow = nullptr;
        return 0;
    }

    CheckRequester();

    ViewerGeometry geometry =
        DefaultGeometry(QuerySystemValue(SystemValue::ScreenWidth), QuerySystemValue(SystemValue::ScreenHeight));
    // Composed once: later changes of productRoot do not move the file.
    settingsPath = ComposeSettingsPath(productRoot, kind.settingsFileName);
    uint8_t savedMode = sortMode;
    if (ReadSettingsFile(settingsPath, savedMode, geometry)) {
        // An unknown code selects the default order but is kept as read.
        sortMode = savedMode;
        currentComparator = kind.comparatorForSortMode(sortMode);
    }

    SetWindowRect(frameWindow,
                  WinRect{static_cast<int32_t>(geometry.x), static_cast<int32_t>(geometry.y),
                          static_cast<int32_t>(geometry.width), static_cast<int32_t>(geometry.height)});
    ShowWindow(frameWindow, true);
    ActivateWindow(frameWindow);

    taskListEntry = AddTaskListEntry(frameWindow, plainTitle);
    PostMsg(mainWindow, UM_CREATEVIEW);
    StartHelp();

    if (kind.requesterWaitLoop) {
        while (!requesterStarted) {
            const uint32_t answer = ShowMessage(LoadString(364), 365, 129, STYLE_YESNO);
            if (answer == MessageBoxButton::No) return ExitEarly();
            CheckRequester();
        }
    }

    SetHardErrors(false);
    if (!PrepareServerAtStart(argc - 1, argc > 1 ? argv[1] : nullptr)) {
        SetHardErrors(true);
        return ExitEarly();
    }

    RunMessageLoop();

    const WinRect frame = QueryWindowRect(frameWindow);
    WriteSettingsFile(
        settingsPath, sortMode,
        ViewerGeometry{static_cast<uint32_t>(frame.x), static_cast<uint32_t>(frame.y),
                       static_cast<uint32_t>(frame.width), static_cast<uint32_t>(frame.height)});
    SetHardErrors(true);
    return TakeDown();
}
