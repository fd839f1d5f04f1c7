// A read reply taken apart in the pieces the transport holds it in, against
// the message library's parser: entries never go beyond the caller's buffer,
// and a reply that both accept gives the same fields and entries.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "platform/netservice/rpc/readreply.h"
#include "platform/netservice/rpc/station.pb.h"

using netservice::rpc::ParseReadReply;
using netservice::rpc::ReadReplyFields;
using netservice::rpc::ReplyParse;

// Input: two bytes of buffer size, one byte of piece length (0: one piece), then the reply.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const uint32_t bufferSize = static_cast<uint32_t>(data[0] | data[1] << 8);
    const size_t pieceLength = data[2];
    const uint8_t* reply = data + 3;
    const size_t replySize = size - 3;

    std::vector<std::span<const uint8_t>> pieces;
    if (pieceLength == 0) {
        pieces.emplace_back(reply, replySize);
    } else {
        for (size_t at = 0; at < replySize; at += pieceLength) {
            pieces.emplace_back(reply + at, std::min(pieceLength, replySize - at));
            if (at % 3 == 0) pieces.emplace_back(reply + at, 0);  // empty pieces happen too
        }
    }
    // Exactly the caller's size, so that a write beyond it is caught.
    std::vector<uint8_t> buffer(bufferSize);
    ReadReplyFields fields;
    const ReplyParse parsed = ParseReadReply(pieces, buffer.data(), bufferSize, fields);
    if (parsed != ReplyParse::ok) return 0;
    if (fields.entryBytes > bufferSize) abort();

    corvid::station::ReadReply expected;
    if (!expected.ParseFromArray(reply, static_cast<int>(replySize))) return 0;
    if (fields.result != expected.result() || fields.bytesAvailable != expected.bytes_available() ||
        fields.position.fromStart != expected.position().from_start() ||
        fields.position.offset != expected.position().offset() ||
        fields.position.generation != expected.position().generation() ||
        fields.entryBytes != expected.entries().size() ||
        (fields.entryBytes > 0 && std::memcmp(buffer.data(), expected.entries().data(), fields.entryBytes) != 0)) {
        abort();
    }
    return 0;
}
