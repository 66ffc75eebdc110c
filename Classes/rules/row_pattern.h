// Decoding a row pattern into its blocks, and checking that a row is well formed.
#pragma once

#include <vector>

#include "Classes/rules/grid.h"

namespace rules {

struct BlockSpan {
    int col;    // leftmost column
    int width;  // cells covered
    bool operator==(const BlockSpan&) const = default;
};

// Block starts, left to right. A block starts at the first non-zero cell and at every later
// non-zero cell once the previous block has claimed `width` non-zero cells. On a well-formed
// row this is simply: a run of k cells holding v is k / v blocks of width v. Malformed rows
// decode without fault but the result means nothing; check them with isWellFormedRow.
std::vector<BlockSpan> decodeRow(const RowPattern& row);

// Every cell is 0..4, and every decoded block has exactly `width` adjacent cells, all
// holding `width`, inside the row.
bool isWellFormedRow(const RowPattern& row);
// The leftmost column of the first decoded block that is not whole (its width outside 1..4,
// running past the edge, or a cell not holding its width); -1 when the row is well formed.
int firstMalformedBlock(const RowPattern& row);

}  // namespace rules
