#include "platform/netservice/domainwriter.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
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
    explicit Random(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    uint32_t Below(uint32_t n) { return n == 0 ? 0 : static_cast<uint32_t>(Next() % n); }
    bool Chance(uint32_t percent) { return Below(100) < percent; }
    template <typename T, size_t N>
    const T& Pick(const T (&items)[N]) {
        return items[Below(N)];
    }

private:
    uint64_t state_;
};

constexpr uint32_t kDay = 86400;
constexpr uint32_t kSpanDays = 42;
constexpr uint32_t kTime1975 = 168091815;   // 1975-04-30 12:10:15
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

struct Event {
    uint32_t time;
    uint32_t order;
    std::string bytes;
};

class AuditWriter {
public:
    AuditWriter(Random& random, uint32_t start, uint32_t end) : random_(random), start_(start), end_(end) {}

    void Add(uint32_t time, uint16_t type, const std::vector<AuditWord>& words) {
        Event event{time, static_cast<uint32_t>(events_.size()), {}};
        netservice::AppendAuditEntryTo(event.bytes, time, type, words);
        events_.push_back(std::move(event));
    }
    size_t size() const { return events_.size(); }

    // A moment within the span, mostly in office hours.
    uint32_t RandomMoment(uint32_t reserve) {
        uint32_t days = (end_ - start_ - reserve) / kDay;
        uint32_t day = random_.Below(days == 0 ? 1 : days);
        uint32_t second = random_.Chance(80) ? (7 * 3600 + random_.Below(11 * 3600)) : random_.Below(kDay);
        uint32_t time = start_ + day * kDay + second;
        return std::min(time, end_ - reserve);
    }

    static AuditWord Text(const char* text) { return AuditWord::Text(text); }
    static AuditWord Number(uint16_t value) { return AuditWord::Number(value); }

    // One episode of ordinary work.
    void Episode() {
        const char* user = random_.Pick(kUsers);
        const char* station = random_.Pick(kWorkstations);
        uint32_t t = RandomMoment(12 * 3600);
        switch (random_.Below(20)) {
            case 0:
            case 1:
            case 2:
            case 3:
            case 4:
            case 5: {  // a session with a connection and a file
                Add(t, 1, {Text(station), Text(user), Number(Pick({0, 0, 0, 1, 2}))});
                const char* share = random_.Pick(kShares);
                uint32_t c = t + 2 + random_.Below(30);
                Add(c, 4, {Text(station), Text(user), Text(share)});
                uint32_t a = c + 5 + random_.Below(600);
                const char* file = random_.Pick(kFiles);
                uint16_t type = random_.Chance(50) ? 7 : 18;
                Add(a, type, {Text(station), Text(user), Text(file), Number(random_.Pick(kPermissions))});
                uint32_t closed = a + 1 + random_.Below(3 * 3600);
                Add(closed, 9,
                    {Text(station), Text(user), Number(0), Text(file), Number(0), Number(0),
                     Number(Pick({0, 0, 1, 2}))});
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
                    {Text(station), Text(user), Text(random_.Pick(kFiles)),
                     Number(random_.Pick(kPermissions))});
                break;
            case 11:
                Add(t, 6,
                    {Text(station), Text(user), Text(random_.Pick(kShares)), Number(Pick({0, 1, 2, 3}))});
                break;
            case 12:
                Add(t, 0, {Number(Pick({0, 1, 2, 3}))});
                break;
            case 13:
                Add(t, 11,
                    {Text(station), Text("ADMIN"), Text(random_.Pick(kServices)),
                     Number(Pick({0x0001, 0x0003, 0x0004, 0x0006, 0x0008, 0x0002}))});
                break;
            case 14:
                Add(t, 12,
                    {Text("ADMINPC"), Text("ADMIN"), Text(random_.Pick(kFiles)), Number(Pick({0, 1, 2}))});
                break;
            case 15:
                Add(t, 13,
                    {Text("ADMINPC"), Text("ADMIN"),
                     random_.Chance(85) ? Text(random_.Pick(kUsers)) : AuditWord::NoText(),
                     Number(Pick({0, 1})), Number(Pick({0, 1, 2}))});
                break;
            case 16:
                Add(t, 17, {Text(station), Text(user), Number(0), Number(Pick({0, 1, 2}))});
                break;
            case 17:
                Add(t, 19,
                    {Text("ADMINPC"), Text("ADMIN"), Text(random_.Pick(kFiles)), Number(Pick({0, 1, 2, 9}))});
                break;
            case 18:
                Add(t, 10, {Text(station), Text(user)});
                break;
            default:
                Add(t, Pick({20, 25, 31}), {Number(static_cast<uint16_t>(random_.Below(65536))), Number(0)});
                break;
        }
    }

    // Entries that every log shows once, early in the span: every type,
    // pairs that give durations, odd clocks, entries without names.
    void Samples() {
        uint32_t t = start_ + 3600;
        Add(0, 0, {Number(0)});  // a station clock that was never set
        Add(kTime1975, 3, {Text("WS-VERTRIEB2"), Text("MEIER")});
        Add(kTime2003, 14, {Text("PC-BUCHH01"), Text("KRAUSE"), Number(0)});
        Add(t, 0, {Number(0)});
        Add(t + 10, 1, {Text("ADMINPC"), Text("ADMIN"), Number(0)});
        Add(t + 20, 4, {Text("ADMINPC"), Text("ADMIN"), Text("IPC$")});
        Add(t + 3743, 5, {Text("ADMINPC"), Text("ADMIN"), Text("IPC$"), Number(0), Number(0)});
        Add(t + 3800, 2, {Text("ADMINPC"), Text("ADMIN"), Number(0)});  // ends the logon above
        Add(t + 60, 1, {Text("WS-VERTRIEB1"), Text("smith"), Number(1)});
        Add(t + 4000, 2, {Text("WS-VERTRIEB1"), Text("SMITH"), Number(1)});  // not smith's logoff
        Add(t + 90, 3, {Text("WS-VERTRIEB2"), AuditWord::NoText()});         // no user
        Add(t + 95, 3, {AuditWord::NoText(), Text("")});                     // no workstation, empty user
        Add(t + 100, 6, {Text("NB-AUSSEN7"), Text("GAST"), Text("ARCHIV"), Number(3)});
        Add(t + 120, 7,
            {Text("PC-BUCHH01"), Text("KRAUSE"), Text("\\BUCHHALT\\JOURNAL.DAT"), Number(0x0003)});
        Add(t + 125, 7, {Text("PC-BUCHH01"), Text("KRAUSE"), AuditWord::NoText(), Number(0)});
        Add(t + 130, 8,
            {Text("LAGER-PC"), Text("Schulz"), Text("\\ARCHIV\\1993\\BRIEFE.ZIP"), Number(0x0080)});
        Add(t + 900, 9,
            {Text("PC-BUCHH01"), Text("KRAUSE"), Number(0), Text("\\BUCHHALT\\JOURNAL.DAT"), Number(0),
             Number(0), Number(0)});
        Add(t + 1000, 10, {Text("WORKSTN1"), Text("GAST")});
        Add(t + 1100, 11, {Text("ADMINPC"), Text("ADMIN"), Text("SPOOLER"), Number(0x0006)});
        Add(t + 1200, 12, {Text("ADMINPC"), Text("ADMIN"), Text("\\DATEN"), Number(1)});
        Add(t + 1300, 13, {Text("ADMINPC"), Text("ADMIN"), AuditWord::NoText(), Number(1), Number(2)});
        Add(t + 1400, 14, {AuditWord::NoText(), Text("MEIER"), Number(0)});
        Add(t + 9000, 15, {AuditWord::NoText(), Text("MEIER")});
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
        Add(t + 1900, 20, {Number(7), Number(0)});
        Add(t + 2000, 25, {Text("ADMINPC"), Text("ADMIN")});
    }

    std::string Finish(size_t count) {
        if (events_.size() > count) events_.resize(count);
        std::stable_sort(events_.begin(), events_.end(),
                         [](const Event& a, const Event& b) { return a.time < b.time; });
        size_t total = 0;
        for (const auto& e : events_) total += e.bytes.size();
        std::string out;
        out.reserve(total);
        for (const auto& e : events_) out += e.bytes;
        return out;
    }

private:
    uint16_t Pick(std::initializer_list<uint16_t> values) {
        return *(values.begin() + random_.Below(static_cast<uint32_t>(values.size())));
    }

    Random& random_;
    uint32_t start_, end_;
    std::vector<Event> events_;
};

std::string MakeAuditLog(Random& random, uint32_t start, uint32_t end, uint32_t count) {
    AuditWriter writer(random, start, end);
    writer.Samples();
    while (writer.size() < count) writer.Episode();
    return writer.Finish(count);
}

// Error codes of the network message file and of the system message file
// that stations write, and 9999, which neither file knows.
const uint16_t kNetworkCodes[] = {2103, 2104, 2110, 2114, 2115, 2120, 2141, 2242,
                                  3102, 3105, 3120, 3170, 3185, 3213, 3250, 3301};
const uint16_t kSystemCodes[] = {2, 5, 32, 112};
const char* const kPrograms[] = {"SERVER",  "REQUESTER", "NETRUN", "SPOOLER",
                                 "ALERTER", "MESSENGER", "UPS",    "NETLOGON"};
const char* const kInsertions[] = {"\\\\SERVER1",
                                   "C:\\NWSPROG\\NWS.INI",
                                   "DATEN",
                                   "ADMIN",
                                   "LPT1",
                                   "1024",
                                   "\\PIPE\\LANMAN",
                                   "WS-VERTRIEB1",
                                   "SPOOLER",
                                   "0x0000001F",
                                   "D:",
                                   "\\DATEN\\KUNDEN.DBF",
                                   "3",
                                   "Schulz",
                                   "GRUPPE1"};
const size_t kDataSizes[] = {0, 3, 5, 16, 17};

std::vector<uint8_t> RandomData(Random& random, size_t size) {
    std::vector<uint8_t> data(size);
    for (auto& byte : data) byte = static_cast<uint8_t>(random.Below(256));
    if (size >= 4) {  // mostly a status word and a small number, as programs log them
        data[0] = static_cast<uint8_t>(random.Below(0x40));
        data[1] = 0;
    }
    return data;
}

std::string MakeErrorLog(Random& random, uint32_t start, uint32_t end, uint32_t count) {
    std::vector<Event> events;
    auto add = [&events](uint32_t time, uint16_t code, const char* program,
                         const std::vector<std::string>& strings, const std::vector<uint8_t>& data) {
        Event event{time, static_cast<uint32_t>(events.size()), {}};
        netservice::AppendErrorEntryTo(event.bytes, time, code, program, strings, data);
        events.push_back(std::move(event));
    };
    auto strings = [&random](size_t n) {
        std::vector<std::string> out;
        for (size_t i = 0; i < n; ++i) out.push_back(random.Pick(kInsertions));
        return out;
    };
    uint32_t t = start + 7200;
    // Samples: no strings and twelve, every size of raw data, odd clocks, a code nobody knows.
    add(kTime1975, 2114, "SERVER", {}, {});
    add(kTime2003, 3170, "SPOOLER", strings(1), RandomData(random, 3));
    add(t, 2103, "REQUESTER", strings(1), {});
    add(t + 60, 3301, "NETRUN", strings(12), RandomData(random, 16));
    add(t + 120, 5, "SERVER", strings(2), RandomData(random, 5));
    add(t + 180, 112, "SPOOLER", strings(1), RandomData(random, 17));
    add(t + 240, 9999, "UPS", strings(3), RandomData(random, 3));
    add(t + 300, 3102, "ALERTER", strings(9), {});
    add(t + 360, 32, "MESSENGER", {}, RandomData(random, 16));
    add(t + 420, 2242, "NETLOGON", strings(2), {});
    while (events.size() < count) {
        uint32_t days = (end - start) / kDay;
        uint32_t time = start + random.Below(days) * kDay + random.Below(kDay);
        uint16_t code = random.Chance(20)  ? random.Pick(kSystemCodes)
                        : random.Chance(2) ? uint16_t{9999}
                                           : random.Pick(kNetworkCodes);
        uint32_t roll = random.Below(100);
        size_t n = roll < 30   ? 0
                   : roll < 65 ? 1
                   : roll < 85 ? 2
                   : roll < 95 ? 3 + random.Below(3)
                               : 9 + random.Below(4);
        add(time, code, random.Pick(kPrograms), strings(n), RandomData(random, random.Pick(kDataSizes)));
    }
    if (events.size() > count) events.resize(count);
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.time < b.time; });
    std::string out;
    for (const auto& e : events) out += e.bytes;
    return out;
}

uint16_t LogLimitKB(size_t bytes, uint16_t minimum, uint16_t maximum) {
    uint64_t kilobytes = (bytes + bytes / 4 + 1023) / 1024;
    if (kilobytes < minimum) kilobytes = minimum;
    if (kilobytes > maximum) kilobytes = maximum;
    return static_cast<uint16_t>(kilobytes);
}

struct StationPlan {
    const char* name;
    const char* comment;
    ServiceState server;
    std::vector<StationUser> users;
    uint32_t auditEntries;
};

uint16_t MakeDirectory(const std::string& path, std::string& problem) {
    if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
        problem = path + ": cannot be created";
        return ErrorFromErrno(errno);
    }
    return 0;
}

uint16_t WriteTextFile(const std::string& path, const std::string& text, std::string& problem) {
    if (uint16_t result = ReplaceNativeFile(path, text.data(), text.size(), false)) {
        problem = path + ": cannot be written";
        return result;
    }
    return 0;
}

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

uint16_t WriteDomain(const std::string& dir, const DomainOptions& options, std::string& problem) {
    int64_t endTime = options.endTime;
    if (endTime < 0) endTime = static_cast<int64_t>(std::time(nullptr)) / kDay * kDay;
    if (endTime < static_cast<int64_t>(kSpanDays + 2) * kDay || endTime > 0xFFFFFFFFll) {
        problem = "end time out of range";
        return 87;
    }
    uint32_t end = static_cast<uint32_t>(endTime);
    uint32_t start = end - kSpanDays * kDay;

    if (uint16_t result = MakeDirectory(dir, problem)) return result;
    if (uint16_t result = MakeDirectory(dir + "/product", problem)) return result;
    if (uint16_t result = MakeDirectory(dir + "/product/NWSPROG", problem)) return result;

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
         options.bigAuditEntries},
        {"WORKSTN1", "Arbeitsplatz Empfang", ServiceState::absent, {{"ADMIN", 2}}, 0},
    };
    for (size_t i = 0; i < plans.size(); ++i) {
        const StationPlan& plan = plans[i];
        // Each station has its own stream, so that the options of one do not change another.
        Random random(options.seed * 131 + i);
        std::string stationDir = dir + "/" + plan.name;
        if (uint16_t result = MakeDirectory(stationDir, problem)) return result;
        std::string audit =
            plan.auditEntries ? MakeAuditLog(random, start, end, plan.auditEntries) : std::string();
        std::string errors = MakeErrorLog(random, start, end, options.errorEntries);

        StationSettings settings;
        settings.name = plan.name;
        settings.comment = plan.comment;
        settings.server = plan.server;
        settings.peer = ServiceState::absent;
        settings.users = plan.users;
        settings.maxAuditLogKB = LogLimitKB(audit.size(), 1024, 65535);
        settings.maxErrorLogKB = LogLimitKB(errors.size(), 64, 32767);
        if (uint16_t result =
                WriteTextFile(stationDir + "/station.conf", netservice::StationConfText(settings), problem)) {
            return result;
        }
        struct stat info;
        bool hadAudit = stat(netservice::LogFilePath(stationDir, LogId::audit).c_str(), &info) == 0;
        if (plan.auditEntries || hadAudit) {
            if (uint16_t result = netservice::ReplaceLogFile(stationDir, LogId::audit, audit, false)) {
                problem = stationDir + ": audit log cannot be written";
                return result;
            }
        }
        if (uint16_t result = netservice::ReplaceLogFile(stationDir, LogId::error, errors, false)) {
            problem = stationDir + ": error log cannot be written";
            return result;
        }
    }
    return WriteTextFile(dir + "/requester.conf", kRequesterConf, problem);
}
