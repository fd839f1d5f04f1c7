// The icon data of the resource set, for the templates that show an icon.
#pragma once

extern const char* const kFaultviewIconXpm[];  // resource 1
extern const char* const kTrailviewIconXpm[];  // resource 3
