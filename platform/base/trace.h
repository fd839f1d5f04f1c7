// The program's phase trace: with CORVID_TRACE set in the environment, each
// phase of a run (start, first-block, last-block, sorted, painted, ...) is
// written to standard error as one line "trace <phase> <seconds>", in
// seconds since 1970 with microseconds, so that an outside observer can set
// them against its own clock. Without the variable nothing is written.
#pragma once

bool TraceEnabled();
// Writes the phase line now (any thread).
void TracePhase(const char* phase);
// CORVID_TRACE=quit: the program ends itself once its view is painted.
bool TraceQuitAfterPaint();
