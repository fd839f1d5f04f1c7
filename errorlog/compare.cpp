// The comparison routines of faultview's four sort orders. They read only
// programName and timeStamp.
#include <cstddef>
#include <cstdint>

#include "errorlog/errorlog.h"
#include "errorlog/record.h"
#include "platform/base/base.h"

namespace {
inline unsigned char FoldAtoZ(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}

// Names compared byte by byte with A-Z folded to a-z; the byte after a lead
// byte of a double-byte character is compared unchanged; a shorter name goes first.
int CompareNames(const char* a, const char* b) {
    if (a == b) return 0;  // program names are kept once per pass
    const unsigned char* p = reinterpret_cast<const unsigned char*>(a ? a : "");
    const unsigned char* q = reinterpret_cast<const unsigned char*>(b ? b : "");
    bool trailByte = false;
    for (;; ++p, ++q) {
        const unsigned char x = trailByte ? *p : FoldAtoZ(*p);
        const unsigned char y = trailByte ? *q : FoldAtoZ(*q);
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
        trailByte = !trailByte && x >= 0x81 && IsDbcsLeadByte(x);  // lead bytes lie above 0x80
    }
}

inline int Ascending(uint32_t a, uint32_t b) { return a < b ? -1 : (a > b ? 1 : 0); }
}  // namespace

int CompareProgramOldest(const RecordHeader* a, const RecordHeader* b, void*) {
    const ErrorRecord* x = AsErrorRecord(a);
    const ErrorRecord* y = AsErrorRecord(b);
    if (const int names = CompareNames(x->programName, y->programName)) return names;
    return Ascending(x->timeStamp, y->timeStamp);
}

int CompareProgramNewest(const RecordHeader* a, const RecordHeader* b, void*) {
    const ErrorRecord* x = AsErrorRecord(a);
    const ErrorRecord* y = AsErrorRecord(b);
    if (const int names = CompareNames(x->programName, y->programName)) return names;
    return Ascending(y->timeStamp, x->timeStamp);
}

int CompareNewest(const RecordHeader* a, const RecordHeader* b, void*) {
    return Ascending(AsErrorRecord(b)->timeStamp, AsErrorRecord(a)->timeStamp);
}

int CompareOldest(const RecordHeader* a, const RecordHeader* b, void*) {
    return Ascending(AsErrorRecord(a)->timeStamp, AsErrorRecord(b)->timeStamp);
}

RecordComparator ErrorComparatorFor(uint8_t sortMode) {
    switch (sortMode) {
        case 1:
            return CompareProgramOldest;
        case 2:
            return CompareProgramNewest;
        case 3:
            return CompareNewest;
        default:
            return CompareOldest;
    }
}

namespace {
// The key form of the four orders: the rank of the program name and the
// time stamp, turned round for newest first.
struct ErrorKeys {
    TextRanks programs;
    bool byProgram = false, newestFirst = false;
};
ErrorKeys errorKeys;  // window thread

uint64_t ErrorKey(const RecordHeader* record, const void* context) {
    const auto& keys = *static_cast<const ErrorKeys*>(context);
    const uint32_t time = AsErrorRecord(record)->timeStamp;
    uint64_t key = keys.newestFirst ? ~time : time;
    if (keys.byProgram) key |= static_cast<uint64_t>(keys.programs.RankOf(record)) << 32;
    return key;
}
}  // namespace

bool SortErrorsByKey(RecordStore& store, RecordComparator comparator) {
    ErrorKeys& keys = errorKeys;
    keys.byProgram = comparator == CompareProgramOldest || comparator == CompareProgramNewest;
    keys.newestFirst = comparator == CompareProgramNewest || comparator == CompareNewest;
    if (!keys.byProgram && !keys.newestFirst && comparator != CompareOldest) return false;
    if (keys.byProgram && !keys.programs.Build(store, offsetof(ErrorRecord, programName), CompareNames, UINT32_MAX))
        return false;
    return store.SortByKey(ErrorKey, &keys);
}
