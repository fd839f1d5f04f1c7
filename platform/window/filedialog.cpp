// The standard file dialog in its save form (Qt's own dialog, so that it
// looks the same on every desktop). Tests answer it through the hook.
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

#include "platform/base/base.h"
#include "platform/window/winprivate.h"

namespace {
FileDialogHook g_fileDialogHook = nullptr;
}

bool RunSaveFileDialog(WinHandle owner, const FileDialogRequest& request, std::string& chosenPath) {
    if (g_fileDialogHook) return g_fileDialogHook(request, chosenPath);
    if (!QApplication::instance()) return false;

    QWidget* ownerWindow = IsLiveWindow(owner) && owner->widget ? owner->widget->window() : nullptr;
    QFileDialog dialog(ownerWindow, ToQt(request.title));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!request.initialPath.empty()) {
        // A name in the system's form (backslashes, drive letter) is first made a path of this machine.
        std::string initial = request.initialPath;
        if (initial.find('\\') != std::string::npos) {
            const std::string resolved = ResolveSystemPath(initial);
            if (!resolved.empty()) initial = resolved;
        }
        const QFileInfo info(ToQt(initial));
        dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.fileName());
    }
    if (dialog.exec() != QDialog::Accepted) return false;
    const QStringList files = dialog.selectedFiles();
    chosenPath = files.isEmpty() ? std::string() : FromQt(files.front());
    return true;
}

void SetFileDialogHook(FileDialogHook hook) { g_fileDialogHook = hook; }
