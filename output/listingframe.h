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

#include "platform/base/base.h"
#include "platform/window/recordstore.h"

class ListingSink;

constexpr std::string_view kListingLineEnd = "\r\n";

// Collects the pieces of a listing and hands them to the sink in large
// writes; holds the country conventions, taken once for the whole listing.
class ListingBuffer {
public:
    explicit ListingBuffer(ListingSink& sink);
    void Put(std::string_view piece);
    void Flush();
    const CountryInfo& Country() const { return country_; }
    uint16_t CountryResult() const { return countryResult_; }  // of the query, 0 when it was answered

private:
    static constexpr size_t kFlushSize = 64 * 1024;
    ListingSink& sink_;
    std::string pending_;
    CountryInfo country_;
    uint16_t countryResult_ = 0;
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
// Date and time text of a time stamp in the listing's country conventions, as
// FormatLogTime makes it; `result` takes FormatLogTime's result.
std::string ListingDateTime(const ListingBuffer& out, uint32_t timeStamp, uint16_t& result);

// What a kind puts into the frame.
struct ListingLayout {
    uint16_t firstHeaderId = 0, secondHeaderId = 0;
    // Writes one record's lines; `dateResult` takes the date formatting's result.
    void (*putRecord)(ListingBuffer& out, const RecordHeader* record, uint16_t& dateResult) = nullptr;
};

// The common frame of both writers: the log directory, the target, the
// headers, one group per record of `store` (null: none) in its order, and the
// delivery. Returns the error of the directory query, of the open or of a
// write, else the result of the last date formatting.
uint16_t WriteListing(RecordStore* store, const char* fileName, const ListingLayout& layout);
