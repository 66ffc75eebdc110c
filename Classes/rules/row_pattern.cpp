// Row-pattern decoding: the one rule every source of rows (grid, libraries, preview) is read by.
#include "Classes/rules/row_pattern.h"

namespace rules {

std::vector<BlockSpan> decodeRow(const RowPattern& row) {
    std::vector<BlockSpan> spans;
    int unclaimed = 0;  // non-zero cells the current block still has to claim
    for (int c = 0; c < kCols; ++c) {
        const int v = row[c];
        if (v == 0) continue;
        if (unclaimed <= 0) {
            spans.push_back({c, v});
            // A cell below 1 (a damaged file) claims only itself; counting down from it would
            // overflow at the least int.
            unclaimed = v > 0 ? v : 1;
        }
        --unclaimed;
    }
    return spans;
}

int firstMalformedBlock(const RowPattern& row) {
    // A cell outside 0..4 is always part of a block that is not whole: every non-zero cell
    // starts a block or is claimed by one, and a whole block's cells all hold its width.
    for (const BlockSpan& s : decodeRow(row)) {
        bool whole = s.width >= 1 && s.width <= 4 && s.col + s.width <= kCols;
        for (int k = 0; whole && k < s.width; ++k) whole = row[s.col + k] == s.width;
        if (!whole) return s.col;
    }
    return -1;
}

bool isWellFormedRow(const RowPattern& row) { return firstMalformedBlock(row) < 0; }

}  // namespace rules
