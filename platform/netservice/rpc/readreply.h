// A read reply taken apart where it lies in the transport's buffers: the
// entries go straight into the caller's buffer, without a message object and
// its copy of them in between.
#pragma once

#include <cstdint>
#include <span>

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

}  // namespace netservice::rpc
