// Helpers of the audit tests: audit entries built byte by byte, a detached
// record store with the read state of a pass, and the texts the real message
// files and string table give.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "audit/audit.h"
#include "shell/shell.h"
#include "platform/msgfile/msgfile.h"
#include "resources/resources.h"
#include "services/msglookup.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "viewer/viewer.h"

namespace audittest {

// One audit entry: a 12-byte header, 14 bytes of words, then the texts.
class Entry {
public:
    Entry(uint16_t type, uint32_t time) : type_(type), time_(time) {}

    Entry& Word(int position, uint16_t value) {
        words_[position] = static_cast<uint8_t>(value);
        words_[position + 1] = static_cast<uint8_t>(value >> 8);
        return *this;
    }
    // Appends a text and puts its offset into the word at `position`.
    Entry& Text(int position, const std::string& text) {
        Word(position, static_cast<uint16_t>(kWords + texts_.size()));
        texts_.insert(texts_.end(), text.begin(), text.end());
        texts_.push_back(0);
        return *this;
    }
    // Workstation (word 0) and user (word 2) texts; an empty name leaves the offset 0.
    Entry& Names(const std::string& workstation, const std::string& user) {
        if (!workstation.empty()) Text(0, workstation);
        if (!user.empty()) Text(2, user);
        return *this;
    }
    Entry& Object(const std::string& text) { return Text(type_ == 9 ? 6 : 4, text); }

    std::vector<uint8_t> Bytes() const {
        const size_t length = 12 + kWords + texts_.size();
        std::vector<uint8_t> bytes(length, 0);
        bytes[0] = static_cast<uint8_t>(length);
        bytes[1] = static_cast<uint8_t>(length >> 8);
        for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<uint8_t>(time_ >> (8 * i));
        bytes[8] = static_cast<uint8_t>(type_);
        bytes[9] = static_cast<uint8_t>(type_ >> 8);
        bytes[10] = 12;
        std::memcpy(bytes.data() + 12, words_, kWords);
        if (!texts_.empty()) std::memcpy(bytes.data() + 12 + kWords, texts_.data(), texts_.size());
        return bytes;
    }

private:
    static constexpr size_t kWords = 14;
    uint16_t type_;
    uint32_t time_;
    uint8_t words_[kWords] = {};
    std::vector<uint8_t> texts_;
};

inline std::vector<uint8_t> Block(const std::vector<Entry>& entries) {
    std::vector<uint8_t> block;
    for (const Entry& entry : entries) {
        const std::vector<uint8_t> bytes = entry.Bytes();
        block.insert(block.end(), bytes.begin(), bytes.end());
    }
    return block;
}

// A message of NWS.MSG with at most one insertion, cleaned as records store it.
inline std::string Message(uint16_t number, const char* insertion = nullptr) {
    char buffer[1024] = {};
    const char* insertions[1] = {insertion};
    size_t length = 0;
    LookUpMessage(insertion ? insertions : nullptr, insertion ? 1 : 0, buffer, 255, number, "NWS.MSG",
                  &length);
    JoinMessageLines(buffer);
    SqueezeBlanks(buffer);
    return buffer;
}

inline std::string Text(const char* text) { return text ? text : ""; }

// The description of a record as shown; the text stays until eight more are made.
inline const char* Description(const AuditRecord& record) {
    static std::array<AuditDescriptionText, 8> texts;
    static size_t next = 0;
    AuditDescriptionText& text = texts[next++ % texts.size()];
    return AuditDescription(record, text);
}
inline const char* Description(const AuditRecord* record) { return Description(*record); }

// A requester configuration of German conventions in a temporary directory,
// set for the whole test program (code page, country information).
inline std::string TestHomeDir() {
    return (std::filesystem::temp_directory_path() / ("audit-test-" + std::to_string(::getpid()))).string();
}

inline void EnsureRequester() {
    // Removed when the test program ends.
    struct Home {
        ~Home() {
            std::error_code error;
            std::filesystem::remove_all(TestHomeDir(), error);
        }
    };
    static Home home;
    static const bool done = [] {
        const std::string dir = TestHomeDir();
        std::filesystem::create_directories(dir + "/domain");
        std::ofstream(dir + "/requester.conf")
            << "[requester]\nstarted = yes\ncomputername = HOST\nusername = admin\nproductroot = " << dir
            << "\ndomain = " << dir << "/domain\ncodepage = 437\n[country]\ndateorder = 1\n"
            << "dateseparator = .\ntimeseparator = :\nclock = 24\n";
        // This station: a started server on which the user is an administrator.
        std::filesystem::create_directories(dir + "/domain/HOST");
        std::ofstream(dir + "/domain/HOST/station.conf")
            << "[station]\ncomment = Testserver\nmaxerrorlog = 64\nmaxauditlog = 65535\n"
            << "[services]\nserver = started\npeer = absent\n[users]\nadmin = 2\n";
        setenv("CORVID_REQUESTER_CONF", (dir + "/requester.conf").c_str(), 1);
        setenv("HOME", dir.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
        SetMessageFileDirectory(CORVID_DATA_DIR);
        return true;
    }();
    (void)done;
}

inline std::string StationDir() { return TestHomeDir() + "/domain/HOST"; }

// The window system, once per test program, on the offscreen platform.
inline void EnsureWindows() {
    static const bool started = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "test_audit";
        static char* argv[] = {name, nullptr};
        return InitWindowSystem(argc, argv);
    }();
    ASSERT_TRUE(started);
}

// A detached record store and a fresh read state: blocks are decoded as the
// window thread would decode them in a pass.
class DetachedPass : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureRequester();
        store_ = std::make_unique<RecordStore>();
        detachedStore = store_.get();
        buffer_.assign(kReadBufferSize, 0);
        readState = ReadState{};
        readState.readBuffer = buffer_.data();
        readState.firstBlock = true;
        progressDialog = nullptr;
        ResetAuditPass(store_.get());
    }
    void TearDown() override {
        readState.readBuffer = nullptr;
        detachedStore = nullptr;
    }

    // Decodes `bytes` as the next block of the pass.
    uint16_t Decode(const std::vector<uint8_t>& bytes) {
        std::fill(buffer_.begin(), buffer_.end(), 0);
        std::copy(bytes.begin(), bytes.end(), buffer_.begin());
        readState.bytesRead = static_cast<uint32_t>(bytes.size());
        const uint16_t result = DecodeReadBuffer(DecodeAuditBlock);
        readState.firstBlock = false;
        return result;
    }
    uint16_t Decode(const std::vector<Entry>& entries) { return Decode(Block(entries)); }

    // Decodes one entry alone in a new pass and returns its record.
    const AuditRecord& One(const Entry& entry) {
        store_->RemoveAllRecords();
        store_->RemoveAllColumns();
        readState.entryCount = 0;
        readState.firstBlock = true;
        EXPECT_EQ(0, Decode(std::vector<Entry>{entry}));
        return *Record(0);
    }

    AuditRecord* Record(uint32_t position) { return AsAuditRecord(store_->At(position)); }
    uint32_t Count() const { return store_->Count(); }

    std::unique_ptr<RecordStore> store_;
    std::vector<uint8_t> buffer_;
};

}  // namespace audittest
