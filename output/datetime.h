// The country-dependent half of FormatLogTime, for callers that already hold
// the calendar fields and the country conventions (and for tests of country
// settings that no configuration can express).
#pragma once

#include <cstddef>
#include <cstdint>

#include "output/output.h"
#include "platform/base/base.h"

// Writes the date and time text of `fields` into `buffer` (at least 22 bytes,
// `length` of them usable): 0, 2 for a length below 22, or 3 for a date order
// other than 0-2 (the buffer then holds "01/01/70 12:00am").
uint16_t AssembleLogTime(const LogTimeFields& fields, const CountryInfo& country, char* buffer,
                         size_t length);
