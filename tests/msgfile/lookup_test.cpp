// The message file format and the lookup: parsing, insertions, capacity,
// missing numbers and files, code page conversion, loading from several threads.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "msgfile/testenv.h"
#include "platform/msgfile/msgparse.h"
#include "services/msglookup.h"

// Follows message files from their text to a filled buffer. The format tests parse strings into a
// MessageTable and read messages back through Render. The LookUp tests write files into a
// directory of their own and call LookUpMessage, which finds the file, turns its texts into the
// active code page and puts in the insertions. The message directory and the code page outlast a
// single test, so they are set back after use. Google Test owns the environment registered here
// and sets it up before the first test runs.
static ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new testenv::Environment);

namespace {

constexpr const char* kHeader = "CORVID-MSG 1 UTF-8\n";

// The text of `number` in a parsed table, with the insertions given.
std::string Render(const MessageTable& table, uint16_t number, std::vector<const char*> insertions = {}) {
    const ptrdiff_t index = table.Find(number);
    // A negative index means that the table has no such number. The substitute text makes the
    // caller's comparison fail and show why.
    if (index < 0) return "<missing>";
    std::array<char, 512> buffer{};
    size_t length = 0;
    // With no insertions the count is 0 and data() may be null, so this also covers a call without
    // an insertion table. The reported length leaves out the closing zero, as strlen does.
    EXPECT_EQ(FillMessage(table, index, insertions.data(), static_cast<uint16_t>(insertions.size()),
                          buffer.data(), buffer.size(), &length),
              0);
    EXPECT_EQ(length, std::strlen(buffer.data()));
    return buffer.data();
}

// number picks the message to render, so a body can hold neighbours that matter just for where
// that message begins or ends.
struct ParseCase {
    const char* what;
    std::string body;  // after the format line
    uint16_t number;
    std::vector<const char*> insertions;
    std::string expected;
};

TEST(MessageFormat, ParsesMessagesAsTheFileHoldsThem) {
    // A message starts at a line of digits closed by a colon. "12: 5" has text after its colon and
    // ":" has no digits, so both stay text. A percent sign counts only before a digit from 1 to 9:
    // in "%%1" the first one stands for itself and %1 becomes X, which gives "%X". In "[%1|%3]"
    // with two insertions, %3 lies beyond the count and leaves nothing.
    const std::vector<ParseCase> cases = {
        {"one line", "1:\nEine Zeile.\n", 1, {}, "Eine Zeile."},
        {"lines end with CR LF, none after the last",
         "7:\nerste\nzweite\ndritte\n",
         7,
         {},
         "erste\r\nzweite\r\ndritte"},
        {"an empty line separates paragraphs", "7:\nerster\n\nzweiter\n", 7, {}, "erster\r\n\r\nzweiter"},
        {"empty lines around a message and trailing blanks go",
         "7:\n\n\n  eingerückt \t\n\n\n8:\nx\n",
         7,
         {},
         "  eingerückt"},
        {"CR LF source lines", "7:\r\nerste\r\n\r\nzweite\r\n", 7, {}, "erste\r\n\r\nzweite"},
        {"comments are skipped, also inside a message",
         "# vorne\n7:\nerste\n# mitten\nzweite\n",
         7,
         {},
         "erste\r\nzweite"},
        {"the last message without a final line end", "7:\nletzte", 7, {}, "letzte"},
        {"an empty message", "7:\n\n8:\nx\n", 7, {}, ""},
        {"insertions in order", "7:\n%1 und %2.\n", 7, {"A", "B"}, "A und B."},
        {"insertion points out of order and repeated", "7:\n%2-%1-%2\n", 7, {"A", "B"}, "B-A-B"},
        {"a missing insertion is empty", "7:\n[%1|%3]\n", 7, {"A", "B"}, "[A|]"},
        {"no insertion table", "7:\n[%1]\n", 7, {}, "[]"},
        {"all nine",
         "7:\n%9%8%7%6%5%4%3%2%1\n",
         7,
         {"1", "2", "3", "4", "5", "6", "7", "8", "9"},
         "987654321"},
        {"other percent signs stand for themselves", "7:\n100 % %0 %a %%1 %\n", 7, {"X"}, "100 % %0 %a %X %"},
        {"insertion texts are not scanned again", "7:\n%1\n", 7, {"%2 bleibt"}, "%2 bleibt"},
        {"a line that only looks like a number", "7:\n12: 5\n:\n", 7, {}, "12: 5\r\n:"},
        {"numbers in any order", "9:\nneun\n7:\nsieben\n8:\nacht\n", 8, {}, "acht"},
        {"the largest number", "65535:\ngrößte\n", 65535, {}, "größte"},
        {"number zero with leading zeros", "00000:\nnull\n", 0, {}, "null"},
    };
    for (const ParseCase& c : cases) {
        // A new table for each case, so that a message left from an earlier one cannot be found by
        // mistake.
        MessageTable table;
        ASSERT_EQ(ParseMessageFile(kHeader + c.body, table), 0) << c.what;
        EXPECT_EQ(Render(table, c.number, c.insertions), c.expected) << c.what;
    }
}

TEST(MessageFormat, AcceptsAByteOrderMark) {
    MessageTable table;
    ASSERT_EQ(ParseMessageFile("\xEF\xBB\xBF" + std::string(kHeader) + "1:\nja\n", table), 0);
    EXPECT_EQ(Render(table, 1), "ja");
}

TEST(MessageFormat, RejectsWhatIsNotAMessageFile) {
    // C3 opens a two-byte character, but the line ends there; C0 AF spends two bytes on a
    // character that fits in one. 65536 is one more than 16 bits can hold. In "a\x01z" the z is no
    // hex digit and so ends the escape.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty file", ""},
        {"no format line", "1:\ntext\n"},
        {"another version", "CORVID-MSG 2 UTF-8\n1:\ntext\n"},
        {"another encoding", "CORVID-MSG 1 CP437\n1:\ntext\n"},
        {"text before the first message", std::string(kHeader) + "verloren\n1:\ntext\n"},
        {"a number twice", std::string(kHeader) + "1:\na\n2:\nb\n1:\nc\n"},
        {"a number beyond 16 bits", std::string(kHeader) + "65536:\ntext\n"},
        {"broken UTF-8", std::string(kHeader) + "1:\nka\xC3\n"},
        {"an overlong UTF-8 form", std::string(kHeader) + "1:\n\xC0\xAF\n"},
        {"a control character", std::string(kHeader) + "1:\na\x01z\n"},
        {"a lone carriage return", std::string(kHeader) + "1:\na\rb\n"},
    };
    for (const auto& [what, content] : cases) {
        MessageTable table;
        EXPECT_EQ(ParseMessageFile(content, table), MSGFILE_BAD_FORMAT) << what;
        // No message is handed out from a refused file, even where good ones come before the
        // fault, as 1 and 2 do in the case of the repeated number.
        EXPECT_TRUE(table.numbers.empty()) << what;
    }
    MessageTable table;
    size_t line = 0;
    EXPECT_EQ(ParseMessageFile(std::string(kHeader) + "1:\nok\n\n2:\n\xFF\n", table, &line),
              MSGFILE_BAD_FORMAT);
    EXPECT_EQ(line, 6u);
    EXPECT_EQ(ParseMessageFile(std::string(kHeader) + "1:\nok\n\n99999:\nx\n", table, &line),
              MSGFILE_BAD_FORMAT);
    EXPECT_EQ(line, 5u);
}

// A converter that maps byte for byte and so keeps character 1 in place; capital letters show
// which text went through it. toupper is defined for values of unsigned char, hence the cast.
std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}
// A converter that loses the separators of a joined conversion (character 1).
std::string UpperWithoutSeparators(std::string_view text) {
    std::string out;
    for (char c : text) {
        // Without character 1 a joined result cannot be split back into its pieces, so the
        // converted table has to come out right without relying on the separators.
        if (c != '\x01') out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

TEST(MessageFormat, ConversionKeepsPiecesAndInsertionPoints) {
    MessageTable table;
    // Message 1 has text before, between and after its insertion points and spans two lines,
    // message 2 is nothing but an insertion point, and message 3 has none.
    ASSERT_EQ(ParseMessageFile(std::string(kHeader) + "1:\nab %1 cd\n%2 ef\n\n2:\n%1\n\n3:\ngh\n", table), 0);
    for (TextConverter convert : {&Upper, &UpperWithoutSeparators}) {
        const MessageTable converted = ConvertMessageTable(table, convert);
        // x and y stay in lower case because insertions are put in after the conversion and do not
        // pass through it. Both converters must lead to the same table.
        EXPECT_EQ(Render(converted, 1, {"x", "y"}), "AB x CD\r\ny EF");
        EXPECT_EQ(Render(converted, 2, {"x"}), "x");
        EXPECT_EQ(Render(converted, 3), "GH");
    }
}

// Message files of known content in a temporary directory.
class LookUp : public ::testing::Test {
protected:
    void SetUp() override {
        // The test name keeps the files of one test apart from those of the others below the
        // shared home.
        directory_ = testenv::Home() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(directory_);
        // The tests refer to these by number: 3 takes two insertions, 4 has letters outside ASCII,
        // and 5 encloses its insertion so that an empty one can be seen.
        Write("TEST.MSG",
              "1:\nabc\n\n2:\nZeile eins\nZeile zwei\n\n3:\nvon %1 nach %2\n\n4:\nfür Müller\n\n5:\n<%1>\n");
        // Written directly rather than through Write, which would put a valid format line in
        // front.
        std::ofstream(directory_ / "BAD.MSG") << "kein Nachrichtenformat\n";
        SetMessageFileDirectory(directory_.string());
    }
    // The directory is a setting of the process, so it must not go on pointing at the files of
    // this test.
    void TearDown() override { SetMessageFileDirectory(""); }
    void Write(const std::string& name, const std::string& body) {
        // The temporary stream is closed at the end of the statement, so the file is complete on
        // disk before a lookup opens it.
        std::ofstream(directory_ / name) << kHeader << body;
    }
    std::filesystem::path directory_;
};

TEST_F(LookUp, FillsInsertionsAndReportsTheLength) {
    std::array<char, 64> buffer{};
    // No text here is 99 characters long, so a length that was never written would show.
    size_t length = 99;
    const char* insertions[] = {"Bonn", "Berlin"};
    EXPECT_EQ(LookUpMessage(insertions, 2, buffer.data(), 63, 3, "TEST.MSG", &length), 0);
    EXPECT_STREQ(buffer.data(), "von Bonn nach Berlin");
    // The length leaves out the closing zero: 3 + 4 + 4 + 6 letters and 3 blanks make 20.
    EXPECT_EQ(length, 20u);

    EXPECT_EQ(LookUpMessage(nullptr, 0, buffer.data(), 63, 2, "TEST.MSG", &length), 0);
    EXPECT_STREQ(buffer.data(), "Zeile eins\r\nZeile zwei");

    // An insertion that is null counts as empty text. The lookup below also passes null for the
    // length, which a caller may do when it does not need it.
    const char* nullEntry[] = {nullptr};
    EXPECT_EQ(LookUpMessage(nullEntry, 1, buffer.data(), 63, 5, "TEST.MSG", nullptr), 0);
    EXPECT_STREQ(buffer.data(), "<>");
}

TEST_F(LookUp, TextAndZeroMustFitTheCapacity) {
    // "abc" needs 4 bytes with its zero.
    std::array<char, 8> buffer;
    // The fill character shows which bytes a call has touched.
    buffer.fill('#');
    size_t length = 0;
    EXPECT_EQ(LookUpMessage(nullptr, 0, buffer.data(), 4, 1, "TEST.MSG", &length), 0);
    // The fifth byte lies past the capacity and must keep its mark. The explicit length 5 stops
    // the expected text from ending at its embedded zero.
    EXPECT_EQ(std::string(buffer.data(), 5), std::string("abc\0#", 5));

    // 3 is the edge case: the characters alone would fit, but their zero would not. A text is
    // refused whole rather than cut short, and the length is still reported so that the caller can
    // provide a larger buffer.
    for (size_t capacity : {0, 1, 3}) {
        buffer.fill('#');
        EXPECT_EQ(LookUpMessage(nullptr, 0, buffer.data(), capacity, 1, "TEST.MSG", &length),
                  MSGFILE_TOO_LONG)
            << capacity;
        EXPECT_EQ(length, 3u) << "the length the text would have";
        EXPECT_EQ(std::string(buffer.data(), buffer.size()), std::string(8, '#')) << "nothing written";
    }
    // Insertions count: "von Bonn nach X" is 15 characters.
    const char* insertions[] = {"Bonn", "X"};
    buffer.fill('#');
    // "von Bonn" alone would fill the 8 bytes, yet nothing may be written. The full length
    // therefore has to be known before the first byte is copied.
    EXPECT_EQ(LookUpMessage(insertions, 2, buffer.data(), 8, 3, "TEST.MSG", &length), MSGFILE_TOO_LONG);
    EXPECT_EQ(length, 15u);
    EXPECT_EQ(std::string(buffer.data(), buffer.size()), std::string(8, '#'));
}

TEST_F(LookUp, ReportsMissingNumbersFilesAndBadArguments) {
    std::array<char, 16> buffer{};
    // number defaults to 1, which TEST.MSG contains, so a failure there comes from the argument
    // under test.
    const auto lookUp = [&](uint16_t count, const char* const* insertions, const char* file,
                            uint16_t number = 1) {
        return LookUpMessage(insertions, count, buffer.data(), buffer.size() - 1, number, file, nullptr);
    };
    const char* ten[10] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    // 6 and 0 lie just outside the numbers 1 to 5 of the file.
    EXPECT_EQ(lookUp(0, nullptr, "TEST.MSG", 6), MSGFILE_NOT_FOUND);
    EXPECT_EQ(lookUp(0, nullptr, "TEST.MSG", 0), MSGFILE_NOT_FOUND);
    EXPECT_EQ(lookUp(0, nullptr, "NONE.MSG"), MSGFILE_FILE_NOT_FOUND);
    EXPECT_EQ(lookUp(0, nullptr, "BAD.MSG"), MSGFILE_BAD_FORMAT);
    EXPECT_EQ(lookUp(0, nullptr, "BAD.MSG"), MSGFILE_BAD_FORMAT) << "remembered, not parsed again";
    // A text can name insertions 1 to 9, so a count of 10 is refused although message 1 uses none.
    // A count above 0 without a table is refused as well.
    EXPECT_EQ(lookUp(10, ten, "TEST.MSG"), MSGFILE_BAD_PARAMETER);
    EXPECT_EQ(lookUp(1, nullptr, "TEST.MSG"), MSGFILE_BAD_PARAMETER);
    // The name has to be a plain file name. Empty names, dots and names with a slash or backslash
    // are errors of the caller and are reported as such, not as a missing file.
    for (const char* name : {"", ".", "..", "../TEST.MSG", "sub/TEST.MSG", "\\TEST.MSG"}) {
        EXPECT_EQ(lookUp(0, nullptr, name), MSGFILE_BAD_PARAMETER) << name;
    }
    EXPECT_EQ(lookUp(0, nullptr, nullptr), MSGFILE_BAD_PARAMETER);
    EXPECT_EQ(LookUpMessage(nullptr, 0, nullptr, 10, 1, "TEST.MSG", nullptr), MSGFILE_BAD_PARAMETER);
    // The buffer started out zeroed, so an empty string here means that none of the calls above
    // put text into it.
    EXPECT_EQ(std::string(buffer.data()), "") << "failed lookups write nothing";
}

TEST_F(LookUp, AFileThatAppearsLaterIsFound) {
    std::array<char, 16> buffer{};
    // Unlike a malformed file, a missing one is not remembered: the next lookup has to search the
    // directory again.
    EXPECT_EQ(LookUpMessage(nullptr, 0, buffer.data(), 15, 1, "LATE.MSG", nullptr), MSGFILE_FILE_NOT_FOUND);
    Write("LATE.MSG", "1:\nspät\n");
    EXPECT_EQ(LookUpMessage(nullptr, 0, buffer.data(), 15, 1, "LATE.MSG", nullptr), 0);
}

TEST_F(LookUp, TextsComeInTheActiveCodePageAndInsertionsAsGiven) {
    std::array<char, 32> buffer{};
    // The file holds ü as two bytes of UTF-8, while the buffer gets the single byte of the code
    // page.
    EXPECT_EQ(LookUpMessage(nullptr, 0, buffer.data(), 31, 4, "TEST.MSG", nullptr), 0);
    EXPECT_STREQ(buffer.data(), "f\x81r M\x81ller");  // code page 437
    const char* insertions[] = {"\x81\xE1"};          // bytes of the active code page already
    EXPECT_EQ(LookUpMessage(insertions, 1, buffer.data(), 31, 5, "TEST.MSG", nullptr), 0);
    // The two bytes are not valid UTF-8, so sending insertions through the conversion meant for
    // file texts would spoil them.
    EXPECT_STREQ(buffer.data(), "<\x81\xE1>");

    // TEST.MSG has been loaded by now. The texts have to follow the code page in force at the
    // lookup, not the one in force when the file was first read.
    testenv::UseRequesterConfig(850);
    EXPECT_EQ(LookUpMessage(nullptr, 0, buffer.data(), 31, 4, "TEST.MSG", nullptr), 0);
    EXPECT_STREQ(buffer.data(), "f\x81r M\x81ller");  // the same bytes in 850
    // 437 and 850 share the byte for ü, so the change to 1252 is the step that would expose texts
    // kept from an earlier code page.
    testenv::UseRequesterConfig(1252);
    EXPECT_EQ(LookUpMessage(nullptr, 0, buffer.data(), 31, 4, "TEST.MSG", nullptr), 0);
    EXPECT_STREQ(buffer.data(), "f\xFCr M\xFCller");
    // TearDown resets the directory but not the code page, so 437 is restored here for the tests
    // that follow.
    testenv::UseRequesterConfig(437);
}

TEST_F(LookUp, ThreadsLoadingAtOnceAllGetTheText) {
    std::string body;
    // A large file lengthens the first load, which makes it likely that several threads meet in
    // it.
    for (int number = 1; number <= 2000; ++number) {
        body += std::to_string(number) + ":\nNachricht " + std::to_string(number) + " an %1\n\n";
    }
    Write("MANY.MSG", body);
    std::vector<std::thread> threads;
    // Each thread counts in an element of its own, so the counters need no lock.
    std::array<int, 8> failures{};
    for (size_t t = 0; t < failures.size(); ++t) {
        // t is copied because the loop goes on changing it; failures is taken by reference and
        // outlives the threads, which are joined below.
        threads.emplace_back([t, &failures] {
            const char* insertions[] = {"Thread"};
            // Steps of 7 go 1, 8, 15 and so on up to 1996, which makes 286 lookups spread over the
            // whole table.
            for (int number = 1; number <= 2000; number += 7) {
                char buffer[64] = {};
                const std::string expected = "Nachricht " + std::to_string(number) + " an Thread";
                // The result is tested first, so the text is compared just after a successful
                // lookup. As expected is a std::string, the comparison is by content.
                if (LookUpMessage(insertions, 1, buffer, sizeof buffer - 1, static_cast<uint16_t>(number),
                                  "MANY.MSG", nullptr) != 0 ||
                    expected != buffer) {
                    ++failures[t];
                }
            }
        });
    }
    // The counters may be read once all threads have ended; joining also makes their writes
    // visible here.
    for (std::thread& thread : threads) thread.join();
    for (int failed : failures) EXPECT_EQ(failed, 0);
}

TEST_F(LookUp, ADirectoryChangeTakesTheFilesOfTheNewDirectory) {
    std::array<char, 16> buffer{};
    // This lookup loads the file from the first directory, so its texts are already known when the
    // directory changes.
    EXPECT_EQ(LookUpMessage(nullptr, 0, buffer.data(), 15, 1, "TEST.MSG", nullptr), 0);
    EXPECT_STREQ(buffer.data(), "abc");
    const std::filesystem::path other = directory_ / "other";
    std::filesystem::create_directories(other);
    std::ofstream(other / "TEST.MSG") << kHeader << "1:\nxyz\n";
    // The same file name now means another file, so texts loaded from the old directory must no
    // longer answer for it.
    SetMessageFileDirectory(other.string());
    EXPECT_EQ(LookUpMessage(nullptr, 0, buffer.data(), 15, 1, "TEST.MSG", nullptr), 0);
    EXPECT_STREQ(buffer.data(), "xyz");
}

}  // namespace
