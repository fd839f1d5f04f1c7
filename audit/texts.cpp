#include "audit/texts.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "audit/audit.h"
#include "platform/base/base.h"
#include "resources/resources.h"
#include "shell/shell.h"

const AuditTexts* loadedAuditTexts = nullptr;

namespace {
constexpr uint16_t kFirstEventNameId = 400;
constexpr size_t kEventNameCapacity = 255;

// One set per code page met; a set is never freed, because records of an
// earlier pass may still point to its names.
std::map<uint16_t, std::unique_ptr<AuditTexts>> textSets;
const AuditTexts* current = nullptr;

// Lays the distinct names out one after the other, each after its rank.
void RankNames(AuditTexts& texts) {
    std::vector<std::string> distinct;
    for (const std::string& name : texts.eventNames) {
        if (name.size() >= 2 && std::find(distinct.begin(), distinct.end(), name) == distinct.end())
            distinct.push_back(name);
    }
    std::vector<std::string> sorted = distinct;
    std::stable_sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
        return CompareAuditTexts(a.c_str(), b.c_str()) < 0;
    });
    std::vector<size_t> offsets;
    std::string& block = texts.rankedNames;
    for (const std::string& name : distinct) {
        // Names that compare as equal share a rank.
        unsigned rank = 0;
        while (CompareAuditTexts(sorted[rank].c_str(), name.c_str()) < 0) ++rank;
        block += static_cast<char>(rank);
        offsets.push_back(block.size());
        block += name;
        block += '\0';
    }
    for (size_t type = 0; type < texts.eventNames.size(); ++type) {
        const std::string& name = texts.eventNames[type];
        texts.eventText[type] = nullptr;
        for (size_t i = 0; i < distinct.size(); ++i) {
            if (distinct[i] == name) texts.eventText[type] = block.data() + offsets[i];
        }
    }
}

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
    RankNames(*texts);
    texts->unknownType = LoadText(360, kEventNameCapacity);
    texts->noName = LoadText(361, 20);
    texts->unknownDuration = LoadText(362, 255);
    texts->durationPrefix = LoadText(363, 255);
    // The hours, minutes and seconds after the prefix are digits and colons.
    auto joins = [](const std::string& text) {
        return !text.empty() && text[0] != ' ' && text.find_first_of("\r\n\t") == std::string::npos &&
               text.find("   ") == std::string::npos;
    };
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
    loadedAuditTexts = current;
}

const AuditTexts& CurrentAuditTexts() {
    if (!current) RefreshAuditTexts();
    return *current;
}

const char* AuditEventText(uint16_t type) {
    const AuditTexts& texts = CurrentAuditTexts();
    return texts.eventText[type < kAuditEventTypeCount - 1 ? type : kAuditEventTypeCount - 1];
}
