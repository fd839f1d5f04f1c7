/*
 * Fills a CountryInfo in three layers, each overriding the one before: built-in defaults, the
 * formats of the environment's time locale, then the values set in the requester configuration.
 * The locale's strftime-style formats are first rewritten into plain two-character conversions,
 * and the order of these gives the date order, while the character after the first date or hour
 * conversion gives the separator. A layer that does not settle a value leaves it as it was, so the
 * layers must run in this order.
 */
#include "platform/base/country.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/base/requester.h"

namespace {

// ASCII punctuation only: spaces, control characters and the bytes of multibyte UTF-8 characters
// do not count.
bool IsSeparator(char c) {
    return c > ' ' && c < 0x7F && !(c >= '0' && c <= '9') && !(c >= 'a' && c <= 'z') &&
           !(c >= 'A' && c <= 'Z');
}

// Expands the composite conversions that stand for a whole date or time.
std::string Expand(std::string_view format) {
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            char c = format[i + 1];
            // Skip the flag and width characters of glibc's extensions (%-d, %Ey, ...).
            size_t j = i + 1;
            while (j < format.size() &&
                   (format[j] == '-' || format[j] == '_' || format[j] == '0' || format[j] == '^' ||
                    format[j] == '#' || format[j] == 'E' || format[j] == 'O')) {
                ++j;
            }
            // A format that ends within its flags, such as "%-", loses that tail.
            if (j >= format.size()) break;
            c = format[j];
            switch (c) {
                case 'D':
                    out += "%m/%d/%y";
                    break;
                case 'F':
                    out += "%Y-%m-%d";
                    break;
                case 'T':
                    out += "%H:%M:%S";
                    break;
                case 'R':
                    out += "%H:%M";
                    break;
                default:
                    // Flags are dropped, so "%-d" becomes "%d"; "%r" stays, because its meaning
                    // depends on the locale.
                    out += '%';
                    out += c;
                    break;
            }
            i = j;
        } else {
            out += format[i];
        }
    }
    return out;
}

// The first separator character after the conversion at `position`.
bool SeparatorAfter(const std::string& format, size_t position, char& separator) {
    // Relies on Expand having reduced each conversion to exactly two characters.
    size_t i = position + 2;
    if (i < format.size() && format[i] != '%' && IsSeparator(format[i])) {
        separator = format[i];
        return true;
    }
    return false;
}

void FromDateFormat(std::string_view raw, CountryInfo& info) {
    std::string format = Expand(raw);
    size_t day = std::string::npos, month = std::string::npos, year = std::string::npos;
    for (size_t i = 0; i + 1 < format.size(); ++i) {
        if (format[i] != '%') continue;
        char c = format[i + 1];
        if ((c == 'd' || c == 'e') && day == std::string::npos) day = i;
        if ((c == 'm' || c == 'b' || c == 'B') && month == std::string::npos) month = i;
        if ((c == 'y' || c == 'Y' || c == 'C' || c == 'G') && year == std::string::npos) year = i;
        // Steps over the conversion letter, so that in "%%d" the second '%' does not start a "%d".
        ++i;
    }
    // Without all three parts no order can be told, and `info` stays untouched.
    if (day == std::string::npos || month == std::string::npos || year == std::string::npos) return;
    if (month < day && day < year)
        info.dateOrder = 0;
    else if (day < month && month < year)
        info.dateOrder = 1;
    else if (year < month && month < day)
        info.dateOrder = 2;
    else
        return;
    // For "%m/%d/%y" month is 0, day 3 and year 6: order 0, with the '/' at index 2 as separator.
    size_t first = std::min(day, std::min(month, year));
    char separator;
    if (SeparatorAfter(format, first, separator)) info.dateSeparator = separator;
}

// Returns true when the format told the clock.
bool FromTimeFormat(std::string_view raw, std::string_view ampmFormat, CountryInfo& info) {
    std::string format = Expand(raw);
    for (size_t i = 0; i + 1 < format.size(); ++i) {
        if (format[i] != '%') continue;
        char c = format[i + 1];
        if (c == 'H' || c == 'k' || c == 'I' || c == 'l') {
            info.clock = (c == 'H' || c == 'k') ? 1 : 0;
            char separator;
            if (SeparatorAfter(format, i, separator)) info.timeSeparator = separator;
            return true;
        }
        if (c == 'r') {  // the 12-hour form of the locale
            info.clock = 0;
            // The empty third format ends the recursion: should the AM/PM format itself be "%r",
            // the inner call falls back to "%I:%M:%S %p".
            FromTimeFormat(ampmFormat.empty() ? std::string_view("%I:%M:%S %p") : ampmFormat, {}, info);
            // Set again because the inner call may have found a 24-hour conversion.
            info.clock = 0;
            return true;
        }
        ++i;
    }
    return false;
}

// The locale the environment chooses for LC_TIME, or null when that is the
// C locale (or none is usable).
locale_t EnvironmentTimeLocale() {
    const char* name = nullptr;
    // The first variable that is set and not empty decides, in the precedence POSIX gives them.
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) {
            name = value;
            break;
        }
    }
    if (!name) return nullptr;
    std::string_view n(name);
    if (n == "C" || n == "POSIX" || n.substr(0, 2) == "C.") return nullptr;
    // Leaves the process locale alone; the caller frees the result.
    return newlocale(LC_TIME_MASK, name, nullptr);
}

}  // namespace

void CountryFromLocaleFormats(std::string_view dateFormat, std::string_view timeFormat,
                              std::string_view timeFormatAmPm, std::string_view amText, CountryInfo& info) {
    FromDateFormat(dateFormat, info);
    // The AM text decides only when there is no time format at all; a format without an hour
    // leaves the clock as it was.
    if (!FromTimeFormat(timeFormat, timeFormatAmPm, info) && timeFormat.empty()) {
        info.clock = amText.empty() ? 1 : 0;
    }
}

uint16_t QueryCountryInfo(CountryInfo& info) {
    info = CountryInfo{};  // German conventions: day-month-year, ".", ":", 24 hours
    if (locale_t locale = EnvironmentTimeLocale()) {
        // These strings belong to the locale object, so they must be used before it is freed.
        CountryFromLocaleFormats(nl_langinfo_l(D_FMT, locale), nl_langinfo_l(T_FMT, locale),
                                 nl_langinfo_l(T_FMT_AMPM, locale), nl_langinfo_l(AM_STR, locale), info);
        freelocale(locale);
    }
    RequesterConfig config = CurrentRequesterConfig();
    if (config.dateOrder) info.dateOrder = *config.dateOrder;
    if (config.dateSeparator) info.dateSeparator = *config.dateSeparator;
    if (config.timeSeparator) info.timeSeparator = *config.timeSeparator;
    // The configuration gives the clock in hours: 24 becomes 1, any other value, such as 12,
    // becomes 0.
    if (config.clock) info.clock = *config.clock == 24 ? 1 : 0;
    return 0;
}
