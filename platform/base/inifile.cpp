#include "platform/base/inifile.h"

#include <ini.h>

#include "platform/base/asciitext.h"
#include "platform/base/base.h"

namespace {

// libinih reads lines of at most INI_MAX_LINE - 1 characters and silently
// splits longer ones; such a file is refused instead.
int FirstOverlongLine(const std::string& text) {
    int line = 1;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        size_t length = end - start;
        if (length > 0 && text[end - 1] == '\r') --length;
        if (length >= static_cast<size_t>(INI_MAX_LINE) - 1) return line;
        if (end == text.size()) break;
        start = end + 1;
        ++line;
    }
    return 0;
}

int OnValue(void* user, const char* section, const char* name, const char* value) {
    auto* document = static_cast<IniDocument*>(user);
    if (document->sections.empty() || !EqualsNoCase(document->sections.back().name, section)) {
        document->sections.push_back(IniSection{section, {}});
    }
    auto& entries = document->sections.back().entries;
    for (auto& entry : entries) {
        if (EqualsNoCase(entry.key, name)) {  // a repeated key continues the value, as INIReader does
            entry.value += '\n';
            entry.value += value;
            return 1;
        }
    }
    entries.push_back(IniEntry{name, value});
    return 1;
}

}  // namespace

const IniSection* IniDocument::FindSection(std::string_view section) const {
    for (const auto& s : sections) {
        if (EqualsNoCase(s.name, section)) return &s;
    }
    return nullptr;
}

const std::string* IniDocument::Find(std::string_view section, std::string_view key) const {
    // A section may occur more than once in a file; the last value wins.
    const std::string* found = nullptr;
    for (const auto& s : sections) {
        if (!EqualsNoCase(s.name, section)) continue;
        for (const auto& entry : s.entries) {
            if (EqualsNoCase(entry.key, key)) found = &entry.value;
        }
    }
    return found;
}

void IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
    IniSection* target = nullptr;
    for (auto& s : sections) {
        if (!EqualsNoCase(s.name, section)) continue;
        for (auto& entry : s.entries) {
            if (EqualsNoCase(entry.key, key)) {
                entry.value = value;
                return;
            }
        }
        target = &s;
    }
    if (!target) {
        sections.push_back(IniSection{std::string(section), {}});
        target = &sections.back();
    }
    target->entries.push_back(IniEntry{std::string(key), std::string(value)});
}

std::string IniDocument::Serialize() const {
    std::string out;
    bool first = true;
    for (const auto& s : sections) {
        if (s.name.empty() && s.entries.empty()) continue;
        if (!first) out += '\n';
        first = false;
        if (!s.name.empty()) out += '[' + s.name + "]\n";
        for (const auto& entry : s.entries) {
            out += entry.key;
            out += " = ";
            out += entry.value;
            out += '\n';
        }
    }
    return out;
}

int ParseIniText(const std::string& text, IniDocument& document) {
    document.sections.clear();
    if (int line = FirstOverlongLine(text)) return line;
    int result = ini_parse_string(text.c_str(), OnValue, &document);
    return result < 0 ? 1 : result;
}

uint16_t LoadIniFile(const std::string& path, IniDocument& document, std::string& problem) {
    document.sections.clear();
    std::string text;
    if (uint16_t result = ReadWholeFile(path, text)) {
        problem = path + ": cannot be read (error " + std::to_string(result) + ")";
        return result;
    }
    if (int line = ParseIniText(text, document)) {
        problem = path + ": line " + std::to_string(line) + " is not valid";
        return 13;
    }
    return 0;
}
