// The log kind and per-program constants of each program. Tests and
// benchmarks that run a whole pass use the same tables as the programs.
#pragma once

#include "shell/state.h"

extern const LogKindRoutines kTrailviewKind;
extern const LogKindRoutines kFaultviewKind;
