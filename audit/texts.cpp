/*
 * Picks the set of audit texts for the active code page and hands out references and pointers into
 * it. RefreshAuditTexts finds or loads the set and points `current` at it; the getters read
 * through `current`, so after a change of code page they keep giving the old texts until the next
 * refresh. Sets are owned through the map and not dropped, so what was handed out earlier stays
 * valid.
 */
#include "audit/texts.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "audit/audit.h"
#include "platform/base/base.h"
#include "resources/resources.h"
#include "shell/shell.h"

namespace {
constexpr uint16_t kFirstEventNameId = 400;
constexpr size_t kEventNameCapacity = 255;

// One set per code page met.
std::map<uint16_t, std::unique_ptr<AuditTexts>> textSets;
const AuditTexts* current = nullptr;

// The zero-filled buffer is cut at its first null, so an id for which nothing is written yields an
// empty string.
std::string LoadText(uint16_t id, size_t capacity) {
    std::string buffer(capacity + 1, '\0');
    LoadString(id, buffer.data(), buffer.size());
    buffer.resize(std::char_traits<char>::length(buffer.c_str()));
    return buffer;
}

std::unique_ptr<AuditTexts> LoadTexts(uint16_t codePage) {
    auto texts = std::make_unique<AuditTexts>();
    texts->codePage = codePage;
    for (uint16_t type = 0; type < kAuditEventTypeCount; ++type) {
        std::string name = LoadText(kFirstEventNameId + type, kEventNameCapacity);
        JoinMessageLines(name.data());
        SqueezeBlanks(name.data());
        name.resize(std::char_traits<char>::length(name.c_str()));
        texts->eventNames[type] = std::move(name);
    }
    // These pointers refer into eventNames, so they are taken after the last name is assigned. The
    // set must then stay at its address, since a short name may lie inside the string object
    // itself.
    for (size_t type = 0; type < texts->eventNames.size(); ++type)
        texts->eventText[type] = texts->eventNames[type].size() >= 2 ? texts->eventNames[type].c_str() : nullptr;
    texts->unknownType = LoadText(360, kEventNameCapacity);
    texts->noName = LoadText(361, 20);
    texts->unknownDuration = LoadText(362, 255);
    texts->durationPrefix = LoadText(363, 255);
    // The hours, minutes and seconds after the prefix are digits and colons.
    auto joins = [](const std::string& text) {
        return !text.empty() && text[0] != ' ' && text.find_first_of("\r\n\t") == std::string::npos &&
               text.find("   ") == std::string::npos;
    };
    // The "0" stands for the first digit after the prefix: ":  Dauer:  " becomes ":  Dauer:  0",
    // which has no run of three blanks and passes.
    texts->durationJoinsCleanly = joins(texts->unknownDuration) && joins(texts->durationPrefix + "0");
    return texts;
}
}  // namespace

void RefreshAuditTexts() {
    const uint16_t codePage = ActiveCodePage();
    if (current && current->codePage == codePage) return;
    std::unique_ptr<AuditTexts>& slot = textSets[codePage];
    if (!slot) slot = LoadTexts(codePage);
    current = slot.get();
}

const AuditTexts& CurrentAuditTexts() {
    if (!current) RefreshAuditTexts();
    return *current;
}

const char* AuditEventText(uint16_t type) {
    const AuditTexts& texts = CurrentAuditTexts();
    return texts.eventText[type < kAuditEventTypeCount - 1 ? type : kAuditEventTypeCount - 1];
}
