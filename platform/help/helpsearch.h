// Where the help facility looks for a help library.
#pragma once

#include <string>
#include <vector>

// The directories searched for a bare library name, in order: the one set by
// SetHelpSearchPath, else <directory of the executable>/../share/corvid and
// the installed data directory.
std::vector<std::string> HelpSearchDirectories();
// The file a library name stands for: a bare name ("CVLOGH.HLP") along the
// search path, any other name as a system path. Empty when there is no such file.
std::string LocateHelpLibrary(const std::string& library);
