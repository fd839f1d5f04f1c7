// Date and time texts, and the text listing written to a file or a printer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/window/recordstore.h"
#include "platform/window/window.h"

struct LogTimeFields {
    int32_t seconds, minutes, hours, day, month, year, weekday, dayOfYear, daylight;
};
// Splits a time value (seconds since 1970, universal time) into calendar fields.
void SplitTime(uint32_t value, LogTimeFields& fields);
// Splits a signed 32-bit time value in universal time. Values before 1980
// (negative ones included) give 1 January 1980, 00:00:00, and return false.
bool SplitLogTime(const int32_t* timeValue, LogTimeFields& fields);
// Formats a log time stamp in the country's conventions; returns 0 or an error code.
uint16_t FormatLogTime(const int32_t* timeValue, char* buffer, size_t length, uint16_t style);

// Listings.
void WrapListingText(std::string& text, size_t indent);
void FILEPROC(WinHandle owner);
MsgResult PRINTPROC(WinHandle dialog, uint32_t msg, MsgParam p1, MsgParam p2);
