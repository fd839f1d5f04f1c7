// Date and time texts of log entries in the country's conventions.
#include "output/datetime.h"

#include <array>
#include <cstring>

#include "output/output.h"
#include "services/msglookup.h"

namespace {

constexpr uint32_t kSecondsPerDay = 86400;
constexpr int32_t kFirstDay1980 = 315532800;  // 1 January 1980, 00:00:00
constexpr size_t kMinimumLength = 22;
constexpr char kFallback[] = "01/01/70 12:00am";
constexpr uint16_t kBeforeNoonMessage = 4322;
constexpr uint16_t kAfterNoonMessage = 4324;
constexpr size_t kNoonTextBuffer = 30;
// One byte less than the zero-filled buffer, so a text that fills the capacity is still followed
// by a zero.
constexpr size_t kNoonTextCapacity = 29;

bool IsLeapYear(int32_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// Writes `value` (0-99) as two digits.
char* PutTwoDigits(char* out, int32_t value) {
    out[0] = static_cast<char>('0' + value / 10 % 10);
    out[1] = static_cast<char>('0' + value % 10);
    return out + 2;
}

}  // namespace

// Splits seconds since 1 January 1970 without any time zone shift. Years count from 1900 and
// months from 0, while days of the month count from 1.
void SplitTime(uint32_t value, LogTimeFields& fields) {
    const uint32_t days = value / kSecondsPerDay;
    const uint32_t rest = value % kSecondsPerDay;
    uint32_t year = 0, month = 0, day = 0;
    CivilDateOfDay(days, year, month, day);
    static constexpr int32_t kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const auto fullYear = static_cast<int32_t>(year);
    fields.year = fullYear - 1900;
    fields.month = static_cast<int32_t>(month) - 1;
    fields.day = static_cast<int32_t>(day);
    // Day of the year from 1 January (0).
    fields.dayOfYear = kDaysBeforeMonth[month - 1] + fields.day - 1 + (month > 2 && IsLeapYear(fullYear) ? 1 : 0);
    fields.hours = static_cast<int32_t>(rest / 3600);
    fields.minutes = static_cast<int32_t>(rest % 3600 / 60);
    fields.seconds = static_cast<int32_t>(rest % 60);
    // Day 0 was a Thursday, which is 4 when Sunday is 0. 1 January 1980 is day 3652, and 3656 % 7
    // gives 2, a Tuesday.
    fields.weekday = static_cast<int32_t>((days + 4) % 7);
    fields.daylight = 0;
}

// A null pointer or a time before 1980, negative values included, gives 1 January 1980 and false.
// The cast to unsigned below therefore only sees positive values.
bool SplitLogTime(const int32_t* timeValue, LogTimeFields& fields) {
    fields = LogTimeFields{};
    if (!timeValue || *timeValue < kFirstDay1980) {
        fields.year = 80;
        fields.day = 1;
        fields.weekday = 2;
        return false;
    }
    SplitTime(static_cast<uint32_t>(*timeValue), fields);
    return true;
}

// Style and length are checked before the pointers, so a short length gives 2 even with a null
// buffer; null pointers alone give 87.
uint16_t FormatLogTime(const int32_t* timeValue, char* buffer, size_t length, uint16_t style) {
    if (style > 2 || length < kMinimumLength) return 2;
    if (!timeValue || !buffer) return 87;
    LogTimeFields fields;
    // The result can be ignored: null is already refused, and a time before 1980 is shown as 1
    // January 1980.
    SplitLogTime(timeValue, fields);
    CountryInfo country;
    if (const uint16_t result = QueryCountryInfo(country)) return result;
    return AssembleLogTime(fields, country, buffer, length);
}

uint16_t AssembleLogTime(const LogTimeFields& fields, const CountryInfo& country, char* buffer,
                         size_t length) {
    // The date and the digits of the time are written without further bounds checks. This minimum
    // covers them: the longest form, with seconds, takes 17 characters and the zero.
    if (!buffer || length < kMinimumLength) return 2;
    // Remains as the text when the date order is refused below; otherwise it is overwritten from
    // the start, and each path sets its own terminating zero.
    std::memcpy(buffer, kFallback, sizeof kFallback);

    const int32_t month = fields.month + 1;
    // The year counts from 1900, so 2024 arrives as 124 and prints as 24.
    const int32_t year = fields.year % 100;
    int32_t first, second, third;
    switch (country.dateOrder) {
        case 0:
            first = month, second = fields.day, third = year;
            break;
        case 1:
            first = fields.day, second = month, third = year;
            break;
        case 2:
            first = year, second = month, third = fields.day;
            break;
        default:
            return 3;
    }
    char* out = buffer;
    out = PutTwoDigits(out, first);
    *out++ = country.dateSeparator;
    out = PutTwoDigits(out, second);
    *out++ = country.dateSeparator;
    out = PutTwoDigits(out, third);
    *out++ = ' ';

    // The 24-hour form carries seconds and needs no message text; the 12-hour form below stops at
    // the minutes.
    if (country.clock == 1) {
        out = PutTwoDigits(out, fields.hours);
        *out++ = country.timeSeparator;
        out = PutTwoDigits(out, fields.minutes);
        *out++ = country.timeSeparator;
        out = PutTwoDigits(out, fields.seconds);
        *out = '\0';
        return 0;
    }

    const bool afterNoon = fields.hours >= 12;
    // Hours 0 and 12 both print as 12, and 13 prints as 01.
    int32_t hour = fields.hours % 12;
    if (hour == 0) hour = 12;
    out = PutTwoDigits(out, hour);
    *out++ = country.timeSeparator;
    out = PutTwoDigits(out, fields.minutes);

    // Without the before-noon or after-noon text the time ends after the
    // minutes (the fallback's "am" would be wrong half of the day).
    std::array<char, kNoonTextBuffer> noonText{};
    const uint16_t found =
        LookUpMessage(nullptr, 0, noonText.data(), kNoonTextCapacity,
                      afterNoon ? kAfterNoonMessage : kBeforeNoonMessage, "NWS.MSG", nullptr);
    // Date and time have used 14 bytes by now, so a length of 22 leaves 7 for the noon text.
    char* const limit = buffer + length - 1;  // room for the terminating zero
    if (found == 0) {
        // Append whole characters only, as far as the buffer goes.
        for (const char* p = noonText.data(); *p;) {
            const size_t size = CharLength(p);
            // A character that does not fit ends the text instead of being cut in the middle of
            // its bytes.
            if (static_cast<size_t>(limit - out) < size) break;
            std::memcpy(out, p, size);
            out += size;
            p += size;
        }
    }
    *out = '\0';
    return 0;
}
