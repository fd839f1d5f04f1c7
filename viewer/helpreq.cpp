// The start and end of the program's help instance, and the About dialog.
#include "platform/help/help.h"
#include "resources/ids.h"
#include "resources/resources.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "shell/station.h"
#include "viewer/viewer.h"

// Finds a help library, ties the help instance to the frame window and keeps the help menu items
// in step with the outcome. StartHelp tries the candidate paths in order and records the one that
// worked here; the viewer runs on without help if none does. StartHelp needs the frame window to
// exist, and EndHelp has to run before that window is destroyed, as TakeDown does.
std::string helpLibraryUsed;

namespace {
constexpr size_t kHelpTitleMax = 49;
constexpr size_t kLibraryPathMax = 255;  // a path buffer of 256 characters
constexpr const char* kLibraryName = "CVLOGH.HLP";
constexpr const char* kLibraryInProduct = "\\NWSPROG\\CVLOGH.HLP";
constexpr const char* kLibraryOnDrive = ":\\NWSROOT\\NWSPROG\\CVLOGH.HLP";

// Help in a message box: the panel of the box's help id (help table 20 has a
// row for every box id).
void ShowMessageBoxHelp(uint16_t helpId) {
    if (helpInstance) HelpShowExtended(helpInstance, helpId);
}

void EnableHelpItems(bool enable) {
    for (uint16_t item :
         {CommandId::HelpForHelp, CommandId::ExtendedHelp, CommandId::KeysHelp, CommandId::HelpIndex})
        SetMenuItemEnabled(item, enable);
}
}  // namespace

// The order is the order of preference: the product root, the bare file name, then the fixed
// directory on drives C to Z.
std::vector<std::string> HelpLibraryCandidates(const std::string& root) {
    std::vector<std::string> names;
    // The appended part has 19 characters, so a root of up to 236 characters still fits the limit
    // of 255.
    const std::string inProduct = root + kLibraryInProduct;
    // A product root too long for the path buffer gives no candidate.
    if (inProduct.size() <= kLibraryPathMax) names.push_back(inProduct);
    names.push_back(kLibraryName);
    for (char drive = 'C'; drive <= 'Z'; ++drive) names.push_back(std::string(1, drive) + kLibraryOnDrive);
    return names;
}

void StartHelp() {
    HelpInstanceSpec desc;
    desc.table = FindHelpTable(ResourceId::HelpTable);
    desc.windowTitle = CopyBounded(LoadString(200), kHelpTitleMax);
    helpLibraryUsed.clear();
    for (const std::string& library : HelpLibraryCandidates(productRoot)) {
        desc.library = library;
        helpInstance = CreateHelpInstance(desc);
        if (helpInstance) {
            helpLibraryUsed = library;
            break;
        }
    }
    // An instance that cannot be tied to the frame is given up completely, since the rest of the
    // program takes a non-null helpInstance to mean that help works.
    if (helpInstance && !AssociateHelpInstance(helpInstance, frameWindow)) {
        DestroyHelpInstance(helpInstance);
        helpInstance = nullptr;
        helpLibraryUsed.clear();
    }
    if (helpInstance) {
        SetMessageBoxHelpHook(ShowMessageBoxHelp);
        EnableHelpItems(true);
    } else {
        EnableHelpItems(false);
        ShowMessage(LoadString(238), 237, 0, STYLE_PLAIN_WARNING);
    }
}

void EndHelp() {
    if (!helpInstance) return;
    // The hook goes before the instance it uses, so no message box can ask for help from a
    // destroyed one. A second call returns at the test above.
    SetMessageBoxHelpHook(nullptr);
    DestroyHelpInstance(helpInstance);
    helpInstance = nullptr;
}

MsgResult ABOUTDLGPROC(WinHandle dialog, uint32_t msg, MsgParam p1, MsgParam p2) {
    switch (msg) {
        case MSG_INITDIALOG:
            CentreDialog(dialog);
            return 0;
        case MSG_COMMAND:
            // Any command closes the box, whichever button or key sent it; RunProgramDialog does
            // not pass the result on.
            DismissDialog(dialog, 1);
            return 0;
        case MSG_CLOSE:
            DismissDialog(dialog, 0);
            return 0;
        default:
            return DefaultDialogProc(dialog, msg, p1, p2);
    }
}
