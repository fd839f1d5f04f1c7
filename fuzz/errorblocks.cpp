// faultview's block decoder over any log bytes, with the presentation of
// every record (view cells, details texts: message, explanation, raw data
// dump), the sort orders and the listing.
#include <cstdint>

#include "errorlog/errorlog.h"
#include "fuzz/blockpass.h"

namespace {
constexpr uint8_t kSortModes[] = {1, 2, 3, 4};

void PresentDetails(const RecordHeader* record) { ShowErrorDetails(nullptr, record); }

const fuzzing::KindUnderTest kErrors{DecodeErrorBlock, BuildErrorBlock,       SetErrorColumns,
                                     kSortModes,       std::size(kSortModes), ErrorComparatorFor,
                                     SortErrorsByKey,  PresentDetails,        WriteErrorListing};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::RunPass(kErrors, data, size);
    return 0;
}
