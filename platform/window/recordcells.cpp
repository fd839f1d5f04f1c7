// Date and time cells of the record view, drawn from the RecordDate and
// RecordTime of a record's time stamp in the country's conventions: date order and
// separator, time separator, 24- or 12-hour clock. The country information
// is taken once per reset of the view, not for every cell.
#include <cstdio>
#include <cstring>

#include "platform/base/base.h"
#include "platform/window/recordmodel.h"
#include "platform/window/winprivate.h"

namespace {
CountryInfo g_country;  // German conventions until the first query
bool g_countryKnown = false;
}  // namespace

void RefreshRecordCountryInfo() {
    CountryInfo info;
    if (QueryCountryInfo(info) == 0) g_country = info;
    g_countryKnown = true;
}

std::string FormatRecordDateTime(ColumnKind kind, const void* field) {
    if (!g_countryKnown) RefreshRecordCountryInfo();
    char text[32];
    if (kind == COLUMN_DATE) {
        RecordDate date;
        std::memcpy(&date, field, sizeof date);
        const unsigned day = date.day % 100u, month = date.month % 100u, year = date.year % 100u;
        unsigned first = day, second = month, third = year;  // day, month, year
        if (g_country.dateOrder == 0) {
            first = month;
            second = day;
        } else if (g_country.dateOrder == 2) {
            first = year;
            third = day;
        }
        const char separator = g_country.dateSeparator;
        std::snprintf(text, sizeof text, "%02u%c%02u%c%02u", first, separator, second, separator, third);
        return text;
    }
    if (kind == COLUMN_TIME) {
        RecordTime time;
        std::memcpy(&time, field, sizeof time);
        const unsigned minutes = time.minutes % 100u, seconds = time.seconds % 100u;
        const char separator = g_country.timeSeparator;
        if (g_country.clock == 1) {
            std::snprintf(text, sizeof text, "%02u%c%02u%c%02u", time.hours % 100u, separator, minutes,
                          separator, seconds);
        } else {
            const unsigned hour = time.hours % 12u == 0 ? 12u : time.hours % 12u;
            std::snprintf(text, sizeof text, "%02u%c%02u%c%02u%s", hour, separator, minutes, separator,
                          seconds, time.hours < 12 ? "am" : "pm");
        }
        return text;
    }
    return {};
}

void InstallRecordDateTimeFormatter() { RecordStore::SetDateTimeFormatter(&FormatRecordDateTime); }
