// The listing of error records: per record the program, the error code and
// the date and time, the message text, and the hexadecimal dump of the raw data.
#include <string>

#include "errorlog/errorlog.h"
#include "errorlog/record.h"
#include "output/listingframe.h"

namespace {
constexpr uint16_t kErrorHeaderId = 288;     // "Programm            Nachricht           Datum/Zeit"
constexpr uint16_t kErrorUnderlineId = 289;  // 49 underscores

void PutErrorRecord(ListingBuffer& out, const RecordHeader* header, uint16_t& dateResult) {
    const ErrorRecord& record = *AsErrorRecord(header);
    const std::string code = std::to_string(record.errorCode);
    const std::string dateTime = ListingDateTime(out, record.timeStamp, dateResult);
    PutEntryLine(out, {{0, ListingText(record.programName)}, {20, code}, {40, dateTime}});
    PutTextLines(out, record.messageText);
    if (record.dataLength != 0) {
        std::string dump = FormatHexDump(ErrorRecordData(record), record.dataLength);
        dump.append(kListingLineEnd);
        out.Put(dump);
    }
}

constexpr ListingLayout kErrorListing{kErrorHeaderId, kErrorUnderlineId, PutErrorRecord};
}  // namespace

uint16_t WriteErrorListing(RecordStore* store, const char* fileName) {
    return WriteListing(store, fileName, kErrorListing);
}
