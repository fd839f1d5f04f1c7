// faultview: the error log of a Corvid server or workstation.
#include "apps/kinds.h"
#include "viewer/viewer.h"

int main(int argc, char** argv) {
    kindRoutines = &kFaultviewKind;
    return StartViewer(argc, argv);
}
