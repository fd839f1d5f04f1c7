// Durations: an ending event is paired with the latest earlier start event of
// the same user ID in read order, across blocks, and both descriptions show it.
#include "auditfixture.h"

namespace audittest {
namespace {

const std::string kPrefix = ":  Dauer:  ";
const std::string kUnknown = ":  Unbekannte Dauer.";

Entry Logon(uint32_t time, const std::string& user) { return Entry(1, time).Names("WS01", user).Word(4, 1); }
Entry Logoff(uint32_t time, const std::string& user) { return Entry(2, time).Names("WS01", user).Word(4, 0); }

bool EndsWith(const char* text, const std::string& tail) {
    const std::string s = Text(text);
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

class DurationTest : public DetachedPass {};

TEST_F(DurationTest, LogoffAfterLogonShowsTheDurationOnBoth) {
    ASSERT_EQ(0, Decode({Logon(1000, "SMITH"), Logoff(1000 + 3723, "SMITH")}));
    EXPECT_EQ(Message(4940) + kPrefix + "00001:02:03", Text(Record(0)->description));
    EXPECT_EQ(Message(4942, "SMITH") + kPrefix + "00001:02:03", Text(Record(1)->description));
}

TEST_F(DurationTest, UnknownDurations) {
    ASSERT_EQ(0, Decode({
                     Logoff(500, "SMITH"),                         // no earlier logon
                     Logon(1000, "JONES"), Logoff(900, "JONES"),   // earlier than its logon
                     Logon(2000, "smith"), Logoff(2100, "SMITH"),  // user IDs match case included
                 }));
    EXPECT_TRUE(EndsWith(Record(0)->description, Message(4942, "SMITH") + kUnknown));
    EXPECT_EQ(Message(4940) + kUnknown, Text(Record(1)->description));
    EXPECT_EQ(Message(4942, "JONES") + kUnknown, Text(Record(2)->description));
    EXPECT_EQ(Message(4940), Text(Record(3)->description));
    EXPECT_EQ(Message(4942, "SMITH") + kUnknown, Text(Record(4)->description));
}

TEST_F(DurationTest, ASecondLogoffReplacesTheDurationOfTheLogon) {
    ASSERT_EQ(0, Decode({Logon(1000, "SMITH"), Logoff(1060, "SMITH"), Logoff(1000 + 86400 + 1, "SMITH")}));
    EXPECT_EQ(Message(4940) + kPrefix + "00024:00:01", Text(Record(0)->description));
    EXPECT_EQ(Message(4942, "SMITH") + kPrefix + "00000:01:00", Text(Record(1)->description));
    EXPECT_EQ(Message(4942, "SMITH") + kPrefix + "00024:00:01", Text(Record(2)->description));
    // Shorter again, then unknown: the start text follows each time.
    ASSERT_EQ(0, Decode({Logoff(1005, "SMITH"), Logoff(999, "SMITH")}));
    EXPECT_EQ(Message(4940) + kUnknown, Text(Record(0)->description));
    EXPECT_EQ(Message(4942, "SMITH") + kPrefix + "00000:00:05", Text(Record(3)->description));
}

TEST_F(DurationTest, TheLatestStartOfTheUserIsTaken) {
    ASSERT_EQ(0, Decode({Logon(1000, "SMITH"), Logon(1500, "JONES"), Logon(2000, "SMITH")}));
    ASSERT_EQ(0, Decode({Logoff(2010, "SMITH")}));  // a later block of the same pass
    EXPECT_EQ(Message(4940), Text(Record(0)->description));
    EXPECT_EQ(Message(4940), Text(Record(1)->description));
    EXPECT_EQ(Message(4940) + kPrefix + "00000:00:10", Text(Record(2)->description));
}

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
    EXPECT_EQ("R " + share + "\\A" + kPrefix + "00000:01:40", Text(Record(0)->description));
    EXPECT_EQ(Message(4991, (share + "\\A").c_str()) + kPrefix + "00000:01:40", Text(Record(4)->description));
    EXPECT_EQ(Message(4974, share.c_str()) + kPrefix + "00000:03:10", Text(Record(5)->description));
    EXPECT_EQ(kPrefix + "00000:04:40", Text(Record(6)->description));
    EXPECT_TRUE(EndsWith(Record(2)->description, kPrefix + "00000:04:40"));
    EXPECT_EQ(Message(4940), Text(Record(3)->description));  // a network logoff ends no session logon
}

TEST_F(DurationTest, LongDurationsCountWholeHours) {
    constexpr uint32_t kDay = 86400;
    ASSERT_EQ(0, Decode({Logon(10, "A"), Logoff(10 + 1095 * kDay, "A"), Logon(20, "B"),
                         Logoff(20 + 1096 * kDay, "B"), Logon(30, "C"), Logoff(30 + 0x7FFFFFFFu, "C"),
                         Logon(40, "D"), Logoff(40u + 0x80000000u, "D")}));
    EXPECT_TRUE(EndsWith(Record(1)->description, kPrefix + "26280:00:00"));
    EXPECT_TRUE(EndsWith(Record(3)->description, kPrefix + "26304:00:00"));
    EXPECT_TRUE(EndsWith(Record(5)->description, kPrefix + "596523:14:07"));
    EXPECT_TRUE(EndsWith(Record(7)->description, kUnknown));
    EXPECT_TRUE(EndsWith(Record(6)->description, kUnknown));
}

// A description with a duration, and the unknown-type text, is made once per
// pass for its message and duration and then taken again: entries that differ
// in one byte of what their text shows, or by one second, keep their own texts.
TEST_F(DurationTest, TextsMadeOnceStayWithTheirOwnMessageAndDuration) {
    const std::string share = "\\\\SRV1\\DATEN";
    const auto connection = [&](uint16_t type, uint32_t time, const std::string& object) {
        Entry entry = Entry(type, time).Names("WS01", "JONES").Object(share + object);
        return type == 5 ? entry.Word(8, 0) : entry;
    };
    const Entry networkLogon = Entry(14, 7000).Names("WS01", "SMITH").Word(4, 1);
    const std::string networkLogonText = Text(One(networkLogon).description);

    // One() began a pass of its own: these entries make a new one.
    store_->RemoveAllRecords();
    readState.entryCount = 0;
    readState.firstBlock = true;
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
    ASSERT_EQ(expected.size(), Count());
    for (uint32_t i = 0; i < Count(); ++i)
        EXPECT_EQ(expected[i], Text(Record(i)->description)) << "record " << i;
    // Equal texts made from the same message and duration are one copy.
    EXPECT_EQ(Record(1)->description, Record(5)->description);
    EXPECT_EQ(Record(3)->description, Record(19)->description);
    EXPECT_EQ(Record(15)->description, Record(17)->description);
}

TEST_F(DurationTest, ANewPassForgetsTheStartsOfTheLastOne) {
    ASSERT_EQ(0, Decode({Logon(1000, "SMITH")}));
    store_->RemoveAllRecords();
    readState.entryCount = 0;
    readState.firstBlock = true;
    ASSERT_EQ(0, Decode({Logoff(2000, "SMITH")}));
    EXPECT_EQ(Message(4942, "SMITH") + kUnknown, Text(Record(0)->description));
}

}  // namespace
}  // namespace audittest
