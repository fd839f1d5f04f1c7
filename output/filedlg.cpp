// Save to file: the standard file dialog in its save form, then the listing
// of the program's log kind.
#include <string>

#include "output/listing.h"
#include "output/output.h"
#include "resources/resources.h"
#include "shell/shell.h"
#include "shell/state.h"

namespace {
constexpr uint16_t kFileDialogTitleId = 250;  // "Ausgabe in Datei"
constexpr size_t kFileDialogTitleSize = 256;
constexpr uint16_t kNameRequiredTextId = 242;
constexpr uint16_t kNameRequiredTitleId = 243;
constexpr uint16_t kNameRequiredHelpId = 125;

// The full path chosen last; the next dialog starts with it.
std::string lastFileName;
}  // namespace

void FILEPROC(WinHandle owner) {
    char title[kFileDialogTitleSize] = {};
    LoadString(kFileDialogTitleId, title, sizeof title);
    for (;;) {
        FileDialogRequest request;
        request.title = title;
        request.initialPath = lastFileName;
        std::string chosen;
        if (!RunSaveFileDialog(owner, request, chosen)) return;
        lastFileName = chosen;
        if (!lastFileName.empty()) break;
        ShowMessage(LoadString(kNameRequiredTextId), kNameRequiredTitleId, kNameRequiredHelpId,
                    STYLE_WARNING);
    }
    const PointerKind stored = CurrentPointer();
    SetPointer(POINTER_WAIT);
    if (uint16_t result = kindRoutines->writeListing(ViewStore(), lastFileName.c_str()); result != 0)
        ShowWriteErrorBox(result);
    SetPointer(stored);
}
