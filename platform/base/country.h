// Country conventions from the requester configuration, the locale and the
// German defaults.
#pragma once

#include <string_view>

#include "platform/base/base.h"

// Conventions described by a locale's date and time formats (D_FMT, T_FMT,
// T_FMT_AMPM, AM_STR). What the formats do not tell keeps the value already in `info`.
void CountryFromLocaleFormats(std::string_view dateFormat, std::string_view timeFormat,
                              std::string_view timeFormatAmPm, std::string_view amText, CountryInfo& info);
