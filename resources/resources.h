// The one resource set of both programs: string table, menu bars,
// accelerator tables, icons, dialog templates and help tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/help/help.h"
#include "platform/window/templates.h"

// Loads string `id` in the active code page into `buffer` (at most size-1
// bytes and a terminating zero); returns its length, 0 when there is none.
size_t LoadString(uint16_t id, char* buffer, size_t size);
// The same as a std::string (the whole text).
std::string LoadString(uint16_t id);

const MenuBarTemplate* FindMenuBar(uint16_t id);          // 1 or 3
const AcceleratorTable* FindAcceleratorTable(uint16_t id);  // 1 or 3
const char* const* FindIconXpm(uint16_t id);              // 1 or 3
const DialogTemplate* FindDialogTemplate(uint16_t id);
const HelpTable* FindHelpTable(uint16_t id);              // 20
