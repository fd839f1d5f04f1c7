// faultview: the error log of a Corvid server or workstation.
#include "apps/kinds.h"
#include "shell/shell.h"

int main(int argc, char** argv) {
    kindRoutines = &kFaultviewKind;
    return StartViewer(argc, argv);
}
