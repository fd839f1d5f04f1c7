// The eight comparison routines of the sort orders: optional grouping by user
// ID and by event name (ascending, letters A-Z folded), then the time stamp,
// oldest or newest first.
#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <utility>

#include "audit/audit.h"
#include "audit/texts.h"
#include "platform/base/base.h"

namespace {
// Lower case for A-Z only.
inline unsigned Fold(unsigned c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// The first byte of a double-byte character (lead bytes lie above 0x80 in
// every double-byte code page).
inline bool StartsDoubleByte(const unsigned char* p) { return p[0] >= 0x80 && p[1] && IsDbcsLeadByte(p[0]); }

inline int Sign(unsigned a, unsigned b) { return a < b ? -1 : 1; }

// Compares two texts without regard to the case of A-Z; the bytes of a
// double-byte character compare as they are. Null compares as the empty text.
int CompareFolded(const char* first, const char* second) {
    const auto* a = reinterpret_cast<const unsigned char*>(first ? first : "");
    const auto* b = reinterpret_cast<const unsigned char*>(second ? second : "");
    if (a == b) return 0;
    while (true) {
        const bool doubleA = StartsDoubleByte(a);
        const bool doubleB = StartsDoubleByte(b);
        const unsigned ca = doubleA ? a[0] : Fold(a[0]);
        const unsigned cb = doubleB ? b[0] : Fold(b[0]);
        if (ca != cb) return Sign(ca, cb);
        if (ca == 0) return 0;
        ++a;
        ++b;
        if (doubleA && doubleB) {
            if (*a != *b) return Sign(*a, *b);
            ++a;
            ++b;
        }
    }
}

inline int CompareTimes(const AuditRecord* a, const AuditRecord* b) {
    if (a->timeStamp == b->timeStamp) return 0;
    return a->timeStamp < b->timeStamp ? -1 : 1;
}

template <bool byUser, bool byEvent, bool newestFirst>
int CompareBy(const RecordHeader* first, const RecordHeader* second, void*) {
    const AuditRecord* a = AsAuditRecord(first);
    const AuditRecord* b = AsAuditRecord(second);
    if constexpr (byUser) {
        if (const int order = CompareFolded(a->userId, b->userId)) return order;
    }
    if constexpr (byEvent) {
        if (a->eventType != b->eventType) {
            if (const int order = CompareFolded(AuditEventText(a->eventType), AuditEventText(b->eventType)))
                return order;
        }
    }
    return newestFirst ? -CompareTimes(a, b) : CompareTimes(a, b);
}
}  // namespace

int CompareAuditTexts(const char* a, const char* b) { return CompareFolded(a, b); }

int CompareAuditUserOldest(const RecordHeader* a, const RecordHeader* b, void* u) {
    return CompareBy<true, false, false>(a, b, u);
}
int CompareAuditUserEventOldest(const RecordHeader* a, const RecordHeader* b, void* u) {
    return CompareBy<true, true, false>(a, b, u);
}
int CompareAuditEventOldest(const RecordHeader* a, const RecordHeader* b, void* u) {
    return CompareBy<false, true, false>(a, b, u);
}
int CompareAuditOldest(const RecordHeader* a, const RecordHeader* b, void* u) {
    return CompareBy<false, false, false>(a, b, u);
}
int CompareAuditUserNewest(const RecordHeader* a, const RecordHeader* b, void* u) {
    return CompareBy<true, false, true>(a, b, u);
}
int CompareAuditUserEventNewest(const RecordHeader* a, const RecordHeader* b, void* u) {
    return CompareBy<true, true, true>(a, b, u);
}
int CompareAuditEventNewest(const RecordHeader* a, const RecordHeader* b, void* u) {
    return CompareBy<false, true, true>(a, b, u);
}
int CompareAuditNewest(const RecordHeader* a, const RecordHeader* b, void* u) {
    return CompareBy<false, false, true>(a, b, u);
}

RecordComparator AuditComparatorFor(uint8_t sortMode) {
    switch (sortMode) {
        case 1:
            return CompareAuditUserOldest;
        case 11:
            return CompareAuditUserEventOldest;
        case 12:
            return CompareAuditEventOldest;
        case 2:
            return CompareAuditUserNewest;
        case 21:
            return CompareAuditUserEventNewest;
        case 22:
            return CompareAuditEventNewest;
        case 23:
            return CompareAuditNewest;
        default:
            return CompareAuditOldest;  // 13, and any code not in the table
    }
}

namespace {
// The key form of the eight orders: the rank of the user ID (24 bits), the
// rank of the event name (8 bits) and the time stamp, turned round for
// newest first, in one key. Ranks come from the comparators' own text order.
struct AuditKeys {
    TextRanks users;
    std::array<uint8_t, kAuditEventTypeCount> eventRanks{};  // by type (20 and above share the last)
    bool byUser = false, byEvent = false, newestFirst = false;
};

// Ranks the event names of the types as CompareAuditTexts orders them; equal names share a rank.
void RankEventNames(std::array<uint8_t, kAuditEventTypeCount>& ranks) {
    std::array<uint16_t, kAuditEventTypeCount> types;
    for (uint16_t type = 0; type < types.size(); ++type) types[type] = type;
    std::stable_sort(types.begin(), types.end(), [](uint16_t a, uint16_t b) {
        return CompareAuditTexts(AuditEventText(a), AuditEventText(b)) < 0;
    });
    uint8_t rank = 0;
    for (size_t i = 0; i < types.size(); ++i) {
        if (i > 0 && CompareAuditTexts(AuditEventText(types[i - 1]), AuditEventText(types[i])) != 0) ++rank;
        ranks[types[i]] = rank;
    }
}
AuditKeys auditKeys;  // window thread

uint64_t AuditKey(const RecordHeader* record, const void* context) {
    const auto& keys = *static_cast<const AuditKeys*>(context);
    const uint32_t time = AsAuditRecord(record)->timeStamp;
    uint64_t key = keys.newestFirst ? ~time : time;
    if (keys.byEvent) {
        const uint16_t type = AsAuditRecord(record)->eventType;
        key |= static_cast<uint64_t>(keys.eventRanks[type < kAuditEventTypeCount ? type : kAuditEventTypeCount - 1])
               << 32;
    }
    if (keys.byUser) key |= static_cast<uint64_t>(keys.users.RankOf(record)) << 40;
    return key;
}
}  // namespace

bool SortAuditByKey(RecordStore& store, RecordComparator comparator) {
    static const std::pair<RecordComparator, uint8_t> kOrders[] = {
        {CompareAuditUserOldest, 1}, {CompareAuditUserEventOldest, 11}, {CompareAuditEventOldest, 12},
        {CompareAuditOldest, 13},    {CompareAuditUserNewest, 2},       {CompareAuditUserEventNewest, 21},
        {CompareAuditEventNewest, 22}, {CompareAuditNewest, 23}};
    const auto* order = std::find_if(std::begin(kOrders), std::end(kOrders),
                                     [comparator](const auto& o) { return o.first == comparator; });
    if (order == std::end(kOrders)) return false;
    const AuditSortChoice choice = AuditSortChoiceFor(order->second);
    AuditKeys& keys = auditKeys;
    keys.byUser = choice.byUser;
    keys.byEvent = choice.byEvent;
    keys.newestFirst = !choice.oldestFirst;
    if (keys.byUser && !keys.users.Build(store, offsetof(AuditRecord, userId), CompareAuditTexts, 1u << 24))
        return false;
    if (keys.byEvent) RankEventNames(keys.eventRanks);
    return store.SortByKey(AuditKey, &keys);
}
