// The help library file: a UTF-8 text of our own format.
//
//   CVLOGH-HELP 1                     first line (a byte order mark may precede it)
//   # comment                         lines starting with '#' are skipped
//   @panel 24 Tasten                  starts panel 24 with its title
//   Text of a paragraph, which may    lines of one paragraph are joined;
//   run over several lines.           a blank line ends the paragraph
//   @sub Heading inside the panel
//   - an item of a list
//   A link to [[50|Fehlerdetails]].   [[N|text]] links to panel N
//
// Anything else starting with '@' makes the library malformed, as do a
// missing header, a panel number outside 1-65535, a panel without a title,
// a number used twice, text before the first panel and a library without panels.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct HelpBlock {
    enum Kind { PARAGRAPH, HEADING, ITEM } kind = PARAGRAPH;
    std::string text;  // UTF-8, may hold [[N|text]] links
};

struct HelpPanel {
    uint16_t number = 0;
    std::string title;  // UTF-8
    std::vector<HelpBlock> blocks;
};

struct HelpLibrary {
    std::map<uint16_t, HelpPanel> panels;
};

constexpr std::string_view kHelpLibraryHeader = "CVLOGH-HELP 1";

// Parses the whole file text; false (with a reason naming the line) when malformed.
bool ParseHelpLibrary(std::string_view text, HelpLibrary& library, std::string& error);
// Reads and parses a file; false when it cannot be read or is malformed.
bool LoadHelpLibrary(const std::string& path, HelpLibrary& library, std::string& error);

// The panel numbers a text links to, in order.
std::vector<uint16_t> PanelLinks(std::string_view text);
// The panel as HTML for the help window: title, headings, paragraphs, lists,
// links as <a href="panel:N">.
std::string PanelToHtml(const HelpPanel& panel);
