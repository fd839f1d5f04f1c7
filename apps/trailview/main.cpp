// trailview: the audit log of a Corvid server.
#include "apps/kinds.h"
#include "viewer/viewer.h"

int main(int argc, char** argv) {
    kindRoutines = &kTrailviewKind;
    return StartViewer(argc, argv);
}
