// Decoding a row pattern into its blocks, and checking that a row is well formed.
#pragma once

#include <array>
#include <cstddef>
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

// The same spans in a fixed array, for the turn's hot paths that must not allocate.
struct RowSpans {
    std::array<BlockSpan, kCols> span{};
    int count = 0;
    const BlockSpan* begin() const { return span.data(); }
    const BlockSpan* end() const { return span.data() + count; }
};
constexpr RowSpans rowSpans(const RowPattern& row) {
    RowSpans out;
    int unclaimed = 0;  // non-zero cells the current block still has to claim
    for (int c = 0; c < kCols; ++c) {
        const int v = row[c];
        if (v == 0) continue;
        if (unclaimed <= 0) {
            out.span[static_cast<std::size_t>(out.count++)] = BlockSpan{c, v};
            // A cell below 1 (a damaged file) claims only itself; counting down from it would
            // overflow at the least int.
            unclaimed = v > 0 ? v : 1;
        }
        --unclaimed;
    }
    return out;
}

// Every cell is 0..4, and every decoded block has exactly `width` adjacent cells, all
// holding `width`, inside the row.
bool isWellFormedRow(const RowPattern& row);
// The leftmost column of the first decoded block that is not whole (its width outside 1..4,
// running past the edge, or a cell not holding its width); -1 when the row is well formed.
int firstMalformedBlock(const RowPattern& row);

}  // namespace rules
