// Durations: an ending event is paired with the latest earlier start event of
// the same user ID in read order, across blocks, and both descriptions show it.
#include "auditfixture.h"

namespace audittest {
namespace {

// Stands between a description and its duration, which is written as hours with at least five
// digits, minutes and seconds. kUnknown takes the place of both.
const std::string kPrefix = ":  Dauer:  ";
const std::string kUnknown = ":  Unbekannte Dauer.";

// Word(4, 1) gives a logon that shows message 4940; with 2 as the value the text is 4941.
Entry Logon(uint32_t time, const std::string& user) { return Entry(1, time).Names("WS01", user).Word(4, 1); }
Entry Logoff(uint32_t time, const std::string& user) { return Entry(2, time).Names("WS01", user).Word(4, 0); }

// The size check comes first because the difference of the sizes is unsigned and would wrap for a
// text shorter than the tail.
bool EndsWith(const char* text, const std::string& tail) {
    const std::string s = Text(text);
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Until a test resets readState, each further Decode continues the same pass as a later block:
// positions keep counting up and earlier starts can still be found.
class DurationTest : public DetachedPass {};

// 3723 seconds are 1 hour, 2 minutes and 3 seconds.
TEST_F(DurationTest, LogoffAfterLogonShowsTheDurationOnBoth) {
    ASSERT_EQ(0, Decode({Logon(1000, "SMITH"), Logoff(1000 + 3723, "SMITH")}));
    EXPECT_EQ(Message(4940) + kPrefix + "00001:02:03", Text(Description(Record(0))));
    EXPECT_EQ(Message(4942, "SMITH") + kPrefix + "00001:02:03", Text(Description(Record(1))));
}

// Three ways to have no duration. The logoff at 900 is still paired with the logon at 1000, so
// both show it as unknown. The logon of smith is no start for SMITH and stays without any duration
// text.
TEST_F(DurationTest, UnknownDurations) {
    ASSERT_EQ(0, Decode({
                     Logoff(500, "SMITH"),                         // no earlier logon
                     Logon(1000, "JONES"), Logoff(900, "JONES"),   // earlier than its logon
                     Logon(2000, "smith"), Logoff(2100, "SMITH"),  // user IDs match case included
                 }));
    EXPECT_TRUE(EndsWith(Description(Record(0)), Message(4942, "SMITH") + kUnknown));
    EXPECT_EQ(Message(4940) + kUnknown, Text(Description(Record(1))));
    EXPECT_EQ(Message(4942, "JONES") + kUnknown, Text(Description(Record(2))));
    EXPECT_EQ(Message(4940), Text(Description(Record(3))));
    EXPECT_EQ(Message(4942, "SMITH") + kUnknown, Text(Description(Record(4))));
}

// A start shows the last ending read, while an ending keeps its own duration. 86401 seconds are
// 24:00:01, which replaces the minute on the logon but not on the first logoff.
TEST_F(DurationTest, ASecondLogoffReplacesTheDurationOfTheLogon) {
    ASSERT_EQ(0, Decode({Logon(1000, "SMITH"), Logoff(1060, "SMITH"), Logoff(1000 + 86400 + 1, "SMITH")}));
    EXPECT_EQ(Message(4940) + kPrefix + "00024:00:01", Text(Description(Record(0))));
    EXPECT_EQ(Message(4942, "SMITH") + kPrefix + "00000:01:00", Text(Description(Record(1))));
    EXPECT_EQ(Message(4942, "SMITH") + kPrefix + "00024:00:01", Text(Description(Record(2))));
    // Shorter again, then unknown: the start text follows each time.
    ASSERT_EQ(0, Decode({Logoff(1005, "SMITH"), Logoff(999, "SMITH")}));
    // The ending at 999 was read last and lies before the logon, so the start becomes unknown,
    // although 1005 had just given it 5 seconds.
    EXPECT_EQ(Message(4940) + kUnknown, Text(Description(Record(0))));
    EXPECT_EQ(Message(4942, "SMITH") + kPrefix + "00000:00:05", Text(Description(Record(3))));
}

// The nearest earlier start of the user wins: 2010 - 2000 is 10 seconds, where the first logon
// would give 1010. The logons passed over keep their plain text.
TEST_F(DurationTest, TheLatestStartOfTheUserIsTaken) {
    ASSERT_EQ(0, Decode({Logon(1000, "SMITH"), Logon(1500, "JONES"), Logon(2000, "SMITH")}));
    ASSERT_EQ(0, Decode({Logoff(2010, "SMITH")}));  // a later block of the same pass
    EXPECT_EQ(Message(4940), Text(Description(Record(0))));
    EXPECT_EQ(Message(4940), Text(Description(Record(1))));
    EXPECT_EQ(Message(4940) + kPrefix + "00000:00:10", Text(Description(Record(2))));
}

// Type 9 ends an 18, type 5 a 4 and type 15 a 14, each with starts of other types in between. The
// durations tell which start was taken: 200 - 100 is 1:40, 300 - 110 is 3:10 and 400 - 120 is
// 4:40. The type 15 record has no text of its own and shows the duration alone.
TEST_F(DurationTest, EachEndingTypeFindsItsStartTypes) {
    const std::string share = "\\\\SRV1\\DATEN";
    ASSERT_EQ(0, Decode({
                     Entry(18, 100).Names("WS01", "SMITH").Object(share + "\\A").Word(6, 1),
                     Entry(4, 110).Names("WS01", "SMITH").Object(share),
                     Entry(14, 120).Names("WS01", "SMITH").Word(4, 1),
                     Entry(1, 130).Names("WS01", "SMITH").Word(4, 1),
                     Entry(9, 200).Names("WS01", "SMITH").Object(share + "\\A").Word(12, 0),
                     Entry(5, 300).Names("WS01", "SMITH").Object(share).Word(8, 0),
                     Entry(15, 400).Names("WS01", "SMITH"),
                 }));
    EXPECT_EQ("R " + share + "\\A" + kPrefix + "00000:01:40", Text(Description(Record(0))));
    EXPECT_EQ(Message(4991, (share + "\\A").c_str()) + kPrefix + "00000:01:40", Text(Description(Record(4))));
    EXPECT_EQ(Message(4974, share.c_str()) + kPrefix + "00000:03:10", Text(Description(Record(5))));
    EXPECT_EQ(kPrefix + "00000:04:40", Text(Description(Record(6))));
    EXPECT_TRUE(EndsWith(Description(Record(2)), kPrefix + "00000:04:40"));
    EXPECT_EQ(Message(4940), Text(Description(Record(3))));  // a network logoff ends no session logon
}

// Hours are not split into days: 1095 days are 26280 hours, and the field grows past five digits
// when it must. The longest known duration is 0x7FFFFFFF seconds, 596523:14:07; one second more
// counts as unknown on both records.
TEST_F(DurationTest, LongDurationsCountWholeHours) {
    constexpr uint32_t kDay = 86400;
    ASSERT_EQ(0, Decode({Logon(10, "A"), Logoff(10 + 1095 * kDay, "A"), Logon(20, "B"),
                         Logoff(20 + 1096 * kDay, "B"), Logon(30, "C"), Logoff(30 + 0x7FFFFFFFu, "C"),
                         Logon(40, "D"), Logoff(40u + 0x80000000u, "D")}));
    EXPECT_TRUE(EndsWith(Description(Record(1)), kPrefix + "26280:00:00"));
    EXPECT_TRUE(EndsWith(Description(Record(3)), kPrefix + "26304:00:00"));
    EXPECT_TRUE(EndsWith(Description(Record(5)), kPrefix + "596523:14:07"));
    EXPECT_TRUE(EndsWith(Description(Record(7)), kUnknown));
    EXPECT_TRUE(EndsWith(Description(Record(6)), kUnknown));
}

// Descriptions with a duration, and the unknown-type text, are made when
// shown from the message and duration a record keeps: entries that differ in
// one byte of what their text shows, or by one second, show their own texts.
TEST_F(DurationTest, TextsMadeWhenShownStayWithTheirOwnMessageAndDuration) {
    const std::string share = "\\\\SRV1\\DATEN";
    // Builds a start (4) or its ending (5). The object is appended without a separator, so the
    // names differ in their last letter.
    const auto connection = [&](uint16_t type, uint32_t time, const std::string& object) {
        Entry entry = Entry(type, time).Names("WS01", "JONES").Object(share + object);
        return type == 5 ? entry.Word(8, 0) : entry;
    };
    const Entry networkLogon = Entry(14, 7000).Names("WS01", "SMITH").Word(4, 1);
    // Taken from a record without an ending, so this is the bare text, to which the expected
    // duration is added below.
    const std::string networkLogonText = Text(Description(One(networkLogon)));

    // One() began a pass of its own: these entries make a new one.
    store_->RemoveAllRecords();
    // Both are reset along with the records, so that the next Decode counts from position 0 and
    // knows no earlier starts.
    readState.entryCount = 0;
    readState.firstBlock = true;
    // The network logon at 7000 has two endings, 7060 and 7061, so it shows 61 seconds while 13
    // and 14 show 60 and 61. The logoff at 3060 belongs to record 4, not to the older logons of
    // the same user.
    ASSERT_EQ(0, Decode({
                     Logon(1000, "SMITH"), Logoff(1060, "SMITH"),                              // 0, 1
                     Logon(2000, "SMITX"), Logoff(2060, "SMITX"),                              // 2, 3
                     Entry(1, 3000).Names("WS01", "SMITH").Word(4, 2), Logoff(3060, "SMITH"),  // 4, 5
                     Logon(4000, "SMITH"), Logoff(4061, "SMITH"),                              // 6, 7
                     connection(4, 5000, "A"), connection(5, 5060, "A"),                       // 8, 9
                     connection(4, 6000, "B"), connection(5, 6060, "B"),                       // 10, 11
                     networkLogon, Entry(15, 7060).Names("WS01", "SMITH"),                     // 12, 13
                     Entry(15, 7061).Names("WS01", "SMITH"),                                   // 14
                     Entry(10, 8000), Entry(21, 8000), Entry(10, 8001),                        // 15-17
                 }));
    ASSERT_EQ(0, Decode({Logon(9000, "SMITX"), Logoff(9060, "SMITX")}));  // 18, 19: a later block

    const std::string minute = kPrefix + "00000:01:00";
    const std::string longer = kPrefix + "00000:01:01";
    const std::vector<std::string> expected = {
        Message(4940) + minute,
        Message(4942, "SMITH") + minute,
        Message(4940) + minute,
        Message(4942, "SMITX") + minute,
        Message(4941) + minute,
        Message(4942, "SMITH") + minute,
        Message(4940) + longer,
        Message(4942, "SMITH") + longer,
        Message(4973, (share + "A").c_str()) + minute,
        Message(4974, (share + "A").c_str()) + minute,
        Message(4973, (share + "B").c_str()) + minute,
        Message(4974, (share + "B").c_str()) + minute,
        networkLogonText + longer,
        minute,
        longer,
        "Unbekannter Ereignistyp 10.",
        "Unbekannter Ereignistyp 21.",
        "Unbekannter Ereignistyp 10.",
        Message(4940) + minute,
        Message(4942, "SMITX") + minute,
    };
    // Must hold before the loop, which indexes `expected` by record position.
    ASSERT_EQ(expected.size(), Count());
    for (uint32_t i = 0; i < Count(); ++i)
        EXPECT_EQ(expected[i], Text(Description(Record(i)))) << "record " << i;
    // Endings of the same message keep one copy of it.
    EXPECT_EQ(Record(1)->descriptionBase.Get(), Record(5)->descriptionBase.Get());
    // These two come from different blocks, so the copy is shared across the blocks of a pass. The
    // pointers are compared, not the texts.
    EXPECT_EQ(Record(3)->descriptionBase.Get(), Record(19)->descriptionBase.Get());
}

// Had the logon survived the reset, the logoff would show 1000 seconds, 00000:16:40.
TEST_F(DurationTest, ANewPassForgetsTheStartsOfTheLastOne) {
    ASSERT_EQ(0, Decode({Logon(1000, "SMITH")}));
    store_->RemoveAllRecords();
    readState.entryCount = 0;
    readState.firstBlock = true;
    ASSERT_EQ(0, Decode({Logoff(2000, "SMITH")}));
    EXPECT_EQ(Message(4942, "SMITH") + kUnknown, Text(Description(Record(0))));
}


// What a record shows is made from what the pass kept: the table gives each
// text as the whole log makes it (starts with several endings show the
// latest in read order, also while the pass is still reading; endings without
// a start, earlier than their start or too long after it show the unknown
// duration; unknown types their number).
TEST_F(DurationTest, DescriptionsMadeWhenShownFollowTheLatestEnding) {
    const std::string path = "\\\\SRV1\\DATEN\\ABTEILUNG\\PROJEKTE\\2026\\BERICHT.TXT";
    // An object name that holds the duration prefix itself. When its start shows a duration, the
    // text is cut at the first prefix, so Y is missing there; the ending keeps the full name.
    const std::string withPrefix = "\\\\SRV1\\X" + kPrefix + "Y";
    const std::string connectionText = Message(4973, withPrefix.c_str());
    // An entry and the text it shows once the whole log is read, which for a start may depend on
    // rows that come later.
    struct Row {
        Entry entry;
        std::string shown;
    };
    // The first row already names 2:00, the result of the logoff at 1120 in the second block.
    const std::vector<Row> first = {
        {Logon(1000, "ADAMS"), Message(4940) + kPrefix + "00000:02:00"},
        {Logoff(1060, "ADAMS"), Message(4942, "ADAMS") + kPrefix + "00000:01:00"},
        {Entry(7, 1000).Names("WS01", "ADAMS").Object(path).Word(6, 3), "RW " + path + kPrefix + "00000:00:30"},
        {Entry(9, 1030).Names("WS01", "ADAMS").Object(path).Word(12, 0),
         Message(4991, path.c_str()) + kPrefix + "00000:00:30"},
        {Logoff(900, "BAKER"), Message(4942, "BAKER") + kUnknown},
        {Entry(10, 1100), "Unbekannter Ereignistyp 10."},
    };
    // FOX runs from 1 to 0x80000001, one second more than the longest known duration, so both ends
    // are unknown. EVANS has no start and shows the unknown text alone. GRANT has no ending and
    // gets no duration text.
    const std::vector<Row> second = {
        {Logoff(1120, "ADAMS"), Message(4942, "ADAMS") + kPrefix + "00000:02:00"},
        {Logon(5000, "CLARK"), Message(4940) + kUnknown},
        {Logoff(4000, "CLARK"), Message(4942, "CLARK") + kUnknown},
        {Entry(20, 1200), "Unbekannter Ereignistyp 20."},
        {Entry(65535, 1200), "Unbekannter Ereignistyp 65535."},
        {Entry(4, 2000).Names("WS01", "DAVIS").Object(withPrefix),
         connectionText.substr(0, connectionText.find(kPrefix)) + kPrefix + "00000:00:05"},
        {Entry(5, 2005).Names("WS01", "DAVIS").Object(withPrefix).Word(8, 0),
         Message(4974, withPrefix.c_str()) + kPrefix + "00000:00:05"},
        {Entry(15, 3000).Names("WS01", "EVANS"), kUnknown},
        {Logon(1, "FOX"), Message(4940) + kUnknown},
        {Logoff(0x80000001u, "FOX"), Message(4942, "FOX") + kUnknown},
        {Entry(18, 6000).Names("WS01", "GRANT").Object(path).Word(6, 1), "R " + path},
    };
    const auto entries = [](const std::vector<Row>& rows) {
        std::vector<Entry> result;
        for (const Row& row : rows) result.push_back(row.entry);
        return result;
    };
    ASSERT_EQ(0, Decode(entries(first)));
    // The logon shows the one ending read so far.
    EXPECT_EQ(Message(4940) + kPrefix + "00000:01:00", Text(Description(Record(0))));
    ASSERT_EQ(0, Decode(entries(second)));

    // Rows in read order match record positions, since nothing has sorted the store.
    std::vector<Row> rows = first;
    rows.insert(rows.end(), second.begin(), second.end());
    ASSERT_EQ(rows.size(), Count());
    for (uint32_t i = 0; i < Count(); ++i) EXPECT_EQ(rows[i].shown, Text(Description(Record(i)))) << "record " << i;
}

}  // namespace
}  // namespace audittest
