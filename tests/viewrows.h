// What a user sees of the records of a store, row by row in its order: the
// cell of every column, then what `more` adds of a record (texts that only
// the details show). Two stores show the same when their rows are equal.
#pragma once

#include <string>
#include <vector>

#include "platform/window/recordstore.h"

namespace testing_support {

inline std::vector<std::string> ViewRows(const RecordStore& store, std::string (*more)(const RecordHeader*)) {
    std::vector<std::string> rows;
    for (uint32_t i = 0; i < store.Count(); ++i) {
        std::string row;
        for (uint32_t column = 0; column < store.Columns().size(); ++column)
            row += store.CellText(store.At(i), column) + "|";
        rows.push_back(row + more(store.At(i)));
    }
    return rows;
}

}  // namespace testing_support
