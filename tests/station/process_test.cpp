// The station service as its own process: killed in the middle of a read,
// and under load — sixteen viewers reading the audit log while corvid-log
// appends a thousand entries a second.
#include <signal.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include "platform/netservice/entries.h"
#include "platform/netservice/logfile.h"
#include "services/netapi.h"
#include "tests/station/process.h"
#include "tests/station/stationfixture.h"

namespace {

using namespace station_testing;
using netservice::LogFilePath;
using netservice::LogId;

class ServiceProcessTest : public StationTest {
protected:
    // BIGSERVER in [stations] at `port` (service B's certificate names it).
    void PointBigServerAt(int port) {
        portB_ = port;
        WriteStationsConfig();
    }
    std::string Tls() const { return dir_ / "tls"; }
    // Far more blocks than a pass asks for ahead: a service stopped or killed
    // after the first block holds back blocks the pass has not been given yet.
    static constexpr uint32_t kBlocks = 96;
    // BIGSERVER's audit log replaced by one of at least `bytes` bytes, within a
    // maximum size that drops nothing; returns the log.
    std::string WriteBigAuditLog(size_t bytes) {
        std::string log;
        for (uint32_t i = 0; log.size() < bytes; ++i) {
            using netservice::AuditWord;
            netservice::AppendAuditEntryTo(log, 1700000000 + i, 7,
                                           {AuditWord::Text("WKS" + std::to_string(i % 50)), AuditWord::Text("MEIER"),
                                            AuditWord::Text("\\\\SRV\\DATEN\\DATEI" + std::to_string(i)),
                                            AuditWord::Number(1)});
        }
        EXPECT_EQ(netservice::ReplaceLogFile(Station("BIGSERVER"), LogId::audit, log, false), 0);
        std::string conf = ReadText(Station("BIGSERVER") + "/station.conf");
        conf.replace(conf.find("maxauditlog = 1024"), 18, "maxauditlog = 65535");
        WriteText(Station("BIGSERVER") + "/station.conf", conf);
        return log;
    }
};

TEST_F(ServiceProcessTest, KilledDuringAReadGivesACodeAndTheNextPassWorksOnceItIsBack) {
    serviceB_.reset();
    ChildProcess service;
    int port = StartServiceProcess(service, {Station("BIGSERVER")}, Tls(), "serviceb", 0);
    ASSERT_NE(port, 0);
    PointBigServerAt(port);
    const std::string file = WriteBigAuditLog(size_t{kBlocks} * kRequest);
    ASSERT_FALSE(HasFailure());
    std::vector<uint8_t> buffer(kRequest);
    uint32_t got = 0, available = 0;
    LogReadHandle handle = kLogReadStart;
    ASSERT_EQ(NetAuditRead("\\\\BIGSERVER", handle, 0, 0, buffer.data(), kRequest, got, available), 0);
    ASSERT_GT(available, 0u);

    service.Kill(SIGKILL);
    // A block fetched ahead before the kill may still come; the read after it finds the connection gone.
    NetResult result = 0;
    for (uint32_t guard = 0; guard < kBlocks && result == 0; ++guard)
        result = NetAuditRead("\\\\BIGSERVER", handle, 0, 0, buffer.data(), kRequest, got, available);
    EXPECT_EQ(result, ResultCode::NetworkNameGone);
    // A new pass while it is down: nothing answers at its address.
    LogReadHandle fresh = kLogReadStart;
    EXPECT_EQ(NetAuditRead("\\\\BIGSERVER", fresh, 0, 0, buffer.data(), kRequest, got, available),
              ResultCode::BadNetworkPath);

    ChildProcess again;
    ASSERT_EQ(StartServiceProcess(again, {Station("BIGSERVER")}, Tls(), "serviceb", port), port);
    const Pass pass = ReadAll("\\\\BIGSERVER");
    EXPECT_EQ(pass.last, 0);
    EXPECT_TRUE(pass.data == file) << pass.data.size() << " bytes read of " << file.size();
}

TEST_F(ServiceProcessTest, AServiceThatStopsAnsweringInAPassGivesTheTimeoutCode) {
    serviceB_.reset();
    ChildProcess service;
    int port = StartServiceProcess(service, {Station("BIGSERVER")}, Tls(), "serviceb", 0);
    ASSERT_NE(port, 0);
    portB_ = port;
    WriteStationsConfig("admin", {}, 1);  // a deadline of a second for each block
    const std::string file = WriteBigAuditLog(size_t{kBlocks} * kRequest);
    ASSERT_FALSE(HasFailure());
    std::vector<uint8_t> buffer(kRequest);
    uint32_t got = 0, available = 0;
    LogReadHandle handle = kLogReadStart;
    ASSERT_EQ(NetAuditRead("\\\\BIGSERVER", handle, 0, 0, buffer.data(), kRequest, got, available), 0);
    ASSERT_GT(available, 0u);

    // Blocks that came before the service stopped may still be taken; the first
    // that does not come gives 121, not a wait without end.
    ASSERT_EQ(kill(service.pid(), SIGSTOP), 0);
    NetResult result = 0;
    for (uint32_t guard = 0; guard < kBlocks && result == 0; ++guard)
        result = NetAuditRead("\\\\BIGSERVER", handle, 0, 0, buffer.data(), kRequest, got, available);
    EXPECT_EQ(result, ResultCode::StationTimeout);

    // Going on, the next pass reads the whole log.
    ASSERT_EQ(kill(service.pid(), SIGCONT), 0);
    const Pass pass = ReadAll("\\\\BIGSERVER");
    EXPECT_EQ(pass.last, 0);
    EXPECT_TRUE(pass.data == file) << pass.data.size() << " bytes read of " << file.size();
}

// Entries that corvid-log appends carry "N<sequence>" as their object text.
long SequenceOf(const uint8_t* entry, uint16_t length) {
    std::string bytes(reinterpret_cast<const char*>(entry), length);
    size_t at = bytes.find("SEQ");
    return at == std::string::npos ? -1 : std::atol(bytes.c_str() + at + 3);
}

TEST_F(ServiceProcessTest, SixteenViewersReadWhileCorvidLogAppends) {
    // An audit log of some megabytes, within a maximum size that drops nothing during the test.
    const std::string log = WriteBigAuditLog(6u << 20);
    ASSERT_FALSE(HasFailure());

    serviceB_.reset();
    ChildProcess service;
    std::string socket = dir_ / "log.socket";
    int port = StartServiceProcess(service, {Station("BIGSERVER")}, Tls(), "serviceb", 0, socket);
    ASSERT_NE(port, 0);
    ASSERT_NE(service.Line().find("local socket"), std::string::npos);
    PointBigServerAt(port);

    ChildProcess logger;
    ASSERT_TRUE(logger.Start("corvid-log", {"audit", "--socket", socket, "--type", "4", "--user", "DIENST"}));
    std::atomic<bool> stop{false};
    std::atomic<long> appended{0};
    std::thread appender([&] {
        auto next = std::chrono::steady_clock::now();
        while (!stop) {
            if (!logger.Write("SEQ" + std::to_string(appended) + "\n")) break;
            ++appended;
            next += std::chrono::milliseconds(1);  // a thousand a second
            std::this_thread::sleep_until(next);
        }
    });

    std::vector<std::string> failures(16);
    std::vector<std::thread> readers;
    for (int r = 0; r < 16; ++r) {
        readers.emplace_back([&, r] {
            std::vector<uint8_t> buffer(kRequest);
            LogReadHandle handle = kLogReadStart;
            std::string pass;
            std::set<long> seen;
            long last = -1;
            for (int guard = 0; guard < 100000; ++guard) {
                uint32_t got = 0, available = 0;
                NetResult result = NetAuditRead("\\\\BIGSERVER", handle, 0, 0, buffer.data(), kRequest, got, available);
                if (result != 0) {
                    failures[r] = "read gave " + std::to_string(result);
                    return;
                }
                for (uint32_t at = 0; at < got;) {
                    uint16_t length = static_cast<uint16_t>(buffer[at] | (buffer[at + 1] << 8));
                    if (length < 12 || at + length > got) {
                        failures[r] = "a half entry";
                        return;
                    }
                    long sequence = SequenceOf(buffer.data() + at, length);
                    if (sequence >= 0 && (!seen.insert(sequence).second || sequence < last)) {
                        failures[r] = "entry " + std::to_string(sequence) + " twice or out of order";
                        return;
                    }
                    if (sequence >= 0) last = sequence;
                    at += length;
                }
                pass.append(reinterpret_cast<char*>(buffer.data()), got);
                if (available == 0 || got == 0) break;
            }
            if (pass.compare(0, log.size(), log) != 0) failures[r] = "the log's entries differ";
        });
    }
    for (auto& reader : readers) reader.join();
    stop = true;
    appender.join();
    long peakKiB = service.PeakResidentKiB();
    EXPECT_EQ(logger.Wait(), 0);
    for (int r = 0; r < 16; ++r) EXPECT_EQ(failures[r], "") << "reader " << r;

    // Every entry that corvid-log was given is in the log, once, in order.
    std::string after = ReadText(LogFilePath(Station("BIGSERVER"), LogId::audit));
    ASSERT_EQ(after.compare(0, log.size(), log), 0);
    long expected = 0;
    for (size_t at = log.size(); at + 2 <= after.size();) {
        auto* entry = reinterpret_cast<const uint8_t*>(after.data() + at);
        uint16_t length = static_cast<uint16_t>(entry[0] | (entry[1] << 8));
        ASSERT_GE(length, 12);
        EXPECT_EQ(SequenceOf(entry, length), expected++);
        at += length;
    }
    EXPECT_EQ(expected, appended.load());
    // The service's memory stays bounded: calls in flight times the largest block, and its own.
    EXPECT_GT(peakKiB, 0);
    EXPECT_LT(peakKiB, 200 * 1024);
}

TEST_F(ServiceProcessTest, CorvidLogKeepsTheMaximumSizeDroppingTheOldestEntries) {
    std::string conf = ReadText(Station("SERVER3") + "/station.conf");
    conf.replace(conf.find("maxerrorlog = 64"), 16, "maxerrorlog = 4");
    WriteText(Station("SERVER3") + "/station.conf", conf);
    ChildProcess service;
    std::string socket = dir_ / "log3.socket";
    ASSERT_NE(StartServiceProcess(service, {Station("SERVER3")}, Tls(), "serviceb", 0, socket), 0);
    ChildProcess logger;
    ASSERT_TRUE(logger.Start("corvid-log", {"error", "--socket", socket, "--program", "BACKUP", "--code", "3100"}));
    for (int i = 0; i < 300; ++i) ASSERT_TRUE(logger.Write("SEQ" + std::to_string(i) + "\n"));
    EXPECT_EQ(logger.Wait(), 0);

    std::string after = ReadText(LogFilePath(Station("SERVER3"), LogId::error));
    EXPECT_LE(after.size(), 4096u);
    std::vector<long> sequences;
    for (size_t at = 0; at + 2 <= after.size();) {
        auto* entry = reinterpret_cast<const uint8_t*>(after.data() + at);
        uint16_t length = static_cast<uint16_t>(entry[0] | (entry[1] << 8));
        ASSERT_GE(length, 32);
        sequences.push_back(SequenceOf(entry, length));
        at += length;
    }
    ASSERT_FALSE(sequences.empty());
    EXPECT_EQ(sequences.back(), 299);  // the newest kept, the oldest gone, in order
    EXPECT_GT(sequences.front(), 0);
    for (size_t i = 1; i < sequences.size(); ++i) EXPECT_EQ(sequences[i], sequences[i - 1] + 1);

    // Over the network the station takes entries from administrators only.
    WriteStationsConfig("smith");
    ChildProcess remote;
    ASSERT_TRUE(remote.Start("corvid-log", {"audit", "--remote", "SERVER1", "SEQ1"}));
    EXPECT_EQ(remote.Wait(), 1);
    WriteStationsConfig("admin");
    ChildProcess allowed;
    ASSERT_TRUE(allowed.Start("corvid-log", {"audit", "--remote", "SERVER1", "SEQ2"}));
    EXPECT_EQ(allowed.Wait(), 0);
    EXPECT_NE(ReadText(LogFilePath(Station("SERVER1"), LogId::audit)).find("SEQ2"), std::string::npos);
}

}  // namespace
