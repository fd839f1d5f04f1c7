// A read reply taken apart where the transport's buffers hold it: whatever the
// pieces, the same fields and entries as the message library finds, and no
// entries written beyond the caller's buffer.
#include "platform/netservice/rpc/readreply.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/netservice/rpc/station.pb.h"

namespace {

using netservice::rpc::FrameReadReply;
using netservice::rpc::ParseReadReply;
using netservice::rpc::ReadReplyFields;
using netservice::rpc::ReplyParse;

// `bytes` cut at `cuts` (ascending offsets), empty pieces included.
ReplyParse Parse(const std::string& bytes, const std::vector<size_t>& cuts, std::vector<uint8_t>& buffer,
                 ReadReplyFields& fields) {
    std::vector<std::span<const uint8_t>> pieces;
    auto data = reinterpret_cast<const uint8_t*>(bytes.data());
    size_t from = 0;
    for (size_t cut : cuts) {
        // Cuts must ascend and stay within the string, because cut - from is unsigned and would
        // wrap. Cuts 3 and 3 in ten bytes give pieces of 3, 0 and 7 bytes.
        pieces.emplace_back(data + from, cut - from);
        from = cut;
    }
    // The rest after the last cut is added even when it is empty, so no cuts means one piece
    // holding the whole string, and an empty string still gives one piece of length 0.
    pieces.emplace_back(data + from, bytes.size() - from);
    return ParseReadReply(pieces, buffer.data(), static_cast<uint32_t>(buffer.size()), fields);
}

// The values take several bytes as varints, 300 two and the offset seven, so a cut can fall inside
// a number. The entry pattern steps by 7 modulo 256 and repeats only after 256 bytes, so in 200
// bytes a shifted or swapped piece shows up in the comparison.
corvid::station::ReadReply Sample(size_t entryBytes) {
    corvid::station::ReadReply reply;
    reply.set_result(2379);
    std::string entries(entryBytes, '\0');
    for (size_t i = 0; i < entries.size(); ++i) entries[i] = static_cast<char>(i * 7 + 1);
    reply.set_entries(entries);
    reply.mutable_position()->set_offset(0x1234'5678'9ABCull);
    reply.mutable_position()->set_generation(300);
    reply.set_bytes_available(65'535u * 1024u);
    return reply;
}

TEST(ReadReplyTest, EveryWayOfCuttingAReplyGivesItsFieldsAndEntries) {
    corvid::station::ReadReply reply = Sample(200);
    std::string bytes = reply.SerializeAsString();
    for (size_t first = 0; first <= bytes.size(); ++first) {
        // The second cut makes the middle piece empty, one byte long, or everything that is left.
        // The last choice leaves an empty piece at the end.
        for (size_t second : {first, first + 1, bytes.size()}) {
            // Only first + 1 can pass the end, when first already stands there; Parse would then
            // compute a wrapped length.
            if (second > bytes.size()) continue;
            // The buffer is exactly as large as the entries, so an exact fit has to be accepted.
            std::vector<uint8_t> buffer(200, 0xEE);
            ReadReplyFields fields;
            ASSERT_EQ(Parse(bytes, {first, second}, buffer, fields), ReplyParse::ok) << first << " " << second;
            EXPECT_EQ(fields.result, 2379u);
            EXPECT_EQ(fields.bytesAvailable, 65'535u * 1024u);
            EXPECT_FALSE(fields.position.fromStart);
            EXPECT_EQ(fields.position.offset, 0x1234'5678'9ABCull);
            EXPECT_EQ(fields.position.generation, 300u);
            ASSERT_EQ(fields.entryBytes, 200u);
            EXPECT_EQ(std::string(buffer.begin(), buffer.end()), reply.entries());
        }
    }
}

TEST(ReadReplyTest, FollowsTheMessageFormatsRulesForRepeatedAndUnknownFields) {
    // A later position merges into an earlier one, a later result counts, an
    // unknown field of each wire type is passed over; an empty reply is all defaults.
    corvid::station::ReadReply first = Sample(10);
    corvid::station::ReadReply later;
    later.set_result(0);
    later.mutable_position()->set_from_start(true);
    later.set_entries("abc");
    std::string unknown = std::string("\x2d\x01\x02\x03\x04", 5) + std::string("\x31", 1) + std::string(8, 'x') +
                          std::string("\x38\x96\x01", 3) + std::string("\x42\x02hi", 4);
    std::string bytes = first.SerializeAsString() + unknown + later.SerializeAsString();
    // Ten bytes hold the larger of the two entries fields, but not both together: replacing fits,
    // appending 10 + 3 would not.
    std::vector<uint8_t> buffer(10);
    ReadReplyFields fields;
    ASSERT_EQ(Parse(bytes, {}, buffer, fields), ReplyParse::ok);
    corvid::station::ReadReply expected;
    // The library parses the same bytes to supply the expected values, so its merge rules are not
    // restated here.
    ASSERT_TRUE(expected.ParseFromString(bytes));
    EXPECT_EQ(fields.result, expected.result());
    EXPECT_EQ(fields.position.fromStart, expected.position().from_start());
    EXPECT_EQ(fields.position.offset, expected.position().offset());
    EXPECT_EQ(fields.position.generation, expected.position().generation());
    ASSERT_EQ(fields.entryBytes, 3u);
    // Only the first entryBytes bytes are compared; what lies behind them in the buffer is left
    // open.
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 3), "abc");

    // The same fields object still holds the values of the parse before, so the zeros below show
    // that parsing resets it.
    ASSERT_EQ(Parse("", {}, buffer, fields), ReplyParse::ok);
    EXPECT_EQ(fields.result, 0u);
    EXPECT_EQ(fields.entryBytes, 0u);
    EXPECT_FALSE(fields.position.fromStart);
}

TEST(ReadReplyTest, RefusesEntriesLargerThanTheBufferAndBrokenReplies) {
    std::string bytes = Sample(100).SerializeAsString();
    // One byte less than the 100 entry bytes, filled with a marker so that even a partial copy
    // would be noticed.
    std::vector<uint8_t> small(99, 0xEE);
    ReadReplyFields fields;
    EXPECT_EQ(Parse(bytes, {}, small, fields), ReplyParse::tooLarge);
    EXPECT_EQ(small, std::vector<uint8_t>(99, 0xEE));

    std::vector<uint8_t> buffer(100);
    // A reply cut short: refused unless it ends between two fields, as the message library has it.
    for (size_t cut = 1; cut < bytes.size(); ++cut) {
        corvid::station::ReadReply expected;
        // A prefix that ends between two fields is a valid shorter message, so the library decides
        // for each cut which answer is right.
        bool whole = expected.ParseFromString(bytes.substr(0, cut));
        // Only accepted or not accepted is compared; which refusal code a cut gives is not checked
        // here.
        EXPECT_EQ(Parse(bytes.substr(0, cut), {}, buffer, fields) == ReplyParse::ok, whole) << "cut at " << cut;
    }
    // The explicit lengths matter for the zero bytes: built from a bare pointer, that string would
    // end at its first zero and become an empty reply, which is accepted.
    const std::string broken[] = {
        std::string("\x12\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01", 12),  // a length of eleven bytes
        std::string("\x1a\x05\x10\x01", 4),                                    // a position longer than the reply
        std::string("\x1a\x02\x10\x81\x01", 5),                                // a varint across the position's end
        std::string("\x0b", 1),                                                // a group
        std::string("\x00\x00", 2),                                            // field number 0
    };
    for (const auto& reply : broken) EXPECT_EQ(Parse(reply, {}, buffer, fields), ReplyParse::malformed);
}

TEST(ReadReplyTest, AFramedReplyIsTheBytesTheMessageLibraryWrites) {
    // Defaults left out, a present but empty position kept, values of every varint length.
    struct Case {
        uint32_t result;
        size_t entryBytes;
        // When false, the position below is still handed to FrameReadReply but must leave no bytes
        // behind, as the last case checks with 5 and 6.
        bool withPosition;
        netservice::LogPosition position;
        uint32_t bytesAvailable;
    };
    // A varint carries seven bits per byte, so 127 takes one byte and 128 two, while 0xFFFFFFFF
    // takes five and ~0ull ten.
    const Case cases[] = {
        {0, 0, false, {false, 0, 0}, 0},
        {0, 0, true, {false, 0, 0}, 0},
        {2379, 0, true, {true, 0, 0}, 0},
        {0, 1, true, {false, 127, 128}, 1},
        {65535, 32'668, true, {false, 0xFFFF'FFFFull, ~0ull}, 65'535u * 1024u},
        {0xFFFF'FFFFu, 300, false, {false, 5, 6}, 0xFFFF'FFFFu},
    };
    for (const auto& c : cases) {
        corvid::station::ReadReply reply = Sample(c.entryBytes);
        reply.set_result(c.result);
        reply.set_bytes_available(c.bytesAvailable);
        // Sample's position must go first, or a case without one would still carry it. Calling
        // mutable_position() below makes it present even when its values are all defaults.
        reply.clear_position();
        if (c.withPosition) {
            reply.mutable_position()->set_from_start(c.position.fromStart);
            reply.mutable_position()->set_offset(c.position.offset);
            reply.mutable_position()->set_generation(c.position.generation);
        }
        ReadReplyFields fields;
        fields.result = c.result;
        // Framing gets only the length of the entries, never their bytes.
        fields.entryBytes = static_cast<uint32_t>(c.entryBytes);
        fields.position = c.position;
        fields.bytesAvailable = c.bytesAvailable;
        // Both strings start with text in them, so the comparison fails if framing appends instead
        // of replacing.
        std::string head = "left over", tail = "from before";
        FrameReadReply(fields, c.withPosition, head, tail);
        // The entries are put between head and tail by the caller, so head has to end with their
        // length and tail has to hold whatever the library writes after them.
        EXPECT_EQ(head + reply.entries() + tail, reply.SerializeAsString()) << c.result << " " << c.entryBytes;
    }
}

}  // namespace
