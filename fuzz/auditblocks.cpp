// trailview's block decoder over any log bytes, with the presentation of
// every record (view cells, details texts with durations), the sort orders
// and the listing.
#include <cstdint>

#include "audit/audit.h"
#include "fuzz/blockpass.h"

namespace {
constexpr uint8_t kSortModes[] = {1, 11, 12, 13, 2, 21, 22, 23};

void PresentDetails(const RecordHeader* record) { FillAuditDetails(AsAuditRecord(record), nullptr); }

const fuzzing::KindUnderTest kAudit{DecodeAuditBlock, BuildAuditBlock,       SetAuditColumns,
                                    kSortModes,       std::size(kSortModes), AuditComparatorFor,
                                    SortAuditByKey,   PresentDetails,        WriteAuditListing};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::RunPass(kAudit, data, size);
    return 0;
}
