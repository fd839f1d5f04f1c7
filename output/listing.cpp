// The frame of the text listings of both log kinds.
#include "output/listingframe.h"

#include <array>
#include <cstring>
#include <memory>

#include "output/datetime.h"
#include "output/listing.h"
#include "output/output.h"
#include "resources/resources.h"

namespace {
constexpr size_t kEntryLineWidth = 78;
constexpr size_t kDateTimeBufferSize = 22;
constexpr size_t kTextIndent = 2;

void PutHeaders(ListingBuffer& out, uint16_t firstId, uint16_t secondId) {
    for (uint16_t id : {firstId, secondId}) {
        std::string header = LoadString(id);
        header.append(kListingLineEnd);
        out.Put(header);
    }
}
}  // namespace

ListingBuffer::ListingBuffer(ListingSink& sink) : sink_(sink) {
    // Room for one full batch is reserved up front. A piece that crosses the limit still lands
    // whole, so the text can grow past it.
    pending_.reserve(kFlushSize);
    countryResult_ = QueryCountryInfo(country_);
}

void ListingBuffer::Put(std::string_view piece) {
    pending_.append(piece);
    // The size is tested after the append, so a piece is never split between two writes. A
    // remainder below 64 KB stays here until the caller runs Flush; the class has no destructor
    // that would do it.
    if (pending_.size() >= kFlushSize) Flush();
}

void ListingBuffer::Flush() {
    if (pending_.empty()) return;
    sink_.Write(pending_);
    pending_.clear();
}

void PutEntryLine(ListingBuffer& out, std::initializer_list<ListingField> fields) {
    std::string line(kEntryLineWidth, ' ');
    for (const ListingField& field : fields) {
        // A text of 12 characters at column 70 ends at 82, so the 78 blanks grow to 82 first;
        // replace would otherwise start past the end or overwrite too little.
        if (field.column + field.text.size() > line.size())
            line.resize(field.column + field.text.size(), ' ');
        line.replace(field.column, field.text.size(), field.text);
    }
    line.append(kListingLineEnd);
    out.Put(line);
}

void PutTextLines(ListingBuffer& out, const char* text) {
    std::string lines(text && *text ? text : " ");
    // The line end goes on before wrapping and counts towards the 80: a text of 78 characters
    // stays on one line, one of 79 makes 81 and is wrapped.
    lines.append(kListingLineEnd);
    WrapListingText(lines, kTextIndent);
    out.Put(lines);
}

std::string ListingDateTime(const ListingBuffer& out, uint32_t timeStamp, uint16_t& result) {
    std::array<char, kDateTimeBufferSize> buffer{};
    int32_t timeValue;
    // The bits are taken over unchanged, so stamps from 0x80000000 up turn negative and get the
    // 1980 fallback of SplitLogTime.
    std::memcpy(&timeValue, &timeStamp, sizeof timeValue);
    LogTimeFields fields;
    SplitLogTime(&timeValue, fields);
    result = out.CountryResult();
    // If the country query failed, the buffer stays all zeros and the returned text is empty.
    if (result == 0) result = AssembleLogTime(fields, out.Country(), buffer.data(), buffer.size());
    return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
}

uint16_t WriteListing(RecordStore* store, const char* fileName, const ListingLayout& layout) {
    // This must precede the open, because a relative file name resolves against the current
    // directory.
    if (uint16_t result = ApplyLogDirectoryRule(); result != 0) return result;
    std::unique_ptr<ListingSink> sink;
    if (uint16_t result = OpenListingSink(fileName ? fileName : "", sink); result != 0) return result;

    uint16_t dateResult = 0;
    {
        ListingBuffer out(*sink);
        PutHeaders(out, layout.firstHeaderId, layout.secondHeaderId);
        if (store) {
            for (RecordHeader* record = store->First(); record; record = store->Next(record)) {
                layout.putRecord(out, record, dateResult);
            }
        }
        // Finish delivers only what the sink has received, so the last partial batch must go out
        // first.
        out.Flush();
    }
    // A write error outranks a date error, which does not stop the listing.
    if (uint16_t result = sink->Finish(); result != 0) return result;
    return dateResult;
}
