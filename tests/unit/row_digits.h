// Rows written as eight digits ("22033322"), for the rules tests' tables.
#pragma once

#include <string_view>

#include "Classes/rules/row_pattern.h"

namespace rules_test {

inline rules::RowPattern digits(std::string_view s) {
    rules::RowPattern row{};
    for (int c = 0; c < rules::kCols; ++c) row[c] = s[c] - '0';
    return row;
}

inline bool isZero(const rules::RowPattern& row) { return row == rules::RowPattern{}; }

}  // namespace rules_test
