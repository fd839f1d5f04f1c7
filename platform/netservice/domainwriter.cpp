/*
 * Writes a complete invented domain to disk: a product directory, a directory per station with its
 * settings, error log and, where planned, audit log, and last the requester configuration.
 * WriteDomain walks a list of station plans and gives each station a random stream of its own. The
 * log makers feed that stream to a writer, which collects encoded entries in any order, cuts them
 * to the wanted count, sorts them by time and joins them. The finished log sizes then decide the
 * size limits in the station's settings. Every draw moves the stream on, so adding or removing one
 * changes all that the station gets after it. The first failure ends the work with a result code
 * and a text for the user.
 */
#include "platform/netservice/domainwriter.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <system_error>
#include <vector>

#include "platform/base/base.h"
#include "platform/netservice/entries.h"
#include "platform/netservice/logfile.h"
#include "platform/netservice/stationdir.h"

namespace {

using netservice::AuditWord;
using netservice::LogId;
using netservice::ServiceState;
using netservice::StationSettings;
using netservice::StationUser;

// A small generator of our own, so that a seed gives the same domain with every standard library.
class Random {
public:
    // These are the steps of SplitMix64: the state grows by a fixed odd constant and Next returns
    // a mixed copy of it. The products and sums are meant to wrap at 64 bits. Multiplying the seed
    // sets neighbouring seeds far apart.
    explicit Random(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 to n - 1. For n = 0 nothing is drawn, but n = 1 still uses up a value, which matters to
    // whatever is drawn next.
    uint32_t Below(uint32_t n) { return n == 0 ? 0 : static_cast<uint32_t>(Next() % n); }
    // 0 is never true and 100 always is; both still take a draw.
    bool Chance(uint32_t percent) { return Below(100) < percent; }
    template <typename T, size_t N>
    const T& Pick(const T (&items)[N]) {
        return items[Below(N)];
    }

private:
    uint64_t state_;
};

constexpr uint32_t kDay = 86400;
// Length of the period the logs cover, counted back from the end time.
constexpr uint32_t kSpanDays = 42;
constexpr uint32_t kTime1975 = 168091815;   // 1975-04-30 12:10:15
constexpr uint32_t kTime1980 = 321963120;   // 1980-03-15 10:12:00
constexpr uint32_t kTime2003 = 1055929845;  // 2003-06-18 09:50:45

// Texts of the logs are in code page 437 ("\x9A" is U with diaeresis).
const char* const kUsers[] = {"ADMIN",
                              "SMITH",
                              "smith",
                              "MEIER",
                              "Schulz",
                              "KRAUSE",
                              "J\x9A"
                              "RGENS",
                              "GAST"};
const char* const kWorkstations[] = {"ADMINPC",  "WS-VERTRIEB1", "WS-VERTRIEB2", "PC-BUCHH01",
                                     "WORKSTN1", "LAGER-PC",     "NB-AUSSEN7"};
const char* const kShares[] = {"DATEN", "VERTRIEB", "BUCHHALT", "IPC$", "PROGRAMM", "DRUCKER1", "ARCHIV"};
const char* const kFiles[] = {
    "\\DATEN\\ANGEBOT.TXT",       "\\DATEN\\KUNDEN.DBF",     "\\VERTRIEB\\UMSATZ94.WK1",
    "\\BUCHHALT\\JOURNAL.DAT",    "\\PROGRAMM\\TEXT.EXE",    "\\ARCHIV\\1993\\BRIEFE.ZIP",
    "\\DATEN\\PREISE\\LISTE.DOC", "\\VERTRIEB\\BESUCHE.TXT", "\\PIPE\\LANMAN"};
const char* const kServices[] = {"SERVER", "SPOOLER", "NETRUN", "ALERTER", "MESSENGER", "NETLOGON", "UPS"};
const char* const kGroups[] = {"ADMINS", "USERS", "VERTRIEB", "BUCHHALTUNG", "GUESTS"};
const uint16_t kPermissions[] = {0x0001, 0x0003, 0x0013, 0x0041, 0x0007, 0x0011, 0x0080, 0x001F, 0x0002};

// The names an audit log is made of: a department server's few, or the many
// of the central archive server, whose users come from the whole company and
// whose files lie deep in a tree by year, department and case.
struct AuditNames {
    std::vector<std::string> users;
    std::vector<std::string> workstations;
    std::vector<std::string> files;
    uint32_t filesPerSession = 1;  // at most, in one session with a connection
};

// Takes the length from the array type, so a name added to a list above needs no count changed
// here.
template <size_t N>
std::vector<std::string> Names(const char* const (&items)[N]) {
    return std::vector<std::string>(items, items + N);
}

// Built on the first call and kept for the whole run. AuditWriter holds a reference to the names
// and works with pointers into their strings, so they have to outlive it.
const AuditNames& DepartmentNames() {
    static const AuditNames names{Names(kUsers), Names(kWorkstations), Names(kFiles), 1};
    return names;
}

const char* const kStaffSurnames[] = {
    "MUELLER",    "SCHMIDT",  "SCHNEIDER", "FISCHER", "WEBER",    "MEYER", "WAGNER",  "BECKER",
    "SCHULZ",     "HOFFMANN", "KOCH",      "RICHTER", "KLEIN",    "WOLF",  "NEUMANN", "SCHWARZ",
    "ZIMMERMANN", "BRAUN",    "KR\x9AGER", "HOFMANN", "HARTMANN", "LANGE", "WERNER",  "KRAUSE"};
const char* const kArchiveYears[] = {"1989", "1990", "1991", "1992", "1993", "1994"};
const char* const kArchiveDepartments[] = {"VERTRIEB", "BUCHHALT", "PERSONAL", "EINKAUF",
                                           "LAGER",    "LEITUNG",  "KUNDEND",  "TECHNIK"};
const char* const kArchiveFolders[] = {"ANGEBOTE", "RECHNUNG", "VERTRAGE", "BRIEFE",  "PROTOKOL",
                                       "LIEFERSC", "BESTELLG", "AUSWERTG", "PLANUNG", "KALKULAT"};
const char* const kArchiveExtensions[] = {".DOC", ".TXT", ".WK1", ".DBF", ".ZIP", ".PCX", ".DAT"};

// The fixed seed makes the names independent of the domain's seed. The result is 8 + 2 * 24 = 56
// user entries, 7 + 8 * 6 = 55 workstations and 6000 paths. KRAUSE is in both user lists and is
// therefore picked about twice as often as another name.
const AuditNames& ArchiveNames() {
    static const AuditNames names = [] {
        AuditNames made;
        Random random(0x41524348);  // a stream of its own: the other stations' logs stay as they are
        made.users = Names(kUsers);
        for (const char* surname : kStaffSurnames) {
            made.users.push_back(surname);
            made.users.push_back(std::string(1, static_cast<char>('A' + random.Below(26))) + "." + surname);
        }
        made.filesPerSession = 6;
        made.workstations = Names(kWorkstations);
        for (const char* department : kArchiveDepartments) {
            for (int i = 1; i <= 6; ++i)
                made.workstations.push_back("PC-" + std::string(department) + "-0" + std::to_string(i));
        }
        for (int i = 0; i < 6000; ++i) {
            // A letter, seven digits and the zero take 9 bytes. The digits are padded, as in
            // "K0012345", so with the extension every file has a name of the 8.3 form.
            char number[16];
            std::snprintf(number, sizeof number, "%c%07u", 'A' + static_cast<int>(random.Below(26)),
                          static_cast<unsigned>(random.Below(10000000)));
            made.files.push_back(std::string("\\ARCHIV\\") + random.Pick(kArchiveYears) + "\\" +
                                 random.Pick(kArchiveDepartments) + "\\" + random.Pick(kArchiveFolders) +
                                 "\\" + random.Pick(kStaffSurnames) + "\\" + number +
                                 random.Pick(kArchiveExtensions));
        }
        return made;
    }();
    return names;
}

// A finished log entry: `bytes` is its encoded form, and `time` is kept beside it so that sorting
// need not decode anything.
struct Event {
    uint32_t time;
    uint32_t order;
    std::string bytes;
};

// Collects the entries of one audit log. They may be added in any order of time, since Finish
// sorts them; the order of adding decides which ones survive the cut to the wanted count. The
// generator and the names are held by reference and must outlive the writer.
class AuditWriter {
public:
    AuditWriter(Random& random, const AuditNames& names, uint32_t start, uint32_t end)
        : random_(random), names_(names), start_(start), end_(end) {}

    // Encodes the entry at once, so that what is stored no longer depends on the words passed in.
    void Add(uint32_t time, uint16_t type, const std::vector<AuditWord>& words) {
        Event event{time, static_cast<uint32_t>(events_.size()), {}};
        netservice::AppendAuditEntryTo(event.bytes, time, type, words);
        events_.push_back(std::move(event));
    }
    size_t size() const { return events_.size(); }

    // A moment within the span, mostly in office hours.
    uint32_t RandomMoment(uint32_t reserve) {
        // `reserve` keeps room at the end for the entries that follow the first one of an episode.
        // It must not exceed the span, or the unsigned difference wraps. For 42 days and 12 hours
        // this gives 41, so days 0 to 40 are drawn.
        uint32_t days = (end_ - start_ - reserve) / kDay;
        uint32_t day = random_.Below(days == 0 ? 1 : days);
        // Four times in five between 7:00 and 18:00, else at any second of the day. The hours
        // count from `start`, so they are true UTC hours if the span begins at midnight.
        uint32_t second = random_.Chance(80) ? (7 * 3600 + random_.Below(11 * 3600)) : random_.Below(kDay);
        uint32_t time = start_ + day * kDay + second;
        // Takes effect on short spans alone: with 41 days to draw from, the moment lies before the
        // end of day 41, and the limit is half a day later.
        return std::min(time, end_ - reserve);
    }

    static AuditWord Text(const char* text) { return AuditWord::Text(text); }
    static AuditWord Number(uint16_t value) { return AuditWord::Number(value); }

    // One episode of ordinary work.
    void Episode() {
        // User, station and moment are drawn for every kind of episode, even where the entry
        // doesn't use them. Of 20 equally likely rolls six give a session with files and three a
        // network logon; the other kinds have one each.
        const char* user = Pick(names_.users);
        const char* station = Pick(names_.workstations);
        // The longest follow-up is the network logoff, less than 9 hours 10 minutes later. A
        // session with files ends within 13833 seconds, under 4 hours, so both stay inside the 12
        // hours kept free.
        uint32_t t = RandomMoment(12 * 3600);
        switch (random_.Below(20)) {
            case 0:
            case 1:
            case 2:
            case 3:
            case 4:
            case 5: {  // a session with a connection and a file
                // Repeated values in such a list are weights: here 0 comes up three times in five.
                Add(t, 1, {Text(station), Text(user), Number(Pick({0, 0, 0, 1, 2}))});
                const char* share = random_.Pick(kShares);
                uint32_t c = t + 2 + random_.Below(30);
                Add(c, 4, {Text(station), Text(user), Text(share)});
                uint32_t closed = c;
                // With one file per session nothing is drawn. Otherwise there are 1 to
                // filesPerSession files, and the session yields 4 + 2 * files entries: 6 for a
                // department server, up to 16 for the archive.
                uint32_t files = names_.filesPerSession > 1 ? 1 + random_.Below(names_.filesPerSession) : 1;
                for (uint32_t f = 0; f < files; ++f) {
                    // Counted from the connection and not from the file before, so the files of a
                    // session may be open at the same time and close in any order.
                    uint32_t a = c + 5 + random_.Below(600);
                    const char* file = Pick(names_.files);
                    uint16_t type = random_.Chance(50) ? 7 : 18;
                    Add(a, type, {Text(station), Text(user), Text(file), Number(random_.Pick(kPermissions))});
                    uint32_t fileClosed = a + 1 + random_.Below(3 * 3600);
                    Add(fileClosed, 9,
                        {Text(station), Text(user), Number(0), Text(file), Number(0), Number(0),
                         Number(Pick({0, 0, 1, 2}))});
                    // Keeps the latest close, so that neither the connection nor the session ends
                    // before a file does. If one file closes at c + 5000 and the next at c + 700,
                    // `stop` is at least c + 5000.
                    closed = std::max(closed, fileClosed);
                }
                // The pause may be 0. Entries of the same second then keep the order in which they
                // were added, because Finish sorts stably.
                uint32_t stop = closed + random_.Below(1800);
                Add(stop, 5, {Text(station), Text(user), Text(share), Number(0), Number(Pick({0, 0, 1, 2}))});
                Add(stop + random_.Below(600), 2,
                    {Text(station), Text(user), Number(Pick({0, 0, 1, 2, 3, 4}))});
                break;
            }
            case 6:
            case 7:
            case 8:  // a network logon and logoff
                Add(t, 14, {Text(station), Text(user), Number(Pick({0, 0, 1, 2}))});
                Add(t + 600 + random_.Below(9 * 3600), 15, {Text(station), Text(user)});
                break;
            case 9:  // a wrong password, sometimes refused logon after it
                Add(t, 3, {Text(station), Text(user)});
                if (random_.Chance(50))
                    Add(t + 20, 16, {Text(station), Text(user), Number(Pick({0, 1, 4, 9}))});
                break;
            case 10:
                Add(t, 8,
                    {Text(station), Text(user), Text(Pick(names_.files)),
                     Number(random_.Pick(kPermissions))});
                break;
            case 11:
                Add(t, 6,
                    {Text(station), Text(user), Text(random_.Pick(kShares)), Number(Pick({0, 1, 2, 3}))});
                break;
            case 12:
                // This type carries neither workstation nor user, so both names drawn above go
                // unused here.
                Add(t, 0, {Number(Pick({0, 1, 2, 3}))});
                break;
            case 13:
                Add(t, 11,
                    {Text(station), Text("ADMIN"), Text(random_.Pick(kServices)),
                     Number(Pick({0x0001, 0x0003, 0x0004, 0x0006, 0x0008, 0x0002}))});
                break;
            case 14:
                Add(t, 12,
                    {Text("ADMINPC"), Text("ADMIN"), Text(Pick(names_.files)), Number(Pick({0, 1, 2}))});
                break;
            case 15:
                // In 15 of 100 cases the third word is missing altogether, which is not the same
                // as an empty text.
                Add(t, 13,
                    {Text("ADMINPC"), Text("ADMIN"),
                     random_.Chance(85) ? Text(Pick(names_.users)) : AuditWord::NoText(),
                     Number(Pick({0, 1})), Number(Pick({0, 1, 2}))});
                break;
            case 16:
                Add(t, 17, {Text(station), Text(user), Number(0), Number(Pick({0, 1, 2}))});
                break;
            case 17:
                Add(t, 19,
                    {Text("ADMINPC"), Text("ADMIN"), Text(Pick(names_.files)), Number(Pick({0, 1, 2, 9}))});
                break;
            case 18:
                Add(t, 10, {Text(station), Text(user)});
                break;
            default:  // a short session
                Add(t, 1, {Text(station), Text(user), Number(0)});
                Add(t + 60 + random_.Below(3600), 2, {Text(station), Text(user), Number(0)});
                break;
        }
    }

    // Entries that every log shows once, early in the span: every type and
    // pairs that give durations.
    void Samples() {
        // All moments are offsets from one hour into the span and are not in order. These 23
        // entries cover the types 0 to 19. Their pairs give durations that can be checked by hand:
        // the connection to IPC$ lasts 3743 - 20 = 3723 seconds, or 1:02:03, and the logon of
        // MEIER 9000 - 1400 = 7600 seconds, or 2:06:40.
        uint32_t t = start_ + 3600;
        Add(t, 0, {Number(0)});
        Add(t + 10, 1, {Text("ADMINPC"), Text("ADMIN"), Number(0)});
        Add(t + 20, 4, {Text("ADMINPC"), Text("ADMIN"), Text("IPC$")});
        Add(t + 3743, 5, {Text("ADMINPC"), Text("ADMIN"), Text("IPC$"), Number(0), Number(0)});
        Add(t + 3800, 2, {Text("ADMINPC"), Text("ADMIN"), Number(0)});  // ends the logon above
        Add(t + 60, 1, {Text("WS-VERTRIEB1"), Text("smith"), Number(1)});
        Add(t + 4000, 2, {Text("WS-VERTRIEB1"), Text("SMITH"), Number(1)});  // not smith's logoff
        Add(t + 90, 3, {Text("WS-VERTRIEB2"), Text("MEIER")});
        Add(t + 100, 6, {Text("NB-AUSSEN7"), Text("GAST"), Text("ARCHIV"), Number(3)});
        Add(t + 120, 7,
            {Text("PC-BUCHH01"), Text("KRAUSE"), Text("\\BUCHHALT\\JOURNAL.DAT"), Number(0x0003)});
        Add(t + 130, 8,
            {Text("LAGER-PC"), Text("Schulz"), Text("\\ARCHIV\\1993\\BRIEFE.ZIP"), Number(0x0080)});
        // Closes the file of t + 120 after 780 seconds, or 13 minutes. Workstation, user and path
        // must match that entry for the two to form a pair.
        Add(t + 900, 9,
            {Text("PC-BUCHH01"), Text("KRAUSE"), Number(0), Text("\\BUCHHALT\\JOURNAL.DAT"), Number(0),
             Number(0), Number(0)});
        Add(t + 1000, 10, {Text("WORKSTN1"), Text("GAST")});
        Add(t + 1100, 11, {Text("ADMINPC"), Text("ADMIN"), Text("SPOOLER"), Number(0x0006)});
        Add(t + 1200, 12, {Text("ADMINPC"), Text("ADMIN"), Text("\\DATEN"), Number(1)});
        Add(t + 1300, 13, {Text("ADMINPC"), Text("ADMIN"), Text("MEIER"), Number(1), Number(2)});
        Add(t + 1400, 14, {Text("PC-BUCHH01"), Text("MEIER"), Number(0)});
        Add(t + 9000, 15, {Text("PC-BUCHH01"), Text("MEIER")});
        Add(t + 1500, 16, {Text("NB-AUSSEN7"), Text("GAST"), Number(9)});
        Add(t + 1600, 17,
            {Text("WS-VERTRIEB2"),
             Text("J\x9A"
                  "RGENS"),
             Number(0), Number(2)});
        Add(t + 1700, 18,
            {Text("WS-VERTRIEB1"), Text("smith"), Text("\\VERTRIEB\\UMSATZ94.WK1"), Number(0x0001)});
        Add(t + 1760, 9,
            {Text("WS-VERTRIEB1"), Text("smith"), Number(0), Text("\\VERTRIEB\\UMSATZ94.WK1"), Number(0),
             Number(0), Number(1)});
        Add(t + 1800, 19, {Text("ADMINPC"), Text("ADMIN"), Text("\\PROGRAMM"), Number(9)});
    }

    // What a viewer must survive, on a station of its own: clocks that were
    // never set (1970) or set wrong (1975, 1980), entries without user or
    // workstation, texts missing where the type has one, unknown event types.
    void EdgeCases() {
        // The same base as in Samples. The entries at t + 90, t + 1300, t + 1400 and t + 9000 fall
        // on the same seconds as entries there, and come first in the log because MakeAuditLog
        // adds the edge cases first.
        uint32_t t = start_ + 3600;
        Add(0, 0, {Number(0)});
        Add(kTime1975, 3, {Text("WS-VERTRIEB2"), Text("MEIER")});
        Add(kTime1980, 14, {Text("PC-BUCHH01"), Text("KRAUSE"), Number(0)});
        Add(kTime2003, 15, {Text("PC-BUCHH01"), Text("KRAUSE")});
        Add(t + 90, 3, {Text("WS-VERTRIEB2"), AuditWord::NoText()});  // no user
        // Sets a missing text beside an empty one, so that a reader of the log has to handle both.
        Add(t + 95, 3, {AuditWord::NoText(), Text("")});              // no workstation, empty user
        Add(t + 125, 7, {Text("PC-BUCHH01"), Text("KRAUSE"), AuditWord::NoText(), Number(0)});
        Add(t + 1300, 13, {Text("ADMINPC"), Text("ADMIN"), AuditWord::NoText(), Number(1), Number(2)});
        Add(t + 1400, 14, {AuditWord::NoText(), Text("MEIER"), Number(0)});
        Add(t + 9000, 15, {AuditWord::NoText(), Text("MEIER")});
        // Types 20, 25 and 31 lie above the highest type that Samples and Episode write, which is
        // 19.
        Add(t + 1900, 20, {Number(7), Number(0)});
        Add(t + 2000, 25, {Text("ADMINPC"), Text("ADMIN")});
        Add(t + 2100, 31, {Number(static_cast<uint16_t>(random_.Below(65536))), Number(0)});
    }

    std::string Finish(size_t count) {
        // Cut before sorting, so that what goes is the entries added last and not the latest in
        // time. Samples and edge cases were added first and remain if `count` has room for them.
        // The last episode may lose its later entries, such as the logoff of a session.
        if (events_.size() > count) events_.resize(count);
        std::stable_sort(events_.begin(), events_.end(),
                         [](const Event& a, const Event& b) { return a.time < b.time; });
        // The size is summed first so that a large log is joined without moving the string again
        // and again.
        size_t total = 0;
        for (const auto& e : events_) total += e.bytes.size();
        std::string out;
        out.reserve(total);
        for (const auto& e : events_) out += e.bytes;
        return out;
    }

private:
    // The list must not be empty: Below(0) gives 0, and there would be no element 0. The pointer
    // stays valid as long as the name list does.
    const char* Pick(const std::vector<std::string>& names) {
        return names[random_.Below(static_cast<uint32_t>(names.size()))].c_str();
    }
    // Returns a copy, since the braced list ends with the calling expression.
    uint16_t Pick(std::initializer_list<uint16_t> values) {
        return *(values.begin() + random_.Below(static_cast<uint32_t>(values.size())));
    }

    Random& random_;
    const AuditNames& names_;
    uint32_t start_, end_;
    std::vector<Event> events_;
};

// The fixed entries go in before the random ones, because Finish drops from the end. The loop
// stops because every episode adds at least one entry, and a surplus from the last one is cut off.
std::string MakeAuditLog(Random& random, const AuditNames& names, uint32_t start, uint32_t end,
                         uint32_t count, bool edgeCases) {
    AuditWriter writer(random, names, start, end);
    if (edgeCases) writer.EdgeCases();
    writer.Samples();
    while (writer.size() < count) writer.Episode();
    return writer.Finish(count);
}

// Error log entries as the programs of a station write them: each code with
// the program that reports it and insertions of the kind and number that its
// message text asks for (NWS.MSG; the system codes of KRN001.MSG have none).
enum class Fill : uint8_t {
    Server, Service, ReportingService, Kilobytes, Queue, User, Share, Workstation, Seconds, Count,
    Section, Percent, Module, Function, ReturnCode, Drive, Device, SystemCode, File
};

// One kind of error entry. `fills` lists its insertions in the order in which they are written,
// and `programs` the possible senders, one of which is picked.
struct ErrorPlan {
    uint16_t code;
    uint16_t weight;  // how often, relative to the others
    std::vector<const char*> programs;
    std::vector<Fill> fills;
};

// The weights add up to 69, so code 2103 with weight 6 makes up about 9 of 100 random entries. The
// list lives for the whole run, which keeps the references handed out by RandomPlan valid.
const std::vector<ErrorPlan>& ErrorPlans() {
    static const std::vector<ErrorPlan> plans = {
        {2103, 6, {"REQUESTER"}, {Fill::Server}},
        {2104, 2, {"SERVER", "REQUESTER"}, {}},
        {2110, 3, {"SERVER", "SPOOLER"}, {Fill::ReportingService, Fill::Kilobytes}},
        {2114, 4, {"NETRUN", "SERVER"}, {Fill::Service}},
        {2115, 5, {"SPOOLER"}, {Fill::Queue, Fill::User}},
        {2120, 3, {"SERVER"}, {Fill::Share}},
        {2141, 2, {"SERVER"}, {}},
        {2242, 6, {"NETLOGON"}, {Fill::User}},
        {3102, 4, {"SERVER", "SPOOLER", "NETLOGON", "ALERTER"}, {Fill::ReportingService, Fill::File, Fill::SystemCode}},
        {3105, 5, {"SERVER"}, {Fill::Workstation, Fill::Seconds, Fill::User, Fill::Count}},
        {3120, 3, {"SERVER", "REQUESTER", "NETLOGON"}, {Fill::Section}},
        {3170, 4, {"SERVER"}, {Fill::Server, Fill::Percent}},
        {3185, 2, {"UPS", "ALERTER", "MESSENGER", "SPOOLER"},
         {Fill::ReportingService, Fill::Module, Fill::Function, Fill::ReturnCode}},
        {3213, 5, {"SERVER"}, {Fill::Drive, Fill::Kilobytes}},
        {3250, 3, {"SERVER"}, {Fill::Workstation}},
        {3301, 3, {"SPOOLER", "SERVER"}, {Fill::Device, Fill::SystemCode, Fill::Count}},
        {2, 2, {"SERVER", "REQUESTER"}, {}},
        {5, 3, {"SERVER", "NETRUN"}, {}},
        {32, 2, {"SPOOLER", "SERVER"}, {}},
        {112, 2, {"SERVER", "SPOOLER"}, {}},
    };
    return plans;
}

const char* const kServers[] = {"\\\\SERVER1", "\\\\SERVER2", "\\\\SERVER3", "\\\\BIGSERVER"};
const char* const kQueues[] = {"DRUCKER1", "LASER2", "ETIKETT"};
const char* const kSections[] = {"server", "requester", "netlogon", "spooler"};
const char* const kModules[] = {"NETSRV.DLL", "SPOOL.EXE", "NETAPI.DLL", "UPS.EXE"};
const char* const kFunctions[] = {"ReadConfig", "OpenQueue", "SendBlock", "WatchPower"};
const char* const kDrives[] = {"C:", "D:", "E:"};
const char* const kDevices[] = {"LPT1", "LPT2", "COM1", "COM2"};
const char* const kSystemFiles[] = {"C:\\NWSPROG\\NWS.INI", "C:\\NWSPROG\\SPOOL.CFG", "D:\\NWSROOT\\ACCOUNTS.DAT",
                                    "C:\\NWSPROG\\LOGON.SCR"};
const uint16_t kSystemErrors[] = {2, 3, 5, 32, 112};
// Lengths of the raw data. 0 and 3 stay below the 4 bytes from which RandomData shapes the first
// two; 16 and 17 differ by a single byte.
const size_t kDataSizes[] = {0, 3, 5, 16, 17};

// Numbers come out in plausible ranges: 64 to 4096 in steps of 64 for Kilobytes, 30 to 285 in
// steps of 15 for Seconds, 80 to 99 for Percent. ReportingService draws nothing and repeats the
// program that writes the entry.
std::string InsertionText(Random& random, Fill fill, const char* program) {
    switch (fill) {
        case Fill::Server: return random.Pick(kServers);
        case Fill::Service: return random.Pick(kServices);
        case Fill::ReportingService: return program;
        case Fill::Kilobytes: return std::to_string(64 * (1 + random.Below(64)));
        case Fill::Queue: return random.Pick(kQueues);
        case Fill::User: return random.Pick(kUsers);
        case Fill::Share: return random.Pick(kShares);
        case Fill::Workstation: return random.Pick(kWorkstations);
        case Fill::Seconds: return std::to_string(30 + 15 * random.Below(18));
        case Fill::Count: return std::to_string(1 + random.Below(12));
        case Fill::Section: return random.Pick(kSections);
        case Fill::Percent: return std::to_string(80 + random.Below(20));
        case Fill::Module: return random.Pick(kModules);
        case Fill::Function: return random.Pick(kFunctions);
        case Fill::ReturnCode: return std::to_string(random.Below(256));
        case Fill::Drive: return random.Pick(kDrives);
        case Fill::Device: return random.Pick(kDevices);
        case Fill::SystemCode: return std::to_string(random.Pick(kSystemErrors));
        case Fill::File: return random.Pick(kSystemFiles);
    }
    // Not reached for the listed values. Without a default case a compiler can warn when a new
    // Fill is not handled above.
    return {};
}

std::vector<uint8_t> RandomData(Random& random, size_t size) {
    std::vector<uint8_t> data(size);
    for (auto& byte : data) byte = static_cast<uint8_t>(random.Below(256));
    // Bytes 0 and 1 then read as a little-endian word from 0 to 63. Shorter data stays fully
    // random, and empty data draws nothing.
    if (size >= 4) {  // mostly a status word and a small number, as programs log them
        data[0] = static_cast<uint8_t>(random.Below(0x40));
        data[1] = 0;
    }
    return data;
}

// The counterpart of AuditWriter for error logs: entries are encoded as they are added, in any
// order of time, and Finish cuts, sorts and joins them.
class ErrorWriter {
public:
    explicit ErrorWriter(Random& random) : random_(random) {}

    void Add(uint32_t time, uint16_t code, const char* program, const std::vector<std::string>& strings,
             const std::vector<uint8_t>& data) {
        Event event{time, static_cast<uint32_t>(events_.size()), {}};
        netservice::AppendErrorEntryTo(event.bytes, time, code, program, strings, data);
        events_.push_back(std::move(event));
    }
    // One entry of a plan, with its insertions.
    void Add(uint32_t time, const ErrorPlan& plan, size_t dataSize) {
        // The program is chosen before the insertions because ReportingService puts its name into
        // the text, and the two have to agree.
        const char* program = plan.programs[random_.Below(static_cast<uint32_t>(plan.programs.size()))];
        std::vector<std::string> strings;
        for (Fill fill : plan.fills) strings.push_back(InsertionText(random_, fill, program));
        Add(time, plan.code, program, strings, RandomData(random_, dataSize));
    }
    const ErrorPlan& RandomPlan() {
        // Summed once, since the plans don't change while the program runs.
        static const uint32_t total = [] {
            uint32_t sum = 0;
            for (const ErrorPlan& plan : ErrorPlans()) sum += plan.weight;
            return sum;
        }();
        // Walks through the plans and takes each weight off the roll until the rest falls inside
        // one. A roll of 7 passes code 2103 (weight 6), leaves 1, and ends at 2104 (weight 2).
        uint32_t roll = random_.Below(total);
        for (const ErrorPlan& plan : ErrorPlans()) {
            if (roll < plan.weight) return plan;
            roll -= plan.weight;
        }
        // The roll is below the sum of the weights, so the loop has returned by now; the line
        // gives the function a value on every path.
        return ErrorPlans().front();
    }
    size_t size() const { return events_.size(); }

    // What a viewer must survive, on a station of its own: clocks of 1970,
    // 1975 and 1980, a code that no message file knows, a message without the
    // insertions it needs and one with more than nine.
    void EdgeCases(uint32_t t) {
        // Twelve insertions for code 3301, whose plan has three.
        std::vector<std::string> twelve;
        for (int i = 0; i < 12; ++i) twelve.push_back(random_.Pick(kShares));
        Add(0, 2114, "SERVER", {"SERVER"}, {});
        // The same code as the entry before, this time without its insertion, so a viewer shows
        // both forms side by side.
        Add(kTime1975, 2114, "SERVER", {}, {});
        Add(kTime1980, 3170, "SPOOLER", {"\\\\SERVER1", "93"}, RandomData(random_, 3));
        Add(t, 2103, "REQUESTER", {}, {});
        Add(t + 60, 3301, "NETRUN", twelve, RandomData(random_, 16));
        Add(t + 240, 9999, "UPS", {"A", "B", "C"}, RandomData(random_, 3));
        // One insertion where the plan for 3102 has three: the message is filled in part.
        Add(t + 300, 3102, "ALERTER", {"ALERTER"}, {});
    }

    std::string Finish(size_t count) {
        // As in the audit log, the entries added last are dropped and not the latest in time,
        // which spares the edge cases and the fixed data sizes.
        if (events_.size() > count) events_.resize(count);
        std::stable_sort(events_.begin(), events_.end(),
                         [](const Event& a, const Event& b) { return a.time < b.time; });
        std::string out;
        for (const auto& e : events_) out += e.bytes;
        return out;
    }

private:
    Random& random_;
    std::vector<Event> events_;
};

std::string MakeErrorLog(Random& random, uint32_t start, uint32_t end, uint32_t count, bool edgeCases) {
    ErrorWriter writer(random);
    // Two hours into the span. The edge cases with a set clock end at t + 300 and the entries with
    // the fixed data sizes begin at t + 600, so the two groups don't mix.
    const uint32_t t = start + 7200;
    if (edgeCases) writer.EdgeCases(t);
    // Every size of raw data early in the log, then ordinary entries.
    for (size_t i = 0; i < std::size(kDataSizes); ++i)
        writer.Add(t + 600 + 60 * static_cast<uint32_t>(i), writer.RandomPlan(), kDataSizes[i]);
    // 42 for the span WriteDomain passes. A day from 0 to 41 plus less than a day stays before
    // `end`. Unlike audit entries, these are spread evenly over day and night.
    const uint32_t days = (end - start) / kDay;
    while (writer.size() < count) {
        const uint32_t time = start + random.Below(days) * kDay + random.Below(kDay);
        writer.Add(time, writer.RandomPlan(), random.Pick(kDataSizes));
    }
    return writer.Finish(count);
}

// The size in kilobytes plus a quarter, rounded up, so that a station can append entries for a
// while before the oldest have to go. 1000000 bytes give 1250000 / 1024, rounded up to 1221. An
// empty log gets the minimum; the maximum wins even if the log is larger.
uint16_t LogLimitKB(size_t bytes, uint16_t minimum, uint16_t maximum) {
    uint64_t kilobytes = (bytes + bytes / 4 + 1023) / 1024;
    if (kilobytes < minimum) kilobytes = minimum;
    if (kilobytes > maximum) kilobytes = maximum;
    return static_cast<uint16_t>(kilobytes);
}

// What WriteDomain needs to make one station. With `auditEntries` 0 no audit log is generated. The
// two flags stay last, so that most plans can leave them out.
struct StationPlan {
    const char* name;
    const char* comment;
    ServiceState server;
    std::vector<StationUser> users;
    uint32_t auditEntries;
    bool edgeCases = false;
    bool archive = false;  // the central archive server's names
};

// The reason of a failed file operation in words, for the user of mkdomain.
std::string Reason(uint16_t result) {
    switch (result) {
        case 2: return "No such file or directory";
        case 3: return "No such directory";
        case 5: return "Permission denied";
        case 19: return "Read-only file system";
        case 32: return "File is in use";
        case 112: return "No space left on device";
        case 206: return "File name too long";
        default: return "Input/output error (code " + std::to_string(result) + ")";
    }
}

// Creates the directory and any missing parents.
uint16_t MakeDirectory(const std::string& path, std::string& problem) {
    // The error_code forms report failures without throwing. A directory that exists already is no
    // error, so a domain can be written over an earlier one.
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error) {
        problem = path + ": cannot be created: " + error.message();
        return ErrorFromErrno(error.value());
    }
    // Catches a path taken by something that is not a directory, in case the call above did not
    // report it.
    if (!std::filesystem::is_directory(path, error)) {
        problem = path + ": cannot be created: File exists and is not a directory";
        return 5;
    }
    return 0;
}

uint16_t WriteTextFile(const std::string& path, const std::string& text, std::string& problem) {
    if (uint16_t result = ReplaceNativeFile(path, text.data(), text.size(), false)) {
        problem = path + ": cannot be written: " + Reason(result);
        return result;
    }
    return 0;
}

// Relative paths count from this file's own directory, so the domain can be moved as a whole;
// EnsureDemoDomain relies on that when it renames the finished directory. The computer and user
// named here must exist among the plans in WriteDomain, where ADMIN is administrator of ADMINPC.
// Code page 437 is that of the log texts.
const char kRequesterConf[] =
    "; Requester dieser Datenstation (von mkdomain geschrieben).\n"
    "; Relative Pfade gelten ab dem Verzeichnis dieser Datei.\n"
    "[requester]\n"
    "started = yes\n"
    "computername = ADMINPC\n"
    "username = ADMIN\n"
    "domain = .\n"
    "productroot = product\n"
    "codepage = 437\n"
    "\n"
    "; Landeseinstellungen: fehlende Werte kommen aus der Umgebung (LC_TIME).\n"
    "; dateorder = 1, dateseparator = ., timeseparator = :, clock = 24\n"
    "[country]\n"
    "\n"
    "[drives]\n"
    "C = product\n";

}  // namespace

// Writes requester.conf last, since EnsureDemoDomain takes that file as the sign of a complete
// domain. After a failure the directories and files made so far stay; EnsureDemoDomain removes
// them itself.
uint16_t WriteDomain(const std::string& dir, const DomainOptions& options, std::string& problem) {
    int64_t endTime = options.endTime;
    // A negative end time stands for now, cut back to the last midnight UTC, so that runs on the
    // same day cover the same span.
    if (endTime < 0) endTime = static_cast<int64_t>(std::time(nullptr)) / kDay * kDay;
    // At least 44 days after 1970, so that `start` is not below two days and the subtraction can't
    // wrap. The upper bound is the largest time that fits the 32 bits of an entry.
    if (endTime < static_cast<int64_t>(kSpanDays + 2) * kDay || endTime > 0xFFFFFFFFll) {
        problem = "end time out of range";
        return 87;
    }
    uint32_t end = static_cast<uint32_t>(endTime);
    uint32_t start = end - kSpanDays * kDay;

    if (uint16_t result = MakeDirectory(dir, problem)) return result;
    if (uint16_t result = MakeDirectory(dir + "/product", problem)) return result;
    if (uint16_t result = MakeDirectory(dir + "/product/NWSPROG", problem)) return result;

    // The position in this list is part of the station's random seed: a new station belongs at the
    // end, since one put in between would change the logs of all after it. ADMIN does not have the
    // same rights everywhere: a plain user on SERVER2 and without an entry on SERVER3. The
    // comments are UTF-8, unlike the log texts.
    const std::vector<StationPlan> plans = {
        {"ADMINPC",
         "Arbeitsplatz der Netzverwaltung",
         ServiceState::started,
         {{"ADMIN", 2}, {"SMITH", 1}, {"GAST", 0}},
         options.auditEntries},
        {"SERVER1",
         "Abteilungsserver Vertrieb",
         ServiceState::started,
         {{"ADMIN", 2}, {"SMITH", 1}, {"MEIER", 1}, {"GAST", 0}},
         options.auditEntries},
        {"SERVER2",
         "Abteilungsserver Buchhaltung",
         ServiceState::started,
         {{"ADMIN", 1}, {"KRAUSE", 2}, {"Schulz", 1}},
         options.auditEntries},
        {"SERVER3",
         "Druckserver Lager, Geb\u00e4ude 2",
         ServiceState::started,
         {{"SMITH", 2}, {"MEIER", 1}},
         options.auditEntries},
        {"BIGSERVER",
         "Zentraler Dateiserver (Archiv)",
         ServiceState::started,
         {{"ADMIN", 2}, {"GAST", 0}},
         options.bigAuditEntries,
         false,
         true},
        {"SONDERFALL",
         "Testserver mit Sonderf\u00e4llen",
         ServiceState::started,
         {{"ADMIN", 2}},
         options.auditEntries,
         true},
        {"WORKSTN1", "Arbeitsplatz Empfang", ServiceState::absent, {{"ADMIN", 2}}, 0},
    };
    for (size_t i = 0; i < plans.size(); ++i) {
        const StationPlan& plan = plans[i];
        // Each station has its own stream, so that the options of one do not change another.
        Random random(options.seed * 131 + i);
        std::string stationDir = dir + "/" + plan.name;
        if (uint16_t result = MakeDirectory(stationDir, problem)) return result;
        // Without planned entries the generator is not touched for an audit log, and the text
        // stays empty.
        std::string audit =
            plan.auditEntries ? MakeAuditLog(random, plan.archive ? ArchiveNames() : DepartmentNames(), start, end,
                                             plan.auditEntries, plan.edgeCases)
                           : std::string();
        // Draws from the same stream after the audit log, so a different number of audit entries
        // changes this station's error log too.
        std::string errors = MakeErrorLog(random, start, end, options.errorEntries, plan.edgeCases);

        StationSettings settings;
        settings.name = plan.name;
        settings.comment = plan.comment;
        settings.server = plan.server;
        settings.peer = ServiceState::absent;
        settings.users = plan.users;
        // The limits follow from the finished logs, which is why both are made before the settings
        // are written.
        settings.maxAuditLogKB = LogLimitKB(audit.size(), 1024, 65535);
        settings.maxErrorLogKB = LogLimitKB(errors.size(), 64, 32767);
        if (uint16_t result =
                WriteTextFile(stationDir + "/station.conf", netservice::StationConfText(settings), problem)) {
            return result;
        }
        struct stat info;
        // A station without audit entries gets no audit log file. If an earlier run left one, it
        // is replaced with an empty log, so that no old entries stay beside the new settings.
        bool hadAudit = stat(netservice::LogFilePath(stationDir, LogId::audit).c_str(), &info) == 0;
        if (plan.auditEntries || hadAudit) {
            if (uint16_t result = netservice::ReplaceLogFile(stationDir, LogId::audit, audit, false)) {
                problem = stationDir + ": audit log cannot be written: " + Reason(result);
                return result;
            }
        }
        if (uint16_t result = netservice::ReplaceLogFile(stationDir, LogId::error, errors, false)) {
            problem = stationDir + ": error log cannot be written: " + Reason(result);
            return result;
        }
    }
    return WriteTextFile(dir + "/requester.conf", kRequesterConf, problem);
}
