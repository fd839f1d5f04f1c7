// --help and --version of both programs. The texts go to a terminal, so they
// are UTF-8, not code page texts of the resource set.
#include "shell/options.h"

#include <cstdio>
#include <cstring>

#include "shell/state.h"

#ifndef CORVID_VERSION
#define CORVID_VERSION "0"
#endif

namespace {

const char* ProgramName() { return kindRoutines->programName; }

void PrintUsage(std::FILE* out) {
    const char* name = ProgramName();
    const char* what = kindRoutines->usageSubject;
    std::fprintf(out,
                 "Aufruf: %s [\\\\SERVER]\n"
                 "        %s --help | --version\n"
                 "\n"
                 "Zeigt %s an; ohne SERVER das der\n"
                 "eigenen Datenstation.\n"
                 "\n"
                 "  --help     diese Hilfe ausgeben und beenden\n"
                 "  --version  die Version ausgeben und beenden\n"
                 "\n"
                 "Die Requesterkonfiguration steht in der Datei, die CORVID_REQUESTER_CONF nennt,\n"
                 "sonst in ~/.config/corvid/requester.conf. Gibt es keine, wird die Demodomäne\n"
                 "unter ~/.local/share/corvid/demo angelegt und benutzt.\n"
                 "Mehr in man %s.\n",
                 name, name, what, name);
}

}  // namespace

bool AnswerCommandLineOption(int argc, char** argv, int& exitCode) {
    if (argc < 2 || argv[1] == nullptr) return false;
    const char* option = argv[1];
    if (std::strcmp(option, "--help") == 0 || std::strcmp(option, "-h") == 0) {
        PrintUsage(stdout);
        exitCode = 0;
    } else if (std::strcmp(option, "--version") == 0) {
        std::printf("%s (Corvid) %s\n", ProgramName(), CORVID_VERSION);
        exitCode = 0;
    } else {
        return false;  // anything else is the server name, checked as such
    }
    std::fflush(stdout);
    return true;
}
