// The program's help instance and the panels the dialogs' Help buttons show.
#include "shell/shell.h"

HelpInstance helpInstance = nullptr;

void ShowHelpPanel(uint16_t panel) {
    if (helpInstance) HelpShowPanel(helpInstance, panel);
}
