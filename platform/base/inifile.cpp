/*
 * Reads INI text into an ordered list of sections and entries, looks keys up and sets them there,
 * and writes the list back as text. Parsing runs FirstOverlongLine first and then libinih, which
 * hands each value to OnValue. Serialize knows only what the list holds, so comments and spacing
 * are lost that way; ReplaceIniValue instead scans the raw text by libinih's rules and swaps the
 * bytes of one value. Its scan has to agree with what OnValue builds, so a change to one calls for
 * a change to the other.
 */
#include "platform/base/inifile.h"

#include <ini.h>

#include <algorithm>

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
        // The length leaves out the line end: with INI_MAX_LINE at 200, 198 characters pass and
        // 199 are refused.
        if (length >= static_cast<size_t>(INI_MAX_LINE) - 1) return line;
        if (end == text.size()) break;
        start = end + 1;
        ++line;
    }
    return 0;
}

// libinih takes a return of 0 as an error, hence the 1 on both ways out. A section without keys
// leaves no IniSection behind, and only neighbours of the same name are merged: [a] [b] [a], each
// with keys, gives three sections.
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
        // The search goes on, so a missing key is added to the last section of that name, the one
        // whose value Find prefers.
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
        // An unnamed section without entries prints nothing, yet would still cause a blank line
        // before the next one.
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

namespace {

// The lines of INI text as libinih sees them, for changes in place.
bool IsIniSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Where a value or section name ends: at one of `stops`, or at an inline
// comment (';' after white space), or at the end of the line.
size_t EndOfItem(std::string_view line, size_t from, std::string_view stops) {
    // A ';' at `from` itself starts no comment, as no white space was seen yet: "a;b" runs to the
    // end, "a ;b" stops at index 2.
    bool wasSpace = false;
    size_t at = from;
    while (at < line.size() && stops.find(line[at]) == std::string_view::npos && !(wasSpace && line[at] == ';')) {
        wasSpace = IsIniSpace(line[at]);
        ++at;
    }
    return at;
}

// libinih keeps section names and the previous key in buffers of 50 bytes.
std::string_view Kept(std::string_view name) { return name.substr(0, std::min<size_t>(name.size(), 49)); }

}  // namespace

bool ReplaceIniValue(const std::string& text, std::string_view section, std::string_view key,
                     std::string_view value, std::string& out) {
    // The parser stops at the first zero byte.
    const std::string_view all(text.c_str());
    std::string current, previousKey, lastValueSection;
    int run = 0;  // values of one run of lines in equally named sections are joined
    int foundRun = -1;
    size_t valueStart = std::string::npos, valueEnd = 0;
    bool joined = false;  // the value found last is continued or repeated
    // Called for each line that gives a value, matching or not, because `run` must advance just as
    // OnValue opens sections: when a value arrives under another section name, not at the header
    // line.
    auto valueIn = [&](std::string_view name) {
        if (run == 0 || !EqualsNoCase(lastValueSection, current)) ++run;
        lastValueSection = current;
        return EqualsNoCase(current, section) && EqualsNoCase(name, key);
    };
    size_t start = 0;
    for (int number = 1;; ++number) {
        size_t end = all.find('\n', start);
        if (end == std::string_view::npos) end = all.size();
        std::string_view line = all.substr(start, end - start);
        size_t first = number == 1 && line.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
        size_t last = line.size();
        while (last > first && IsIniSpace(line[last - 1])) --last;
        line = line.substr(0, last);
        size_t at = first;
        while (at < last && IsIniSpace(line[at])) ++at;
        // previousKey survives such lines, so an indented line after a blank one still continues
        // the value before it.
        if (at == last || line[at] == ';' || line[at] == '#') {
            // a blank line or a comment
        } else if (!previousKey.empty() && at > 0) {
            if (valueIn(previousKey) && run == foundRun) joined = true;
        } else if (line[at] == '[') {
            size_t close = EndOfItem(line, at + 1, "]");
            if (close >= last || line[close] != ']') return false;
            current = Kept(line.substr(at + 1, close - at - 1));
            previousKey.clear();
        } else {
            size_t equals = EndOfItem(line, at, "=:");
            if (equals >= last || (line[equals] != '=' && line[equals] != ':')) return false;
            size_t nameEnd = equals;
            while (nameEnd > at && IsIniSpace(line[nameEnd - 1])) --nameEnd;
            std::string_view name = line.substr(at, nameEnd - at);
            previousKey = Kept(name);
            if (valueIn(name)) {
                // OnValue appends a second line of the same run to the first, so neither line
                // alone holds the value. In a later run it takes over instead: with x in [a], [b],
                // [a], the third section's line is the one to change.
                joined = run == foundRun;
                foundRun = run;
                // The white space after the sign must still be there for EndOfItem; otherwise "k =
                // ;note" would yield ";note" instead of an empty value.
                size_t from = equals + 1;
                size_t to = EndOfItem(line, from, "");
                while (from < to && IsIniSpace(line[from])) ++from;
                while (to > from && IsIniSpace(line[to - 1])) --to;
                // Offsets in `all` hold in `text` too, as `all` is its beginning up to the first
                // zero byte.
                valueStart = start + from;
                valueEnd = start + to;
            }
        }
        if (end == all.size()) break;
        start = end + 1;
    }
    if (valueStart == std::string::npos || joined) return false;
    std::string changed = text.substr(0, valueStart);
    changed.append(value);
    changed.append(text, valueEnd, std::string::npos);
    if (FirstOverlongLine(changed) != 0) return false;
    out = std::move(changed);
    return true;
}

int ParseIniText(const std::string& text, IniDocument& document) {
    document.sections.clear();
    if (int line = FirstOverlongLine(text)) return line;
    // Entries ahead of a bad line are stored by the time it is met, so the document may be partly
    // filled when the result is not 0.
    int result = ini_parse_string(text.c_str(), OnValue, &document);
    // A negative result of libinih carries no line number and becomes 1, since callers take any
    // other value than 0 as a line.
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
