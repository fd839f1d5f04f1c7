// The help library: its format, and the library CVLOGH.HLP itself.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/help/helplibrary.h"

namespace {

// Checks help libraries at two levels: the library file, both in the source tree and in the data
// directory, and the parser on short texts. RequiredPanels lists the numbers the file must hold, 1
// to 58 and 100 to 132. ExpectCompleteLibrary loads a file, looks up each of these numbers and
// then follows the links between panels. The format tests hand text straight to ParseHelpLibrary
// and examine the blocks, the links and the HTML made from them, or the refusal.
std::vector<uint16_t> RequiredPanels() {
    std::vector<uint16_t> panels;
    for (uint16_t n = 1; n <= 58; ++n) panels.push_back(n);
    for (uint16_t n = 100; n <= 131; ++n) panels.push_back(n);
    panels.push_back(132);
    return panels;
}

// Counts a word at each change from blank to non-blank, so several spaces in a row count once.
// inWord starts anew with each block, which keeps the last word of one block apart from the first
// of the next. Just the space is a blank: "Eintrag [[8|zwei]]" gives 2.
size_t WordCount(const HelpPanel& panel) {
    size_t words = 0;
    for (const HelpBlock& block : panel.blocks) {
        bool inWord = false;
        for (char c : block.text) {
            const bool blank = c == ' ';
            if (!blank && !inWord) ++words;
            inWord = !blank;
        }
    }
    return words;
}

void ExpectCompleteLibrary(const std::string& path) {
    // Two tests share this function, so the path is added to its failure messages.
    SCOPED_TRACE(path);
    HelpLibrary library;
    std::string error;
    ASSERT_TRUE(LoadHelpLibrary(path, library, error)) << error;

    std::set<std::string> titles;
    for (uint16_t number : RequiredPanels()) {
        auto found = library.panels.find(number);
        // found is dereferenced below, so a missing panel has to stop the function here.
        ASSERT_NE(found, library.panels.end()) << "panel " << number;
        const HelpPanel& panel = found->second;
        EXPECT_FALSE(panel.title.empty()) << number;
        // insert reports false in second when the title is already in the set, so a repeated title
        // fails at its second panel.
        EXPECT_TRUE(titles.insert(panel.title).second) << "title used twice: " << panel.title;
        // Real text: every panel says something, short sub-topics included.
        EXPECT_GE(WordCount(panel), 25u) << "panel " << number << " " << panel.title;
    }
    // All required numbers were found above, so equal counts leave no room for a further panel.
    EXPECT_EQ(library.panels.size(), RequiredPanels().size()) << "no panels beyond the numbered ones";

    // Every link leads to a panel of the library.
    for (const auto& [number, panel] : library.panels) {
        for (const HelpBlock& block : panel.blocks) {
            for (uint16_t target : PanelLinks(block.text)) {
                EXPECT_TRUE(library.panels.count(target)) << "panel " << number << " links to " << target;
            }
        }
    }
}

TEST(HelpLibraryFile, SourceHasEveryPanelWithTitleAndText) {
    ExpectCompleteLibrary(std::string(CORVID_SOURCE_DIR) + "/helplib/CVLOGH.HLP");
}

TEST(HelpLibraryFile, BuiltCopyInTheDataDirectoryIsComplete) {
    ExpectCompleteLibrary(std::string(CORVID_DATA_DIR) + "/CVLOGH.HLP");
}

TEST(HelpLibraryFile, PanelsNameWhatTheyExplain) {
    HelpLibrary library;
    std::string error;
    ASSERT_TRUE(LoadHelpLibrary(std::string(CORVID_SOURCE_DIR) + "/helplib/CVLOGH.HLP", library, error));
    // Joins title and blocks, so a term can stand in either. at() throws for a missing number,
    // where operator[] would quietly add an empty panel to the map.
    auto text = [&](uint16_t number) {
        std::string all = library.panels.at(number).title;
        for (const HelpBlock& block : library.panels.at(number).blocks) all += " " + block.text;
        return all;
    };
    EXPECT_NE(text(24).find("F5"), std::string::npos);
    EXPECT_NE(text(24).find("F3"), std::string::npos);
    EXPECT_NE(text(54).find("32767"), std::string::npos);
    EXPECT_NE(text(55).find("65535"), std::string::npos);
    EXPECT_NE(text(127).find("32767"), std::string::npos);
    EXPECT_NE(text(131).find("65535"), std::string::npos);
    EXPECT_NE(text(130).find("Ja"), std::string::npos);
    EXPECT_NE(text(132).find("Nachrichtentext"), std::string::npos);
    EXPECT_NE(text(29).find("RW"), std::string::npos);
}

TEST(HelpLibraryFormat, ParagraphsItemsHeadingsAndLinks) {
    // The sample mixes a comment, a wrapped paragraph, a heading, a wrapped item, an item with a
    // link and a line that ends in CR LF.
    const std::string text =
        "CVLOGH-HELP 1\n"
        "# a comment\n"
        "@panel 7 Erste Seite\n"
        "Ein Absatz\n"
        "über zwei Zeilen.\n"
        "\n"
        "@sub Unterpunkt\n"
        "- Eintrag eins\n"
        "  fortgesetzt\n"
        "- Eintrag [[8|zwei]]\n"
        "\n"
        "Schluss <mit> & Zeichen.\r\n"
        "@panel 8 Zweite\n"
        "Text.\n";
    HelpLibrary library;
    std::string error;
    ASSERT_TRUE(ParseHelpLibrary(text, library, error)) << error;
    ASSERT_EQ(library.panels.size(), 2u);
    const HelpPanel& first = library.panels.at(7);
    EXPECT_EQ(first.title, "Erste Seite");
    // The comment and the empty lines give no blocks. What remains is a paragraph, a heading, two
    // items and the closing paragraph; a continued line is joined to the one before it by a single
    // space.
    ASSERT_EQ(first.blocks.size(), 5u);
    EXPECT_EQ(first.blocks[0].kind, HelpBlock::PARAGRAPH);
    EXPECT_EQ(first.blocks[0].text, "Ein Absatz über zwei Zeilen.");
    EXPECT_EQ(first.blocks[1].kind, HelpBlock::HEADING);
    EXPECT_EQ(first.blocks[2].kind, HelpBlock::ITEM);
    EXPECT_EQ(first.blocks[2].text, "Eintrag eins fortgesetzt");
    // The block text keeps the link markup [[8|zwei]], from which PanelLinks takes the target 8.
    EXPECT_EQ(PanelLinks(first.blocks[3].text), std::vector<uint16_t>{8});
    EXPECT_EQ(first.blocks[4].text, "Schluss <mit> & Zeichen.");

    const std::string html = PanelToHtml(first);
    EXPECT_NE(html.find("<h2>Erste Seite</h2>"), std::string::npos);
    EXPECT_NE(html.find("<h3>Unterpunkt</h3>"), std::string::npos);
    // Neighbouring items share one list, and a link turns into an anchor that carries the panel
    // number in its address and shows just the label.
    EXPECT_NE(
        html.find(
            "<ul>\n<li>Eintrag eins fortgesetzt</li>\n<li>Eintrag <a href=\"panel:8\">zwei</a></li>\n</ul>"),
        std::string::npos);
    // Characters with a meaning in HTML are escaped, so text of the library cannot turn into
    // markup.
    EXPECT_NE(html.find("Schluss &lt;mit&gt; &amp; Zeichen."), std::string::npos);
}

TEST(HelpLibraryFormat, NotALinkStaysText) {
    // Three near misses: a target that is no number, the number 0, which no panel may have, and an
    // opening without its close. None gives a link, and the HTML shows them as they were typed.
    HelpPanel panel{1, "T", {{HelpBlock::PARAGRAPH, "a [[x|y]] b [[0|z]] c [[9"}}};
    EXPECT_TRUE(PanelLinks(panel.blocks[0].text).empty());
    EXPECT_NE(PanelToHtml(panel).find("a [[x|y]] b [[0|z]] c [[9"), std::string::npos);
}

TEST(HelpLibraryFormat, MalformedLibrariesAreRefused) {
    struct Case {
        const char* what;
        const char* text;
    };
    // Panel numbers run from 1 to 65535, hence the cases 0 and 65536. Several of these panels have
    // no text, but that alone is allowed, as the last library of this test shows, so the refusal
    // comes from the fault named.
    const Case cases[] = {
        {"empty file", ""},
        {"wrong header", "HELP 1\n@panel 1 T\nText\n"},
        {"no panels", "CVLOGH-HELP 1\n# nothing\n"},
        {"text before first panel", "CVLOGH-HELP 1\nText\n@panel 1 T\n"},
        {"panel without number", "CVLOGH-HELP 1\n@panel Titel\n"},
        {"panel number 0", "CVLOGH-HELP 1\n@panel 0 T\n"},
        {"panel number too large", "CVLOGH-HELP 1\n@panel 65536 T\n"},
        {"panel number with letters", "CVLOGH-HELP 1\n@panel 12a T\n"},
        {"panel without title", "CVLOGH-HELP 1\n@panel 3\n"},
        {"panel twice", "CVLOGH-HELP 1\n@panel 3 A\nx\n@panel 3 B\ny\n"},
        {"unknown directive", "CVLOGH-HELP 1\n@panel 3 A\n@image x.png\n"},
        {"heading without text", "CVLOGH-HELP 1\n@panel 3 A\n@sub\n"},
    };
    for (const Case& c : cases) {
        HelpLibrary library;
        std::string error;
        EXPECT_FALSE(ParseHelpLibrary(c.text, library, error)) << c.what;
        // A refusal has to come with a reason, not just with false.
        EXPECT_FALSE(error.empty()) << c.what;
    }
    HelpLibrary library;
    std::string error;
    // Accepted are a byte order mark, CR LF line ends, the largest number and a panel without
    // text. The literal is split after the mark because the C of CVLOGH would otherwise be read as
    // a further digit of the hex escape.
    EXPECT_TRUE(
        ParseHelpLibrary("\xEF\xBB\xBF"
                         "CVLOGH-HELP 1\r\n@panel 65535 Letzte\r\n",
                         library, error))
        << error;
    EXPECT_FALSE(LoadHelpLibrary("/nonexistent/CVLOGH.HLP", library, error));
}

}  // namespace
