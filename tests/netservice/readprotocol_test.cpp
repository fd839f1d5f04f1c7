// The read protocol against real log files: blocks of whole entries, the
// handle across reads, logs that change or are damaged between reads, an
// appender running beside a reader, and readers in several threads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "netservice/fixture.h"
#include "platform/netservice/entries.h"
#include "platform/netservice/logfile.h"
#include "services/netapi.h"

namespace {

using testing_support::DomainTest;
using testing_support::ReadText;
using testing_support::WriteText;

uint16_t Length(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Checks that a block holds whole entries end to end; returns their count.
size_t CountWholeEntries(const std::vector<uint8_t>& block, uint32_t bytes, uint32_t minimum) {
    size_t count = 0, at = 0;
    while (at < bytes) {
        uint16_t length = Length(block.data() + at);
        EXPECT_GE(length, minimum);
        if (length < minimum) return count;
        at += length;
        ++count;
    }
    EXPECT_EQ(at, bytes);
    return count;
}

struct Pass {
    std::string data;
    std::vector<NetResult> results;
    size_t blocks = 0;
};

// Reads a whole log in blocks of `size` bytes, as the viewers do.
Pass ReadAll(bool audit, const char* target, uint32_t size) {
    Pass pass;
    LogReadHandle handle = kLogReadStart;
    std::vector<uint8_t> buffer(size);
    for (int guard = 0; guard < 100000; ++guard) {
        uint32_t got = 0, available = 0;
        NetResult result = audit ? NetAuditRead(target, handle, 0, 0, buffer.data(), size, got, available)
                                 : NetErrorLogRead(target, handle, 0, 0, buffer.data(), size, got, available);
        pass.results.push_back(result);
        CountWholeEntries(buffer, got, audit ? 12 : 32);
        pass.data.append(reinterpret_cast<char*>(buffer.data()), got);
        ++pass.blocks;
        if (result != ResultCode::Ok || available == 0 || got == 0) break;
    }
    return pass;
}

class ReadProtocol : public DomainTest {};

TEST_F(ReadProtocol, SeveralBlocksOfWholeEntriesGiveTheWholeLog) {
    for (bool audit : {true, false}) {
        std::string file = ReadText(Station("ADMINPC") + (audit ? "/audit.log" : "/error.log"));
        Pass pass = ReadAll(audit, "", 1000);
        EXPECT_GT(pass.blocks, 3u);
        EXPECT_EQ(pass.results.back(), ResultCode::Ok);
        EXPECT_EQ(pass.data, file);
        // The viewers' request size: the same bytes in fewer blocks.
        EXPECT_EQ(ReadAll(audit, "\\\\adminpc", 32668).data, file);
    }
}

TEST_F(ReadProtocol, FirstReadReportsWhatIsLeft) {
    std::string file = ReadText(Station("SERVER1") + "/audit.log");
    LogReadHandle handle = kLogReadStart;
    std::vector<uint8_t> buffer(1000);
    uint32_t got = 0, available = 0;
    ASSERT_EQ(NetAuditRead("\\\\SERVER1", handle, 0, 0, buffer.data(), 1000, got, available), ResultCode::Ok);
    EXPECT_GT(got, 900u);  // entries are short; the block is nearly full
    EXPECT_EQ(got + available, file.size());
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + got), file.substr(0, got));
    for (uint32_t i = got; i < 1000; ++i) ASSERT_EQ(buffer[i], 0) << "byte " << i << " after the entries";
}

TEST_F(ReadProtocol, EmptyAndMissingLogsReadAsEmpty) {
    uint32_t got = 1, available = 1;
    LogReadHandle handle = kLogReadStart;
    std::vector<uint8_t> buffer(100);
    // WORKSTN1 has no audit log at all; this station's log is cleared.
    ASSERT_EQ(NetAuditClear("", nullptr), ResultCode::Ok);
    EXPECT_EQ(NetAuditRead("", handle, 0, 0, buffer.data(), 100, got, available), ResultCode::Ok);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(available, 0u);
}

TEST_F(ReadProtocol, EntryLargerThanTheRequestGivesNothingButAvailable) {
    LogReadHandle handle = kLogReadStart;
    std::vector<uint8_t> buffer(10);
    uint32_t got = 1, available = 0;
    EXPECT_EQ(NetAuditRead("", handle, 0, 0, buffer.data(), 10, got, available), ResultCode::Ok);
    EXPECT_EQ(got, 0u);
    EXPECT_GT(available, 0u);
}

TEST_F(ReadProtocol, ClearOrRewriteBetweenReadsGives2378) {
    for (int way = 0; way < 2; ++way) {
        LogReadHandle handle = kLogReadStart;
        std::vector<uint8_t> buffer(2000);
        uint32_t got = 0, available = 0;
        ASSERT_EQ(NetErrorLogRead("", handle, 0, 0, buffer.data(), 2000, got, available), ResultCode::Ok);
        ASSERT_GT(available, 0u);
        if (way == 1) {
            ASSERT_EQ(NetErrorLogClear("", nullptr), ResultCode::Ok);
        } else {
            // Refilled with other entries behind the reader's back, to a larger size.
            std::string text;
            for (int i = 0; i < 200; ++i) {
                netservice::AppendErrorEntryTo(text, 1000 + i, 2, "SERVER", {"X"}, {});
            }
            ASSERT_EQ(netservice::ReplaceLogFile(Station("ADMINPC"), netservice::LogId::error, text), 0);
        }
        EXPECT_EQ(NetErrorLogRead("", handle, 0, 0, buffer.data(), 2000, got, available), ResultCode::LogChanged);
        EXPECT_EQ(got, 0u);
        // A new pass reads the new log.
        EXPECT_EQ(ReadAll(false, "", 2000).data, ReadText(Station("ADMINPC") + "/error.log"));
    }
}

TEST_F(ReadProtocol, TrimmingAFullLogIsARewrite) {
    std::string server = Station("SERVER1");
    std::string conf = ReadText(server + "/station.conf");
    size_t at = conf.find("maxauditlog = ");
    conf.replace(at, conf.find('\n', at) - at, "maxauditlog = 8");
    WriteText(server + "/station.conf", conf);

    LogReadHandle handle = kLogReadStart;
    std::vector<uint8_t> buffer(1000);
    uint32_t got = 0, available = 0;
    ASSERT_EQ(NetAuditRead("\\\\SERVER1", handle, 0, 0, buffer.data(), 1000, got, available), ResultCode::Ok);
    auto entry = netservice::MakeAuditEntry(
        1700000001, 3, {netservice::AuditWord::Text("WS"), netservice::AuditWord::Text("MEIER")});
    ASSERT_EQ(AppendAuditEntry(server, entry), 0);
    std::string log = ReadText(server + "/audit.log");
    EXPECT_LE(log.size(), 8u * 1024);
    EXPECT_EQ(log.substr(log.size() - entry.size()), std::string(entry.begin(), entry.end()));
    EXPECT_EQ(NetAuditRead("\\\\SERVER1", handle, 0, 0, buffer.data(), 1000, got, available),
              ResultCode::LogChanged);

    // Below the limit an append is only an append: the pass goes on.
    handle = kLogReadStart;
    ASSERT_EQ(NetAuditRead("\\\\SERVER1", handle, 0, 0, buffer.data(), 1000, got, available), ResultCode::Ok);
    ASSERT_EQ(AppendAuditEntry(server, entry), 0);
    EXPECT_EQ(NetAuditRead("\\\\SERVER1", handle, 0, 0, buffer.data(), 1000, got, available), ResultCode::Ok);
    // An entry that no log of that size can hold.
    std::vector<uint8_t> huge =
        netservice::MakeAuditEntry(1, 10, {netservice::AuditWord::Text(std::string(9000, 'x'))});
    EXPECT_EQ(AppendAuditEntry(server, huge), ResultCode::LogFull);
}

// Damaged logs: a length below the header size, an entry running past the
// end of the file, a stray byte at the end.
TEST_F(ReadProtocol, DamagedEntryEndsTheDeliveryWith2379) {
    std::string good;
    for (int i = 0; i < 10; ++i)
        netservice::AppendAuditEntryTo(good, 1000 + i, 3, {netservice::AuditWord::Text("WS")});
    const size_t entry = good.size() / 10;
    struct Case {
        const char* what;
        std::string tail;
    } cases[] = {
        {"length below the header",
         std::string("\x05\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 12) + good},
        {"length zero", std::string(20, '\0')},
        {"entry past the end", good.substr(0, entry - 3)},
        {"stray byte", std::string("\x01", 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(netservice::ReplaceLogFile(Station("ADMINPC"), netservice::LogId::audit, good + c.tail), 0);
        for (uint32_t size : {32668u, 3u * static_cast<uint32_t>(entry)}) {
            Pass pass = ReadAll(true, "", size);
            EXPECT_EQ(pass.results.back(), ResultCode::LogDamaged);
            EXPECT_EQ(pass.data, good);  // the whole entries before the damage, nothing of it
        }
        // Once at the damage, the read keeps saying so.
        LogReadHandle handle = kLogReadStart;
        std::vector<uint8_t> buffer(32668);
        uint32_t got = 0, available = 0;
        NetAuditRead("", handle, 0, 0, buffer.data(), 32668, got, available);
        EXPECT_EQ(NetAuditRead("", handle, 0, 0, buffer.data(), 32668, got, available), ResultCode::LogDamaged);
        EXPECT_EQ(got, 0u);
    }
}

// Readers in several threads, each starting pass after pass while the
// others read: the passes come and go beside each other (the oldest are
// dropped when there are too many) and each still gives the whole log.
TEST_F(ReadProtocol, PassesOfSeveralThreadsEachGiveTheWholeLog) {
    const std::string file = ReadText(Station("ADMINPC") + "/audit.log");
    std::vector<std::thread> readers;
    std::atomic<int> whole{0};
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            for (int i = 0; i < 8; ++i)
                if (ReadAll(true, "", 2000).data == file) ++whole;
        });
    }
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(whole, 4 * 8);
}

// One thread appends entries (some of them large) while another reads the
// log in passes: every block holds only whole entries, each intact.
TEST_F(ReadProtocol, ConcurrentAppenderNeverShowsHalfAnEntry) {
    std::string server = Station("SERVER1");
    ASSERT_EQ(NetAuditClear("\\\\SERVER1", nullptr), ResultCode::Ok);
    std::atomic<bool> done{false};
    std::thread appender([&] {
        for (int i = 0; i < 1500; ++i) {
            // The text repeats one letter; a torn entry would show other bytes.
            std::string text(static_cast<size_t>(1 + (i * 37) % 3000), static_cast<char>('a' + i % 26));
            auto entry =
                netservice::MakeAuditEntry(static_cast<uint32_t>(i), 10, {netservice::AuditWord::Text(text)});
            ASSERT_EQ(AppendAuditEntry(server, entry), 0);
        }
        done = true;
    });
    size_t passes = 0;
    std::vector<uint8_t> buffer(32668);
    while (!done || passes < 3) {
        LogReadHandle handle = kLogReadStart;
        ++passes;
        for (;;) {
            uint32_t got = 0, available = 0;
            NetResult result =
                NetAuditRead("\\\\SERVER1", handle, 0, 0, buffer.data(), 32668, got, available);
            ASSERT_TRUE(result == ResultCode::Ok || result == ResultCode::LogChanged) << result;
            for (uint32_t at = 0; at < got;) {
                uint16_t length = Length(buffer.data() + at);
                ASSERT_GE(length, 12 + 2 + 2);
                ASSERT_LE(at + length, got);
                uint16_t textAt = static_cast<uint16_t>(12 + Length(buffer.data() + at + 12));
                char letter = static_cast<char>(buffer[at + textAt]);
                for (uint32_t k = at + textAt; k < at + length - 1u; ++k) ASSERT_EQ(buffer[k], letter);
                ASSERT_EQ(buffer[at + length - 1], 0);
                at += length;
            }
            if (result != ResultCode::Ok || available == 0) break;
        }
    }
    appender.join();
    // With the writer gone, one pass gives the log byte for byte.
    std::string whole;
    LogReadHandle handle = kLogReadStart;
    for (;;) {
        uint32_t got = 0, available = 0;
        ASSERT_EQ(NetAuditRead("\\\\SERVER1", handle, 0, 0, buffer.data(), 32668, got, available),
                  ResultCode::Ok);
        whole.append(reinterpret_cast<const char*>(buffer.data()), got);
        if (available == 0) break;
    }
    EXPECT_EQ(whole, ReadText(server + "/audit.log"));
    EXPECT_LE(whole.size(), 1024u * 1024);
}

}  // namespace
