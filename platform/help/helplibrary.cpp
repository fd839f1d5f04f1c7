// Reading the help library and turning its panels into HTML.
#include "platform/help/helplibrary.h"

#include <charconv>

#include "platform/base/base.h"

namespace {

// Reads the text of a help library line by line into numbered panels made of blocks, and renders a
// panel as HTML. Loading fetches the file and hands its text to the parser, which tracks the
// current panel and whether its last block still takes continuation lines. Links stay in the
// stored text as written; one walker finds them later, both for listing targets and for rendering.
// Parsing stops at the first malformed line and leaves the panels read so far in the library, so a
// caller must not use it after a failure.
std::string_view TrimRight(std::string_view text) {
    // The carriage return counts as blank, so files with CRLF line ends parse like those with LF.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

std::string_view TrimLeft(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    return text;
}

// Parses a panel number of 1 to 65535 written as plain digits.
bool ParsePanelNumber(std::string_view digits, uint16_t& number) {
    // Five characters at most, so the value cannot overflow: 00024 passes as 24, 000024 is
    // refused.
    if (digits.empty() || digits.size() > 5) return false;
    unsigned value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole text must be consumed, so "12a" fails. A sign fails too, because from_chars takes
    // none for an unsigned value. The output is left untouched on failure.
    if (ec != std::errc() || end != digits.data() + digits.size()) return false;
    if (value == 0 || value > 65535) return false;
    number = static_cast<uint16_t>(value);
    return true;
}

std::string LineError(size_t lineNumber, const char* what) {
    return "line " + std::to_string(lineNumber) + ": " + what;
}

// Working byte by byte is fine for UTF-8, since the bytes of multibyte characters are all above
// the ASCII range and match none of the cases.
void AppendEscaped(std::string& html, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '&':
                html += "&amp;";
                break;
            case '<':
                html += "&lt;";
                break;
            case '>':
                html += "&gt;";
                break;
            case '"':
                html += "&quot;";
                break;
            default:
                html += c;
        }
    }
}

// Calls `onText` for plain runs and `onLink` for each [[N|text]] of a block.
template <typename OnText, typename OnLink>
void WalkLinks(std::string_view text, OnText onText, OnLink onLink) {
    // For "See [[50|Details]] now" the calls are onText("See "), onLink(50, "Details") and
    // onText(" now"). Text runs may be empty, for example when a block starts with a link.
    while (!text.empty()) {
        const size_t open = text.find("[[");
        if (open == std::string_view::npos) break;
        const size_t close = text.find("]]", open + 2);
        // An opening mark without a closing one ends the search, and the final onText passes the
        // rest on unchanged.
        if (close == std::string_view::npos) break;
        const std::string_view inside = text.substr(open + 2, close - open - 2);
        const size_t bar = inside.find('|');
        uint16_t number = 0;
        // Both a missing bar and a bad number land here: "[[note]]" and "[[0|x]]" are kept as
        // plain text, brackets included.
        if (bar == std::string_view::npos || !ParsePanelNumber(inside.substr(0, bar), number)) {
            // Not a link: keep the brackets as text.
            onText(text.substr(0, close + 2));
        } else {
            onText(text.substr(0, open));
            onLink(number, inside.substr(bar + 1));
        }
        // At least the four bracket characters go in each round, so the loop ends.
        text.remove_prefix(close + 2);
    }
    onText(text);
}

}  // namespace

// Replaces whatever panels the library held before. The error text is set only on failure.
bool ParseHelpLibrary(std::string_view text, HelpLibrary& library, std::string& error) {
    library.panels.clear();
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);

    HelpPanel* panel = nullptr;
    bool paragraphOpen = false;  // the last block is a paragraph or item that a next line continues
    size_t lineNumber = 0;
    bool headerSeen = false;
    // The second condition makes the loop run once for an empty text, so an empty file is reported
    // as not being a help library and not as one without panels.
    while (!text.empty() || !headerSeen) {
        const size_t end = text.find('\n');
        // When the last line has no newline, end is npos and substr takes all that is left.
        std::string_view line = TrimRight(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++lineNumber;

        if (!headerSeen) {
            // The header must be the very first line and match exactly apart from trailing blanks;
            // comments and blank lines are accepted only after it.
            if (line != kHelpLibraryHeader) {
                error = LineError(lineNumber, "not a help library");
                return false;
            }
            headerSeen = true;
            continue;
        }
        // Tested before the blank line check and without touching paragraphOpen, so a comment in
        // the middle of a paragraph does not split it. An indented '#' is ordinary text.
        if (!line.empty() && line.front() == '#') continue;
        if (line.empty()) {
            paragraphOpen = false;
            continue;
        }
        if (line.front() == '@') {
            const size_t space = line.find(' ');
            const std::string_view directive = line.substr(0, space);
            const std::string_view rest =
                space == std::string_view::npos ? std::string_view() : TrimLeft(line.substr(space + 1));
            // A directive closes the open block, so the line after a heading starts a new
            // paragraph and is not appended to text before it.
            paragraphOpen = false;
            if (directive == "@panel") {
                // For "@panel 24 Tasten" rest is "24 Tasten" and titleStart is 2, which gives
                // number 24 and title "Tasten".
                const size_t titleStart = rest.find(' ');
                uint16_t number = 0;
                if (!ParsePanelNumber(rest.substr(0, titleStart), number)) {
                    error = LineError(lineNumber, "panel number missing or out of range");
                    return false;
                }
                const std::string_view title = titleStart == std::string_view::npos
                                                   ? std::string_view()
                                                   : TrimLeft(rest.substr(titleStart));
                if (title.empty()) {
                    error = LineError(lineNumber, "panel without a title");
                    return false;
                }
                // try_emplace leaves an existing panel as it is and reports the duplicate through
                // inserted.
                auto [it, inserted] = library.panels.try_emplace(number);
                if (!inserted) {
                    error = LineError(lineNumber, "panel number used twice");
                    return false;
                }
                // The pointer stays valid while further panels are added, because inserting into a
                // std::map does not move its elements.
                panel = &it->second;
                panel->number = number;
                panel->title = std::string(title);
            } else if (directive == "@sub") {
                if (panel == nullptr || rest.empty()) {
                    error = LineError(lineNumber, "heading outside a panel or without text");
                    return false;
                }
                panel->blocks.push_back({HelpBlock::HEADING, std::string(rest)});
            } else {
                error = LineError(lineNumber, "unknown directive");
                return false;
            }
            continue;
        }
        if (panel == nullptr) {
            error = LineError(lineNumber, "text before the first panel");
            return false;
        }
        // An item starts a new block even while a paragraph is open. A lone "-" is text, since
        // trimming has removed the blank after it.
        if (line.substr(0, 2) == "- ") {
            panel->blocks.push_back({HelpBlock::ITEM, std::string(TrimLeft(line.substr(2)))});
            paragraphOpen = true;
        } else if (paragraphOpen) {
            // paragraphOpen is set only after a block was pushed to this panel, so back() exists.
            // "one" followed by an indented "two" becomes "one two".
            panel->blocks.back().text += ' ';
            panel->blocks.back().text += TrimLeft(line);
        } else {
            panel->blocks.push_back({HelpBlock::PARAGRAPH, std::string(TrimLeft(line))});
            paragraphOpen = true;
        }
    }
    // Reached by a text with a valid header but no panel; this error names no line.
    if (library.panels.empty()) {
        error = "no panels";
        return false;
    }
    return true;
}

bool LoadHelpLibrary(const std::string& path, HelpLibrary& library, std::string& error) {
    std::string contents, problem;
    // Any result but 0 is a failed read, and its reason is passed on as the error.
    if (ReadWholeFile(path, contents, &problem) != 0) {
        error = problem;
        return false;
    }
    return ParseHelpLibrary(contents, library, error);
}

// A panel linked twice appears twice; whether the targets exist is not checked.
std::vector<uint16_t> PanelLinks(std::string_view text) {
    std::vector<uint16_t> links;
    WalkLinks(
        text, [](std::string_view) {}, [&](uint16_t number, std::string_view) { links.push_back(number); });
    return links;
}

std::string PanelToHtml(const HelpPanel& panel) {
    std::string html = "<h2>";
    // The title is escaped but not searched for links, so brackets in it show as typed.
    AppendEscaped(html, panel.title);
    html += "</h2>\n";
    auto appendText = [&html](std::string_view text) {
        WalkLinks(
            text, [&html](std::string_view plain) { AppendEscaped(html, plain); },
            [&html](uint16_t number, std::string_view label) {
                // HelpWindow::linkClicked takes this form apart again, so the scheme must stay the
                // same in both places.
                html += "<a href=\"panel:" + std::to_string(number) + "\">";
                AppendEscaped(html, label);
                html += "</a>";
            });
    };
    bool inList = false;
    for (const HelpBlock& block : panel.blocks) {
        // Neighbouring items share one list, and any other block closes it first: item, item,
        // paragraph gives a ul with two li, then the p.
        if (block.kind != HelpBlock::ITEM && inList) {
            html += "</ul>\n";
            inList = false;
        }
        switch (block.kind) {
            case HelpBlock::HEADING:
                html += "<h3>";
                appendText(block.text);
                html += "</h3>\n";
                break;
            case HelpBlock::PARAGRAPH:
                html += "<p>";
                appendText(block.text);
                html += "</p>\n";
                break;
            case HelpBlock::ITEM:
                if (!inList) {
                    html += "<ul>\n";
                    inList = true;
                }
                html += "<li>";
                appendText(block.text);
                html += "</li>\n";
                break;
        }
    }
    // Closes the list of a panel whose last block is an item.
    if (inList) html += "</ul>\n";
    return html;
}
