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
            unclaimed = v;
        }
        --unclaimed;
    }
    return spans;
}

bool isWellFormedRow(const RowPattern& row) {
    for (int v : row) {
        if (v < 0 || v > 4) return false;
    }
    for (const BlockSpan& s : decodeRow(row)) {
        if (s.col + s.width > kCols) return false;
        for (int k = 0; k < s.width; ++k) {
            if (row[s.col + k] != s.width) return false;
        }
    }
    return true;
}

}  // namespace rules
