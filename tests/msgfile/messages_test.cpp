// The message files we ship: every number the programs look up has its text in
// the right file, with the insertion points its callers fill, within the
// capacity its callers pass; the files are found beside the programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "msgfile/testenv.h"
#include "services/msglookup.h"

namespace {

constexpr const char* kSystem = "KRN001.MSG";
constexpr const char* kSystemHelp = "KRN001H.MSG";
constexpr const char* kNetwork = "NWS.MSG";
constexpr const char* kNetworkHelp = "NWSH.MSG";
constexpr const char* kMarker = "@INSERTION@";

// Codes of the system: results of files, devices, memory, the message lookup,
// and those the network service shares with the system.
const std::vector<uint16_t> kSystemCodes = {2,  3,  5,  6,  8,  13,  15,  19,  21,  26,  29,  31,  32, 50,
                                            53, 65, 67, 82, 87, 110, 112, 122, 123, 124, 206, 234, 317};
// Result codes of the network service that the programs test or report.
const std::vector<uint16_t> kNetworkResults = {2102, 2106, 2123, 2131, 2138, 2146, 2184,
                                               2221, 2377, 2378, 2379, 2460, 8259};
// Error codes that the demo domain writes into error logs.
const std::vector<uint16_t> kErrorLogCodes = {2103, 2104, 2110, 2114, 2115, 2120, 2141, 2242,
                                              3102, 3105, 3120, 3170, 3185, 3213, 3250, 3301};
// Audit descriptions with an insertion (a user ID, an object, a station or user).
const std::vector<uint16_t> kAuditWithInsertion = {3608, 4939, 4940, 4941, 4942, 4944, 4945, 4946, 4947, 4949,
                                                   4951, 4953, 4958, 4959, 4960, 4961, 4962, 4963, 4966, 4967,
                                                   4968, 4973, 4974, 4975, 4976, 4977, 4978, 4979, 4981, 4982,
                                                   4983, 4984, 4991, 4992, 4993, 4996, 5006};
// Audit descriptions without one: server status by code, user entries without a name.
const std::vector<uint16_t> kAuditWithoutInsertion = {4934, 4935, 4936, 4937, 4938, 4964};

struct Lookup {
    uint16_t result;
    std::string text;
};

Lookup Find(uint16_t number, const char* file, size_t capacity = 1023,
            const std::vector<const char*>& insertions = {}) {
    std::array<char, 1024> buffer{};
    const uint16_t result =
        LookUpMessage(insertions.data(), static_cast<uint16_t>(insertions.size()), buffer.data(),
                      std::min(capacity, buffer.size() - 1), number, file, nullptr);
    return {result, buffer.data()};
}

std::vector<uint16_t> Numbers(const char* file) {
    std::vector<uint16_t> numbers;
    EXPECT_EQ(ListMessageNumbers(file, numbers), 0) << file;
    return numbers;
}

std::vector<uint16_t> ErrorCodesOfNetworkFile() {
    std::vector<uint16_t> codes = kNetworkResults;
    codes.insert(codes.end(), kErrorLogCodes.begin(), kErrorLogCodes.end());
    return codes;
}

class ShippedMessages : public ::testing::Test {
protected:
    // The default search: beside the test program, as beside trailview and faultview.
    void SetUp() override { SetMessageFileDirectory(""); }
};

TEST_F(ShippedMessages, SystemCodesAreInTheSystemFilesOnly) {
    for (uint16_t code : kSystemCodes) {
        const Lookup text = Find(code, kSystem, 255);
        EXPECT_EQ(text.result, 0) << code;
        EXPECT_GE(text.text.size(), 10u) << code;
        EXPECT_EQ(Find(code, kNetwork).result, MSGFILE_NOT_FOUND) << code;
        EXPECT_EQ(Find(code, kSystemHelp).result, 0) << code;
    }
}

TEST_F(ShippedMessages, NetworkCodesAreInTheNetworkFilesOnly) {
    // The error box tries the system file first: a network code must miss there,
    // so that its network text shows under the title of an unknown error.
    for (uint16_t code : ErrorCodesOfNetworkFile()) {
        EXPECT_EQ(Find(code, kSystem).result, MSGFILE_NOT_FOUND) << code;
        const Lookup text = Find(code, kNetwork, 255);
        EXPECT_EQ(text.result, 0) << code;
        EXPECT_GE(text.text.size(), 10u) << code;
        EXPECT_EQ(Find(code, kNetworkHelp).result, 0) << code;
        EXPECT_EQ(Find(code, kSystemHelp).result, MSGFILE_NOT_FOUND) << code;
    }
}

TEST_F(ShippedMessages, AnUnknownCodeIsInNoFile) {
    for (const char* file : {kSystem, kSystemHelp, kNetwork, kNetworkHelp}) {
        EXPECT_EQ(Find(9999, file).result, MSGFILE_NOT_FOUND) << file;
    }
}

TEST_F(ShippedMessages, SystemAndNetworkFilesShareNoNumber) {
    const std::vector<uint16_t> system = Numbers(kSystem);
    for (uint16_t number : Numbers(kNetwork)) {
        EXPECT_FALSE(std::binary_search(system.begin(), system.end(), number)) << number;
    }
}

TEST_F(ShippedMessages, EveryErrorTextHasAnExplanationAndNothingElseDoes) {
    EXPECT_EQ(Numbers(kSystemHelp), Numbers(kSystem));
    std::vector<uint16_t> errors = ErrorCodesOfNetworkFile();
    std::sort(errors.begin(), errors.end());
    EXPECT_EQ(Numbers(kNetworkHelp), errors);
    // The network file holds exactly the error codes, the audit range and the clock texts.
    for (uint16_t number : Numbers(kNetwork)) {
        const bool known = std::binary_search(errors.begin(), errors.end(), number) || number == 3608 ||
                           (number >= 4934 && number <= 5006) || number == 4322 || number == 4324;
        EXPECT_TRUE(known) << number << " has no caller";
    }
}

TEST_F(ShippedMessages, ExplanationsHaveCauseAndRemedyAndFitTheirBuffer) {
    for (const char* file : {kSystemHelp, kNetworkHelp}) {
        for (uint16_t number : Numbers(file)) {
            const Lookup text = Find(number, file, 1023);
            EXPECT_EQ(text.result, 0) << file << " " << number;
            EXPECT_NE(text.text.find("Ursache: "), std::string::npos) << file << " " << number;
            EXPECT_NE(text.text.find("\r\n\r\nMa\xE1nahme: "), std::string::npos) << file << " " << number;
        }
    }
}

TEST_F(ShippedMessages, TextsOfTheErrorBoxFitItsBuffer) {
    // 255 bytes with the zero; the audit texts are looked up with the same capacity.
    for (const char* file : {kSystem, kNetwork}) {
        for (uint16_t number : Numbers(file)) {
            EXPECT_EQ(Find(number, file, 255).result, 0) << file << " " << number;
        }
    }
}

TEST_F(ShippedMessages, AuditDescriptionsCarryTheInsertionsTheirEntriesGive) {
    for (uint16_t number = 4934; number <= 5006; ++number) {
        EXPECT_EQ(Find(number, kNetwork, 255).result, 0) << number;
    }
    for (uint16_t number : kAuditWithInsertion) {
        const Lookup text = Find(number, kNetwork, 255, {kMarker});
        EXPECT_EQ(text.result, 0) << number;
        EXPECT_NE(text.text.find(kMarker), std::string::npos) << number;
        // With a user ID of 20 characters the text still fits.
        EXPECT_EQ(Find(number, kNetwork, 255, {"ABCDEFGHIJKLMNOPQRST"}).result, 0) << number;
    }
    for (uint16_t number : kAuditWithoutInsertion) {
        const Lookup text = Find(number, kNetwork, 255, {kMarker});
        EXPECT_EQ(text.result, 0) << number;
        EXPECT_EQ(text.text.find(kMarker), std::string::npos) << number;
    }
}

TEST_F(ShippedMessages, ErrorLogMessagesTakeTheEntrysInsertions) {
    const std::vector<const char*> nine = {"<1>", "<2>", "<3>", "<4>", "<5>", "<6>", "<7>", "<8>", "<9>"};
    std::set<size_t> counts;
    for (uint16_t code : kErrorLogCodes) {
        const Lookup text = Find(code, kNetwork, 1023, nine);
        ASSERT_EQ(text.result, 0) << code;
        // Insertion points are used in order, from %1 up to the last one.
        size_t used = 0;
        while (used < nine.size() && text.text.find(nine[used]) != std::string::npos) ++used;
        for (size_t i = used; i < nine.size(); ++i) {
            EXPECT_EQ(text.text.find(nine[i]), std::string::npos) << code << " skips %" << used + 1;
        }
        counts.insert(used);
    }
    EXPECT_TRUE(counts.count(0));
    EXPECT_TRUE(counts.count(1) && counts.count(2) && counts.count(3) && counts.count(4));
    EXPECT_TRUE(counts.count(9));
    EXPECT_EQ(Find(3185, kNetwork, 1023, nine).text.find("<9>") != std::string::npos, true);
}

TEST_F(ShippedMessages, ClockSuffixesAreShort) {
    // 29 bytes are passed; after "dd.mm.yy hh:mm" seven characters fit the 22-byte date text.
    for (uint16_t number : {4322, 4324}) {
        const Lookup text = Find(number, kNetwork, 29);
        EXPECT_EQ(text.result, 0) << number;
        EXPECT_GE(text.text.size(), 1u);
        EXPECT_LE(text.text.size(), 7u) << number;
        EXPECT_EQ(text.text.find('\r'), std::string::npos) << number;
    }
    EXPECT_NE(Find(4322, kNetwork).text, Find(4324, kNetwork).text);
}

TEST_F(ShippedMessages, TheErrorBoxAndTheErrorLogFallBackAsTheirCallersDo) {
    // Error box: system file, then network file.
    EXPECT_EQ(Find(8, kSystem, 255).result, 0);
    EXPECT_EQ(Find(8, kSystem, 255).text,
              "Es ist nicht gen\x81gend Arbeitsspeicher verf\x81gbar, um diese\r\nOperation auszuf\x81hren.");
    ASSERT_EQ(Find(2106, kSystem, 255).result, MSGFILE_NOT_FOUND);
    EXPECT_EQ(Find(2106, kNetwork, 255).result, 0);
    // Error entries: network file, then system file, with the same insertions.
    ASSERT_EQ(Find(32, kNetwork, 1023, {"A"}).result, MSGFILE_NOT_FOUND);
    EXPECT_EQ(Find(32, kSystem, 1023, {"A"}).result, 0);
    EXPECT_EQ(Find(2103, kNetwork, 1023, {"\\\\SRV1"}).text, "Der Server \\\\SRV1 wurde nicht gefunden.");
    // Explanations: network help file, then system help file.
    ASSERT_EQ(Find(53, kNetworkHelp).result, MSGFILE_NOT_FOUND);
    EXPECT_EQ(Find(53, kSystemHelp).result, 0);
}

TEST_F(ShippedMessages, TheFilesAreFoundInTheDataDirectoryToo) {
    SetMessageFileDirectory(CORVID_DATA_DIR);
    EXPECT_EQ(Find(2138, kNetwork, 255).result, 0);
    SetMessageFileDirectory(testenv::Home().string());
    EXPECT_EQ(Find(2138, kNetwork, 255).result, MSGFILE_FILE_NOT_FOUND);
}

}  // namespace
