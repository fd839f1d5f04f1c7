// INI files as an ordered document: read with libinih, written back by us
// (libinih only reads). Section and key names compare without letter case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct IniEntry {
    std::string key;
    std::string value;
};

struct IniSection {
    std::string name;
    std::vector<IniEntry> entries;
};

struct IniDocument {
    std::vector<IniSection> sections;  // keys before the first section belong to section ""

    const IniSection* FindSection(std::string_view section) const;
    // The value of a key, or null when the section or key is missing.
    const std::string* Find(std::string_view section, std::string_view key) const;
    // Sets a key, adding the section and key at their ends when missing.
    void Set(std::string_view section, std::string_view key, std::string_view value);
    // The document as INI text ("key = value" lines, a blank line between sections).
    std::string Serialize() const;
};

// Parses INI text. Returns 0, or the number of the first line that is not
// valid INI (lines longer than libinih's line limit count as invalid).
int ParseIniText(const std::string& text, IniDocument& document);

// Changes the value of one key in INI text in place, keeping every other byte
// (comments, order, spacing, line ends). The key is the one Find answers: its
// last line in the last section of that name. False, with `out` untouched,
// when there is no such line, when its value runs on over continuation lines,
// or when the changed line would be too long to be read back.
bool ReplaceIniValue(const std::string& text, std::string_view section, std::string_view key,
                     std::string_view value, std::string& out);

// Reads and parses a file. Returns 0, or a system error code (from the open
// or read), and sets `problem` to a short English description when it fails
// (13 "invalid data" for text that is not valid INI).
uint16_t LoadIniFile(const std::string& path, IniDocument& document, std::string& problem);
