// The string-table texts of the audit presentation, loaded and cleaned once
// per code page and kept for the whole run, so that every record of a pass
// shares one copy of its event name.
#pragma once

#include <array>
#include <cstdint>
#include <string>

constexpr uint16_t kAuditEventTypeCount = 21;  // names 400-419, and 420 for 20 and above

struct AuditTexts {
    uint16_t codePage = 0;
    std::array<std::string, kAuditEventTypeCount> eventNames;  // cleaned
    std::array<const char*, kAuditEventTypeCount> eventText;   // null when shorter than 2 characters
    // The distinct event names, each preceded by its rank in the sort order of
    // the names (one byte); eventText points into it, equal names to one copy.
    std::string rankedNames;
    std::string unknownType;      // 360 "Unbekannter Ereignistyp %s."
    std::string noName;           // 361 "***"
    std::string unknownDuration;  // 362 ":  Unbekannte Dauer."
    std::string durationPrefix;   // 363 ":  Dauer:  "
    // Whether a duration text can follow a cleaned message as it stands:
    // cleaning the joined text would change nothing in it or where the two meet.
    bool durationJoinsCleanly = false;
};

// The texts of the active code page; loads them the first time.
const AuditTexts& CurrentAuditTexts();
// Checks the active code page again (at the start of a pass).
void RefreshAuditTexts();
// The event name of a type, as stored in eventText.
const char* AuditEventText(uint16_t type);

// The texts of the active code page once loaded, else null.
extern const AuditTexts* loadedAuditTexts;
// The order of two event names of `texts` (-1, 0, 1), known from their ranks;
// false when either text is not one of its names.
inline bool CompareRankedNames(const AuditTexts* texts, const char* a, const char* b, int& order) {
    if (!texts || !a || !b) return false;
    const char* begin = texts->rankedNames.data();
    const char* end = begin + texts->rankedNames.size();
    if (a <= begin || a >= end || b <= begin || b >= end) return false;
    const auto rankA = static_cast<unsigned char>(a[-1]);
    const auto rankB = static_cast<unsigned char>(b[-1]);
    order = rankA == rankB ? 0 : (rankA < rankB ? -1 : 1);
    return true;
}
