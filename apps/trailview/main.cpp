// trailview: the audit log of a Corvid server.
#include "apps/kinds.h"
#include "shell/shell.h"

int main(int argc, char** argv) {
    kindRoutines = &kTrailviewKind;
    return StartViewer(argc, argv);
}
