// Message files: the parser, and every message filled with insertions taken
// from the input, into buffers of several capacities.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/msgfile/msgparse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    MessageTable table;
    if (ParseMessageFile(content, table) != 0) {
        if (!table.numbers.empty() || !table.pieces.empty()) abort();  // a refused file leaves no table
        return 0;
    }
    if (table.firstPiece.size() != table.numbers.size() + 1) abort();
    for (size_t i = 1; i < table.numbers.size(); ++i)
        if (table.numbers[i - 1] >= table.numbers[i]) abort();  // ascending, unique
    const char* insertions[9] = {"", "A", "%1", "%9%9%9", "ÄÖÜ", "1234567890", "x\r\ny", "%", "%%"};
    char buffer[512];
    for (size_t i = 0; i < table.numbers.size(); ++i) {
        const auto index = table.Find(table.numbers[i]);
        if (index != static_cast<ptrdiff_t>(i)) abort();
        for (size_t capacity : {size_t{1}, size_t{17}, size_t{256}, sizeof buffer}) {
            size_t length = 0;
            std::memset(buffer, 0x5A, sizeof buffer);
            const uint16_t count = static_cast<uint16_t>((i + capacity) % 10);
            const uint16_t result = FillMessage(table, index, insertions, count, buffer, capacity, &length);
            if (result == 0 && (length >= capacity || buffer[length] != '\0')) abort();
            for (size_t k = capacity; k < sizeof buffer; ++k)
                if (buffer[k] != 0x5A) abort();  // nothing written past the capacity
        }
    }
    return 0;
}
