// Row-pattern decoding: the one rule every source of rows (grid, libraries, preview) is read by.
#include "Classes/rules/row_pattern.h"

namespace rules {

std::vector<BlockSpan> decodeRow(const RowPattern& row) {
    const RowSpans spans = rowSpans(row);
    return std::vector<BlockSpan>(spans.begin(), spans.end());
}

int firstMalformedBlock(const RowPattern& row) {
    // A cell outside 0..4 is always part of a block that is not whole: every non-zero cell
    // starts a block or is claimed by one, and a whole block's cells all hold its width.
    for (const BlockSpan& s : rowSpans(row)) {
        bool whole = s.width >= 1 && s.width <= 4 && s.col + s.width <= kCols;
        for (int k = 0; whole && k < s.width; ++k) whole = row[s.col + k] == s.width;
        if (!whole) return s.col;
    }
    return -1;
}

bool isWellFormedRow(const RowPattern& row) { return firstMalformedBlock(row) < 0; }

}  // namespace rules
