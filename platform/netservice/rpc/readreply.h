// A read reply taken apart where it lies in the transport's buffers: the
// entries go straight into the caller's buffer, without a message object and
// its copy of them in between. And the other way: the bytes that frame a
// reply's entries, so that a service sends the entries from where it read them.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/netservice/backend.h"

namespace netservice::rpc {

// The fields of a ReadReply other than its entries.
struct ReadReplyFields {
    uint32_t result = 0;
    LogPosition position{false, 0, 0};
    uint32_t bytesAvailable = 0;
    uint32_t entryBytes = 0;  // copied into the caller's buffer
};

enum class ReplyParse { ok, malformed, tooLarge };

// Parses a ReadReply given in pieces (as the transport holds it), copying its
// entries into `buffer` of `size` bytes. `tooLarge`: the entries would not fit;
// `malformed`: not a ReadReply. Fields are taken as the message format says:
// the last of a repeated field counts, a repeated position is merged, fields
// not known are skipped.
ReplyParse ParseReadReply(std::span<const std::span<const uint8_t>> pieces, void* buffer, uint32_t size,
                          ReadReplyFields& fields);

// The ReadReply of `fields` as the message library writes it (fields in the
// order of their numbers, those with their default value left out), less its
// `fields.entryBytes` bytes of entries: `head` goes before them, `tail` after.
// Without `withPosition` the reply has no position at all.
void FrameReadReply(const ReadReplyFields& fields, bool withPosition, std::string& head, std::string& tail);

}  // namespace netservice::rpc
