// The frame both log kinds' listings share: two header lines, then per record
// an entry line and its text wrapped at 80 characters; lines end with CR LF.
// Each kind writes its own records into the frame (audit/listing.cpp,
// errorlog/listing.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/window/recordstore.h"

class ListingSink;

constexpr std::string_view kListingLineEnd = "\r\n";
// The bytes of an entry line as the frame reckons them in advance.
constexpr size_t kListingEntryLineSize = 81 + kListingLineEnd.size();

// Collects the pieces of a listing and hands them to the sink in large writes.
class ListingBuffer {
public:
    explicit ListingBuffer(ListingSink& sink);
    void Put(std::string_view piece);
    void Flush();

private:
    static constexpr size_t kFlushSize = 64 * 1024;
    ListingSink& sink_;
    std::string pending_;
};

// A null text as the empty text.
inline std::string_view ListingText(const char* text) { return text ? std::string_view(text) : std::string_view(); }

// An entry line: 78 blanks with each field copied in at its column, in column
// order; a field that runs into the next column is overwritten there, and a
// field that runs past the 78 blanks makes the line as long as it needs.
struct ListingField {
    size_t column;
    std::string_view text;
};
void PutEntryLine(ListingBuffer& out, std::initializer_list<ListingField> fields);
// The record's text, or a single blank, with CR LF, wrapped with an indent of 2.
void PutTextLines(ListingBuffer& out, const char* text);
// About how long the text lines of a record's text are (reserving room once).
size_t WrappedSize(const char* text);
// Date and time text of a time stamp; `result` takes FormatLogTime's result.
std::string ListingDateTime(uint32_t timeStamp, uint16_t& result);

// What a kind puts into the frame.
struct ListingLayout {
    uint16_t firstHeaderId = 0, secondHeaderId = 0;
    // Writes one record's lines; `dateResult` takes the date formatting's result.
    void (*putRecord)(ListingBuffer& out, const RecordHeader* record, uint16_t& dateResult) = nullptr;
    // About how many bytes the record's lines take.
    size_t (*recordSize)(const RecordHeader* record) = nullptr;
};

// The common frame of both writers: the log directory, the target, the
// headers, one group per record of `store` (null: none) in its order, and the
// delivery. Returns the error of the directory query, of the open or of a
// write, else the result of the last date formatting.
uint16_t WriteListing(RecordStore* store, const char* fileName, const ListingLayout& layout);
