/*
 * Parses a protobuf-encoded read reply straight from scattered buffers, and writes the framing
 * bytes that surround a reply's entries. For parsing, a Cursor walks the pieces, Key splits each
 * tag into field and wire type, and ParseReadReply then stores the value, copies the entries or
 * skips the field. Position narrows the cursor's limit to the nested message and widens it again
 * afterwards. Parsing stops at the first malformed or oversized field, with the fields and the
 * buffer possibly partly filled. Framing builds head and tail by hand and leaves the entries
 * between them to the caller.
 */
#include "platform/netservice/rpc/readreply.h"

#include <algorithm>
#include <cstring>

namespace netservice::rpc {
namespace {

// The ReadReply's and LogPosition's field numbers, as in station.proto.
enum : uint32_t { kResult = 1, kEntries = 2, kPosition = 3, kBytesAvailable = 4 };
enum : uint32_t { kFromStart = 1, kOffset = 2, kGeneration = 3 };
enum : uint32_t { kVarint = 0, kFixed64 = 1, kLengthDelimited = 2, kFixed32 = 5 };

// Reads through the pieces in order, never past `limit` bytes from the start.
class Cursor {
public:
    // The limit starts as the total size of the pieces, so a read that stays within it has a byte
    // to find.
    explicit Cursor(std::span<const std::span<const uint8_t>> pieces) : pieces_(pieces) {
        for (const auto& piece : pieces) limit_ += piece.size();
    }

    uint64_t consumed() const { return consumed_; }
    uint64_t limit() const { return limit_; }
    void set_limit(uint64_t limit) { limit_ = limit; }
    bool AtLimit() const { return consumed_ == limit_; }

    bool Byte(uint8_t& out) {
        if (consumed_ >= limit_) return false;
        // A loop, not a single step, because pieces may be empty. The limit check above guarantees
        // that a byte remains, so piece_ cannot run past the last piece.
        while (at_ >= pieces_[piece_].size()) {
            ++piece_;
            at_ = 0;
        }
        out = pieces_[piece_][at_++];
        ++consumed_;
        return true;
    }

    // Seven bits per byte, lowest group first, with the high bit set while more follow: 0xAC 0x02
    // gives 0x2C + (2 << 7) = 300. Of a tenth byte just the lowest bit still fits; the others are
    // shifted out.
    bool Varint(uint64_t& out) {
        out = 0;
        for (unsigned shift = 0; shift < 64; shift += 7) {
            uint8_t byte;
            if (!Byte(byte)) return false;
            out |= static_cast<uint64_t>(byte & 0x7F) << shift;
            if (!(byte & 0x80)) return true;
        }
        return false;  // longer than ten bytes
    }

    // Copies `count` bytes to `to`, or passes over them when `to` is null.
    bool Take(uint64_t count, uint8_t* to) {
        // Subtracting avoids the overflow that consumed_ + count could have with a count taken
        // from the wire; consumed_ does not exceed limit_.
        if (count > limit_ - consumed_) return false;
        consumed_ += count;
        while (count > 0) {
            if (at_ >= pieces_[piece_].size()) {
                ++piece_;
                at_ = 0;
                continue;
            }
            size_t step = static_cast<size_t>(std::min<uint64_t>(count, pieces_[piece_].size() - at_));
            if (to) {
                std::memcpy(to, pieces_[piece_].data() + at_, step);
                to += step;
            }
            at_ += step;
            count -= step;
        }
        return true;
    }

    // Passes over the value of a field that is not wanted.
    bool Skip(uint32_t wireType) {
        uint64_t value;
        switch (wireType) {
            case kVarint:
                return Varint(value);
            case kFixed64:
                return Take(8, nullptr);
            case kFixed32:
                return Take(4, nullptr);
            case kLengthDelimited:
                return Varint(value) && Take(value, nullptr);
            default:
                return false;  // groups are not used by this contract
        }
    }

private:
    std::span<const std::span<const uint8_t>> pieces_;
    size_t piece_ = 0;
    size_t at_ = 0;
    uint64_t consumed_ = 0;
    uint64_t limit_ = 0;
};

// A key holds the field number above three bits of wire type: 0x12 is field 2 (0x12 >> 3) of type
// 2 (0x12 & 7). Field number 0 is refused.
bool Key(Cursor& cursor, uint32_t& field, uint32_t& wireType) {
    uint64_t key;
    if (!cursor.Varint(key) || (key >> 3) == 0 || (key >> 3) > UINT32_MAX) return false;
    field = static_cast<uint32_t>(key >> 3);
    wireType = static_cast<uint32_t>(key & 7);
    return true;
}

// A LogPosition of `length` bytes, merged into `position`.
bool Position(Cursor& cursor, uint64_t length, LogPosition& position) {
    // Tested before the limit moves, so the nested message cannot reach beyond the enclosing one
    // and the addition below cannot overflow.
    if (length > cursor.limit() - cursor.consumed()) return false;
    uint64_t outer = cursor.limit();
    cursor.set_limit(cursor.consumed() + length);
    while (!cursor.AtLimit()) {
        uint32_t field, wireType;
        if (!Key(cursor, field, wireType)) return false;
        uint64_t value;
        if (wireType == kVarint && (field == kFromStart || field == kOffset || field == kGeneration)) {
            if (!cursor.Varint(value)) return false;
            if (field == kFromStart) position.fromStart = value != 0;
            if (field == kOffset) position.offset = value;
            if (field == kGeneration) position.generation = value;
        } else if (!cursor.Skip(wireType)) {
            return false;
        }
    }
    // The early returns leave the limit narrowed; the caller gives up the whole parse on them.
    cursor.set_limit(outer);
    return true;
}

void PutVarint(std::string& out, uint64_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<char>((value & 0x7F) | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<char>(value));
}

void PutKey(std::string& out, uint32_t field, uint32_t wireType) { PutVarint(out, (field << 3) | wireType); }

// A varint field, left out at its default of 0.
void PutNumber(std::string& out, uint32_t field, uint64_t value) {
    if (value == 0) return;
    PutKey(out, field, kVarint);
    PutVarint(out, value);
}

}  // namespace

void FrameReadReply(const ReadReplyFields& fields, bool withPosition, std::string& head, std::string& tail) {
    head.clear();
    tail.clear();
    PutNumber(head, kResult, fields.result);
    if (fields.entryBytes > 0) {
        PutKey(head, kEntries, kLengthDelimited);
        PutVarint(head, fields.entryBytes);
    }
    if (withPosition) {
        // The position's fields take at most 24 bytes, so its length is one
        // byte, written once they are.
        PutKey(tail, kPosition, kLengthDelimited);
        const size_t lengthAt = tail.size();
        tail.push_back('\0');
        PutNumber(tail, kFromStart, fields.position.fromStart ? 1 : 0);
        PutNumber(tail, kOffset, fields.position.offset);
        PutNumber(tail, kGeneration, fields.position.generation);
        // The length byte does not count itself: with just fromStart set, lengthAt is 1 and the
        // tail 4 bytes long, giving 2. The most is 2 bytes for fromStart and 11 each for the other
        // two, well below the 128 that would need a second length byte.
        tail[lengthAt] = static_cast<char>(tail.size() - lengthAt - 1);
    }
    PutNumber(tail, kBytesAvailable, fields.bytesAvailable);
}

ReplyParse ParseReadReply(std::span<const std::span<const uint8_t>> pieces, void* buffer, uint32_t size,
                          ReadReplyFields& fields) {
    fields = ReadReplyFields{};
    Cursor cursor(pieces);
    while (!cursor.AtLimit()) {
        uint32_t field, wireType;
        if (!Key(cursor, field, wireType)) return ReplyParse::malformed;
        uint64_t value;
        if (wireType == kVarint && (field == kResult || field == kBytesAvailable)) {
            if (!cursor.Varint(value)) return ReplyParse::malformed;
            (field == kResult ? fields.result : fields.bytesAvailable) = static_cast<uint32_t>(value);
        } else if (wireType == kLengthDelimited && field == kEntries) {
            if (!cursor.Varint(value)) return ReplyParse::malformed;
            // Refused before a byte is copied; the bound also makes the narrowing to 32 bits below
            // lossless.
            if (value > size) return ReplyParse::tooLarge;
            // A repeated entries field is copied from the start of the buffer again, and
            // entryBytes then gives the length of the later one.
            if (!cursor.Take(value, static_cast<uint8_t*>(buffer))) return ReplyParse::malformed;
            fields.entryBytes = static_cast<uint32_t>(value);
        } else if (wireType == kLengthDelimited && field == kPosition) {
            if (!cursor.Varint(value) || !Position(cursor, value, fields.position)) return ReplyParse::malformed;
        } else if (!cursor.Skip(wireType)) {
            return ReplyParse::malformed;
        }
    }
    return ReplyParse::ok;
}

}  // namespace netservice::rpc
