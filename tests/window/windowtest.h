// Shared set-up of the window layer tests: one window system per test
// program, on the offscreen platform, with home, XDG directories and the
// requester configuration in a temporary directory of its own.
#pragma once

#include <string>

#include "platform/window/window.h"

void EnsureWindowSystem();
std::string TestDirectory();
// Rewrites the requester configuration with the given [country] lines (may be empty).
void WriteRequesterConfig(const std::string& countryLines, int codePage = 437);
