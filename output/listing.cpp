// The text listings of both log kinds: two header lines, then per record an
// entry line, its text wrapped at 80 characters, and for error records the
// hexadecimal dump of the raw data. Lines end with CR LF.
#include "output/listing.h"

#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "audit/record.h"
#include "errorlog/errorlog.h"
#include "errorlog/record.h"
#include "output/output.h"
#include "resources/resources.h"
#include "shell/state.h"

namespace {

constexpr size_t kEntryLineWidth = 78;
constexpr size_t kDateTimeBufferSize = 22;
constexpr uint16_t kDateTimeStyle = 1;
constexpr size_t kTextIndent = 2;
constexpr std::string_view kLineEnd = "\r\n";
constexpr uint16_t kErrorHeaderId = 288;     // "Programm            Nachricht           Datum/Zeit"
constexpr uint16_t kErrorUnderlineId = 289;  // 49 underscores
constexpr uint16_t kAuditHeaderId = 358;     // "Benutzer-ID          Datenstation    Typ ..."
constexpr uint16_t kAuditUnderlineId = 359;  // 74 underscores

// Collects the pieces of a listing and hands them to the sink in large writes.
class ListingBuffer {
public:
    explicit ListingBuffer(ListingSink& sink) : sink_(sink) { pending_.reserve(kFlushSize); }
    void Put(std::string_view piece) {
        pending_.append(piece);
        if (pending_.size() >= kFlushSize) Flush();
    }
    void Flush() {
        if (pending_.empty()) return;
        sink_.Write(pending_);
        pending_.clear();
    }

private:
    static constexpr size_t kFlushSize = 64 * 1024;
    ListingSink& sink_;
    std::string pending_;
};

std::string_view TextOf(const char* text) { return text ? std::string_view(text) : std::string_view(); }

// An entry line: 78 blanks with each field copied in at its column, in column
// order; a field that runs into the next column is overwritten there, and a
// field that runs past the 78 blanks makes the line as long as it needs.
struct LineField {
    size_t column;
    std::string_view text;
};
void PutEntryLine(ListingBuffer& out, std::initializer_list<LineField> fields) {
    std::string line(kEntryLineWidth, ' ');
    for (const LineField& field : fields) {
        if (field.column + field.text.size() > line.size())
            line.resize(field.column + field.text.size(), ' ');
        line.replace(field.column, field.text.size(), field.text);
    }
    line.append(kLineEnd);
    out.Put(line);
}

// The record's text, or a single blank, with CR LF, wrapped with an indent of 2.
void PutTextLines(ListingBuffer& out, const char* text) {
    std::string lines(text && *text ? text : " ");
    lines.append(kLineEnd);
    WrapListingText(lines, kTextIndent);
    out.Put(lines);
}

// Date and time text of a time stamp; `result` takes FormatLogTime's result.
std::string DateTimeText(uint32_t timeStamp, uint16_t& result) {
    std::array<char, kDateTimeBufferSize> buffer{};
    int32_t timeValue;
    std::memcpy(&timeValue, &timeStamp, sizeof timeValue);
    result = FormatLogTime(&timeValue, buffer.data(), buffer.size(), kDateTimeStyle);
    return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
}

void PutHeaders(ListingBuffer& out, uint16_t firstId, uint16_t secondId) {
    for (uint16_t id : {firstId, secondId}) {
        std::string header = LoadString(id);
        header.append(kLineEnd);
        out.Put(header);
    }
}

// About how long a record's text lines are: the text with its line ends and
// the indents its wrapping adds. With the entry line, this makes room for the
// listing at once.
size_t WrappedSize(const char* text) {
    const size_t length = text ? std::strlen(text) : 1;
    return length + kLineEnd.size() + (length / 80 + 1) * (kLineEnd.size() + kTextIndent);
}
constexpr size_t kEntryLineSize = 81 + kLineEnd.size();

// The common frame of both writers: the log directory, the target, the
// headers, one group per record in the view's order, and the delivery.
// Returns the error of the directory query, of the open or of a write, else
// the result of the last date formatting.
template <typename PutRecord, typename RecordSize>
uint16_t WriteListing(const char* fileName, uint16_t firstHeaderId, uint16_t secondHeaderId,
                      PutRecord putRecord, RecordSize recordSize) {
    if (uint16_t result = ApplyLogDirectoryRule(); result != 0) return result;
    std::unique_ptr<ListingSink> sink;
    if (uint16_t result = OpenListingSink(fileName ? fileName : "", sink); result != 0) return result;

    uint16_t dateResult = 0;
    {
        RecordStore* store = ViewStore();
        if (store) {
            size_t expected = 0;
            for (RecordHeader* record = store->First(); record; record = store->Next(record)) {
                expected += recordSize(record);
            }
            sink->Reserve(expected + 2 * kEntryLineSize);  // and the headers
        }
        ListingBuffer out(*sink);
        PutHeaders(out, firstHeaderId, secondHeaderId);
        if (store) {
            for (RecordHeader* record = store->First(); record; record = store->Next(record)) {
                putRecord(out, record, dateResult);
            }
        }
        out.Flush();
    }
    if (uint16_t result = sink->Finish(); result != 0) return result;
    return dateResult;
}

}  // namespace

uint16_t WriteErrorListing(const char* fileName) {
    return WriteListing(
        fileName, kErrorHeaderId, kErrorUnderlineId,
        [](ListingBuffer& out, RecordHeader* header, uint16_t& dateResult) {
            const ErrorRecord& record = *AsErrorRecord(header);
            const std::string code = std::to_string(record.errorCode);
            const std::string dateTime = DateTimeText(record.timeStamp, dateResult);
            PutEntryLine(out, {{0, TextOf(record.programName)}, {20, code}, {40, dateTime}});
            PutTextLines(out, record.messageText);
            if (record.dataLength != 0) {
                std::string dump = FormatHexDump(ErrorRecordData(record), record.dataLength);
                dump.append(kLineEnd);
                out.Put(dump);
            }
        },
        [](const RecordHeader* header) {
            const ErrorRecord& record = *AsErrorRecord(header);
            return kEntryLineSize + WrappedSize(record.messageText) + (record.dataLength + 15) / 16 * 74 + 2;
        });
}

uint16_t WriteAuditListing(const char* fileName) {
    return WriteListing(
        fileName, kAuditHeaderId, kAuditUnderlineId,
        [](ListingBuffer& out, RecordHeader* header, uint16_t& dateResult) {
            const AuditRecord& record = *AsAuditRecord(header);
            const std::string dateTime = DateTimeText(record.timeStamp, dateResult);
            PutEntryLine(out, {{0, TextOf(record.userId)},
                               {20, TextOf(record.workstation)},
                               {37, TextOf(record.eventText)},
                               {64, dateTime}});
            PutTextLines(out, record.description);
        },
        [](const RecordHeader* header) {
            return kEntryLineSize + WrappedSize(AsAuditRecord(header)->description);
        });
}

uint16_t WriteListingOfKind(const char* fileName) {
    return LogKind == LOGKIND_AUDIT ? WriteAuditListing(fileName) : WriteErrorListing(fileName);
}
