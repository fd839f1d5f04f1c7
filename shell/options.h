// Command-line options that a program answers on standard output without
// opening a window: --help and --version.
#pragma once

// True when the first argument is such an option; the program then ends with
// exitCode (0).
bool AnswerCommandLineOption(int argc, char** argv, int& exitCode);
