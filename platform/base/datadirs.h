// The directories that hold the programs' shared data (message files, help
// library): <directory of the running program>/../share/corvid, then the
// installed data directory.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> DataDirectories();
