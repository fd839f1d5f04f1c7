// Event names and descriptions of every audit type, with message texts from
// the real NWS.MSG, permission letters and the unknown-type text.
#include <cstring>

#include "audit/texts.h"
#include "auditfixture.h"

namespace audittest {
namespace {

// Types below 20 have a string each, and 420 serves the rest: type 7 reads 407, type 25 reads 420.
// The text is then changed in place and may end before size(), so returning it through c_str()
// drops what is left behind the zero.
std::string EventName(uint16_t type) {
    std::string name = LoadString(static_cast<uint16_t>(type < 20 ? 400 + type : 420));
    JoinMessageLines(name.data());
    SqueezeBlanks(name.data());
    return name.c_str();
}

// Ends the description of logoff, connection stopped, close and network logoff entries, which
// these tests check without a matching start event before them. The message or name in front is
// joined to it directly.
const char* const kUnknownDuration = ":  Unbekannte Dauer.";
const std::string kObject = "\\\\SRV1\\DATEN";

struct DescribeCase {
    const char* what;
    Entry entry;
    std::string description;  // expected; empty = null
};

class DescribeTest : public DetachedPass {};

// Where the code word lies depends on the type: at 4 for logons, 6 for refused connections, 8 for
// stopped ones, 12 for a close. The message numbers do not run in step with the codes: type 16
// gives 4947 for code 4 but 5006 for code 9.
TEST_F(DescribeTest, EveryTypeGetsItsEventNameAndDescription) {
    const std::string file = kObject + "\\BERICHT.TXT";
    // For type 14 a missing station and an empty one differ: without a station the user ID goes
    // into the message (4939 with SMITH), while a station text that is present but empty is
    // inserted as it is (4940 with nothing). Type 11 gets a single message even when several bits
    // are set: 0x0003 gives 4949, 0x0006 gives 4953.
    const std::vector<DescribeCase> cases = {
        {"server status", Entry(0, 1000).Word(0, 2), Message(4936)},
        {"logon code 1", Entry(1, 1000).Names("WS01", "SMITH").Word(4, 1), Message(4940)},
        {"logoff code 3", Entry(2, 1000).Names("WS01", "SMITH").Word(4, 3),
         Message(4946, "SMITH") + kUnknownDuration},
        {"password error", Entry(3, 1000).Names("WS01", "SMITH"), Message(4978, "SMITH")},
        {"connection", Entry(4, 1000).Names("WS01", "SMITH").Object(kObject), Message(4973, kObject.c_str())},
        {"connection without object", Entry(4, 1000).Names("WS01", "SMITH"), Message(4973)},
        {"connection stopped code 2", Entry(5, 1000).Names("WS01", "SMITH").Object(kObject).Word(8, 2),
         Message(4976, kObject.c_str()) + kUnknownDuration},
        {"connection refused code 3", Entry(6, 1000).Names("WS01", "SMITH").Object(kObject).Word(6, 3),
         Message(4984, kObject.c_str())},
        {"access", Entry(7, 1000).Names("WS01", "SMITH").Object(file).Word(6, 0x0003), "RW " + file},
        {"access failed", Entry(8, 1000).Names("WS01", "SMITH").Object(file).Word(6, 0x0011), "RD " + file},
        {"close code 1", Entry(9, 1000).Names("WS01", "SMITH").Object(file).Word(12, 1),
         Message(4992, file.c_str()) + kUnknownDuration},
        {"type 10", Entry(10, 1000).Names("WS01", "SMITH"), "Unbekannter Ereignistyp 10."},
        {"service bits 0x0006", Entry(11, 1000).Names("WS01", "SMITH").Object("SERVER").Word(6, 0x0006),
         Message(4953, "SERVER")},
        {"service bits 0x0003", Entry(11, 1000).Names("WS01", "SMITH").Object("SERVER").Word(6, 0x0003),
         Message(4949, "SERVER")},
        {"service bits 0x0008", Entry(11, 1000).Names("WS01", "SMITH").Object("SERVER").Word(6, 0x0008),
         Message(4951, "SERVER")},
        {"access control code 2", Entry(12, 1000).Names("WS01", "SMITH").Object(kObject).Word(6, 2),
         Message(4981, kObject.c_str())},
        {"group changed", Entry(13, 1000).Names("WS01", "SMITH").Object("VERTRIEB").Word(6, 1).Word(8, 2),
         Message(4963, "VERTRIEB")},
        {"user entries without object", Entry(13, 1000).Names("WS01", "SMITH").Word(6, 7).Word(8, 9),
         Message(4964)},
        {"network logon with station", Entry(14, 1000).Names("WS01", "SMITH").Word(4, 2),
         Message(4941, "WS01")},
        {"network logon without station", Entry(14, 1000).Names("", "SMITH").Word(4, 0),
         Message(4939, "SMITH")},
        {"network logon with empty station", Entry(14, 1000).Text(0, "").Text(2, "SMITH").Word(4, 1),
         Message(4940, "")},
        {"network logoff", Entry(15, 1000).Names("WS01", "SMITH"), kUnknownDuration},
        {"logon refused code 9", Entry(16, 1000).Names("WS01", "SMITH").Word(4, 9), Message(5006, "WS01")},
        {"logon refused code 4", Entry(16, 1000).Names("", "SMITH").Word(4, 4), Message(4947, "SMITH")},
        {"limit exceeded", Entry(17, 1000).Names("", "SMITH").Word(6, 2), Message(4968, "SMITH")},
        {"limit exceeded without names", Entry(17, 1000).Word(6, 0), Message(4966)},
        {"access 18", Entry(18, 1000).Names("WS01", "SMITH").Object(file).Word(6, 0x8041), "RP " + file},
        {"access control failed code 9", Entry(19, 1000).Names("WS01", "SMITH").Object(kObject).Word(6, 9),
         Message(3608, kObject.c_str())},
        {"type 20", Entry(20, 1000), "Unbekannter Ereignistyp 20."},
        {"type 25", Entry(25, 1000).Names("WS01", "SMITH"), "Unbekannter Ereignistyp 25."},
    };
    for (const DescribeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // One leaves this single record in the store, so no case sees the entry of the case
        // before. The reference has to be used before the next call replaces the record.
        const AuditRecord& record = One(c.entry);
        EXPECT_EQ(EventName(record.eventType), Text(AuditEventText(record.eventType)));
        EXPECT_EQ(c.description, Text(Description(record)));
        if (c.description.empty()) {
            EXPECT_EQ(nullptr, Description(record));
        }
    }
}

TEST_F(DescribeTest, MessageTextsAreTheFilesWithTheirInsertion) {
    // The helper above reads the same file: make sure it gives real texts.
    EXPECT_NE(std::string::npos, Message(4942, "SMITH").find("SMITH"));
    // If the file gave no texts, both sides of the other comparisons could be empty and still
    // agree. The length check rules that out.
    EXPECT_GT(Message(4964).size(), 10u);
    EXPECT_EQ("Unbekanntes Ereignis", Text(AuditEventText(One(Entry(25, 1)).eventType)));
    EXPECT_STREQ(AuditEventText(7), AuditEventText(18));
}

TEST_F(DescribeTest, CodesOutsideTheListShowTheNamedObjectOnly) {
    // Each entry follows one with a listed code: its message is never taken over.
    ASSERT_EQ(0, Decode({
                     Entry(12, 100).Names("WS01", "SMITH").Object(kObject).Word(6, 0),
                     Entry(12, 101).Names("WS01", "SMITH").Object(kObject).Word(6, 5),
                     Entry(1, 102).Names("WS01", "SMITH").Word(4, 0),
                     Entry(1, 103).Names("WS01", "JONES").Word(4, 3),
                     Entry(2, 104).Names("WS01", "SMITH").Word(4, 1),
                     Entry(2, 105).Names("WS01", "BROWN").Word(4, 9),
                     Entry(11, 106).Names("WS01", "SMITH").Object("SERVER").Word(6, 0x0030),
                     Entry(16, 107).Names("WS01", "SMITH").Word(4, 2),
                 }));
    // Code 0 gives 4982 here and code 2 gave 4981 above, so the messages of this type cannot be
    // found by adding the code to a base number.
    EXPECT_EQ(Message(4982, kObject.c_str()), Text(Description(Record(0))));
    EXPECT_EQ(kObject, Text(Description(Record(1))));
    // A logon with an unlisted code has no object to fall back on, so the description stays null
    // although the user is known. The logoff of BROWN below does show its user.
    EXPECT_EQ(nullptr, Description(Record(3)));
    EXPECT_EQ(std::string("BROWN") + kUnknownDuration, Text(Description(Record(5))));
    EXPECT_EQ("SERVER", Text(Description(Record(6))));
    EXPECT_EQ("WS01", Text(Description(Record(7))));
    EXPECT_EQ(Text(AuditEventText(Record(1)->eventType)), EventName(12));
}

TEST_F(DescribeTest, EqualDescriptionsAreKeptOnce) {
    ASSERT_EQ(0, Decode({
                     Entry(4, 10).Names("WS01", "SMITH").Object(kObject),
                     Entry(4, 20).Names("WS02", "JONES").Object(kObject),
                     Entry(4, 30).Names("WS02", "JONES").Object(kObject + "X"),
                     Entry(3, 40).Names("WS01", "SMITH"),
                     Entry(3, 50).Names("WS01", "SMITH"),
                 }));
    // This compares the pointers, not the texts. Users and stations differ, but message 4973 takes
    // only the object, so both records share one stored text, and changing it in place would
    // change both.
    EXPECT_EQ(Description(Record(0)), Description(Record(1)));
    EXPECT_EQ(Message(4973, (kObject + "X").c_str()), Text(Description(Record(2))));
    EXPECT_EQ(Description(Record(3)), Description(Record(4)));
    EXPECT_EQ(Message(4978, "SMITH"), Text(Description(Record(4))));
}

TEST_F(DescribeTest, AMessageTooLongForItsBufferIsEmpty) {
    // The lookup gets 255 characters: a message with a longer object cannot be delivered.
    const std::string longObject = "\\\\SRV1\\" + std::string(1500, 'A');
    // A message that does not fit is handled unlike an unlisted code: the object does not take its
    // place. Type 12 stays null, and type 5 below keeps just the duration.
    EXPECT_EQ(nullptr, Description(One(Entry(12, 10).Names("WS01", "SMITH").Object(longObject).Word(6, 0))));
    EXPECT_EQ(":  Unbekannte Dauer.",
              Text(Description(One(Entry(5, 10).Names("WS01", "SMITH").Object(longObject).Word(8, 0)))));
    // The object itself, where no message is looked up, is kept up to the description's room.
    const std::string access =
        Text(Description(One(Entry(7, 10).Names("WS01", "SMITH").Object(longObject).Word(6, 1))));
    // The letter and the blank take 2 characters and leave 1017 for the object: the 7 of the
    // server part and 1010 of the 1500 letters behind it.
    EXPECT_EQ(1019u, access.size());
    EXPECT_EQ("R " + longObject.substr(0, 1017), access);
}

TEST_F(DescribeTest, PermissionLetters) {
    // Bits 0 to 6 give R, W, C, X, D, A and P in that order, bits 7 to 14 a blank each, and bit 15
    // nothing. So 0x8041, which is bits 0, 6 and 15, gives RP with no blank behind it.
    const std::vector<std::pair<uint16_t, std::string>> cases = {
        {0x0003, "RW"},
        {0x0011, "RD"},
        {0x8041, "RP"},
        {0x0080, " "},
        {0x0000, ""},
        {0x007F, "RWCXDAP"},
        {0xFFFF, std::string("RWCXDAP") + std::string(8, ' ')},
    };
    for (const auto& [bits, letters] : cases) {
        char buffer[32];
        // The filling shows whether the closing zero is written: for 0x0000 the text is empty only
        // if the first x was overwritten.
        std::memset(buffer, 'x', sizeof buffer);
        PermissionLetters(bits, buffer, sizeof buffer);
        EXPECT_EQ(letters, std::string(buffer)) << std::hex << bits;
    }
    char small[3];
    PermissionLetters(0x007F, small, sizeof small);
    EXPECT_STREQ("RW", small);
}

TEST_F(DescribeTest, AccessTextsWithoutObject) {
    EXPECT_EQ(nullptr, Description(One(Entry(7, 1).Names("WS01", "SMITH").Word(6, 0))));
    // The first blank comes from bit 7, the second separates the letters from the object and stays
    // even when the object is missing. With neither letters nor object, as in the line above,
    // there is no description at all.
    EXPECT_EQ("  ", Text(Description(One(Entry(7, 1).Names("WS01", "SMITH").Word(6, 0x0080)))));
    EXPECT_EQ("RW ", Text(Description(One(Entry(8, 1).Names("WS01", "SMITH").Text(4, "").Word(6, 3)))));
}

TEST_F(DescribeTest, MissingUserAndWorkstationShowStars) {
    EXPECT_STREQ("***", One(Entry(0, 1).Word(0, 0)).userId);
    EXPECT_STREQ("***", One(Entry(0, 1)).workstation);
    // The entry does carry both names, but for an unknown type they are not taken over.
    const AuditRecord& unknown = One(Entry(25, 1).Names("WS01", "SMITH"));
    EXPECT_STREQ("***", unknown.userId);
    EXPECT_STREQ("***", unknown.workstation);
    const AuditRecord& noUser = One(Entry(3, 1).Names("WS01", ""));
    EXPECT_STREQ("***", noUser.userId);
    EXPECT_STREQ("WS01", noUser.workstation);
    const AuditRecord& emptyUser = One(Entry(3, 1).Text(0, "").Text(2, ""));
    EXPECT_STREQ("***", emptyUser.userId);
    EXPECT_STREQ("***", emptyUser.workstation);
    // Equal names are kept once.
    EXPECT_EQ(emptyUser.userId, emptyUser.workstation);
    // The record of the last One call is still at index 0 and Decode appends, so the two new
    // records are 1 and 2.
    ASSERT_EQ(0, Decode({Entry(3, 1).Names("WS01", "SMITH"), Entry(4, 2).Names("WS01", "SMITH")}));
    EXPECT_EQ(Record(1)->userId, Record(2)->userId);
    EXPECT_EQ(Record(1)->workstation, Record(2)->workstation);
}

TEST_F(DescribeTest, LongNamesAreCutToTheirFields) {
    const AuditRecord& record =
        One(Entry(3, 1).Names("STATION-MIT-LANGEM-NAMEN", "BENUTZER-MIT-LANGEM-NAMEN"));
    // The user ID keeps 20 characters and the station 16. IDs that differ only after that come out
    // as the same user.
    EXPECT_STREQ("BENUTZER-MIT-LANGEM-", record.userId);
    EXPECT_STREQ("STATION-MIT-LANG", record.workstation);
    // The message takes the user ID as the record holds it.
    EXPECT_EQ(Message(4978, "BENUTZER-MIT-LANGEM-"), Text(Description(record)));
}

TEST_F(DescribeTest, DatesAndTimesInUniversalTime) {
    struct DateCase {
        uint32_t time;
        int day, month, year, hours, minutes, seconds;
    };
    // The two values with the top bit set read as 1.1.80 at midnight, though 2147483647, just
    // below them, is still a proper date in 2038. Years keep two digits: 2000 is 0 and 2003 is 3.
    const std::vector<DateCase> cases = {
        {0, 1, 1, 70, 0, 0, 0},
        {2147483648u, 1, 1, 80, 0, 0, 0},
        {4294967295u, 1, 1, 80, 0, 0, 0},
        {2147483647, 19, 1, 38, 3, 14, 7},
        {951782400, 29, 2, 0, 0, 0, 0},
        {1046779509, 4, 3, 3, 12, 5, 9},  // 2003
        {819828309, 24, 12, 95, 18, 5, 9},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.time);
        const AuditRecord& record = One(Entry(0, c.time));
        // The record keeps the number as it was read, and only the split for display changes it.
        // Sorting by time therefore still sees the full value.
        EXPECT_EQ(c.time, record.timeStamp);
        // What the date and time columns show of the record.
        RecordDate date;
        RecordTime time;
        SplitRecordTime(record.timeStamp, date, time);
        EXPECT_EQ(c.day, date.day);
        EXPECT_EQ(c.month, date.month);
        EXPECT_EQ(c.year, date.year);
        EXPECT_EQ(c.hours, time.hours);
        EXPECT_EQ(c.minutes, time.minutes);
        EXPECT_EQ(c.seconds, time.seconds);
    }
}

}  // namespace
}  // namespace audittest
