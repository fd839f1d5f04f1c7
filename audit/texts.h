// The string-table texts of the audit presentation, loaded and cleaned once
// per code page and kept for the whole run.
#pragma once

#include <array>
#include <cstdint>
#include <string>

constexpr uint16_t kAuditEventTypeCount = 21;  // names 400-419, and 420 for 20 and above

struct AuditTexts {
    uint16_t codePage = 0;
    std::array<std::string, kAuditEventTypeCount> eventNames;  // cleaned
    std::array<const char*, kAuditEventTypeCount> eventText;   // eventNames; null when shorter than 2 characters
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
// The event name of a type (20 and above: the name for unknown types); null
// when shorter than 2 characters. A record keeps the type, not the name.
const char* AuditEventText(uint16_t type);
