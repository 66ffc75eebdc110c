// The in-place ordering pass that sorts blocks by row before gravity, simulation and hints.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace rules {

// Ascending by row, with exactly this unstable procedure: for last = n-1 down to 0, for
// i = 0..last, swap v[i] and v[last] when row(v[i]) > row(v[last]) (v[last] as it stands after
// earlier swaps). Blocks of equal row end in the order this leaves them; the tutorial and the
// hint pick blocks by list position, so std::sort or std::stable_sort must not replace it.
// `rowOf` is anything std::invoke accepts on an element (a lambda, or &Block::row for Block*).
// An ordered list is left as it is (the procedure swaps nothing on it), and the rows are read
// once; a pass that would swap nothing is skipped without reading its places.
template <class T, class RowOf>
void orderByRow(std::vector<T>& v, RowOf rowOf) {
    const auto byRow = [&](const T& a, const T& b) { return std::invoke(rowOf, a) < std::invoke(rowOf, b); };
    if (std::is_sorted(v.begin(), v.end(), byRow)) return;
    const int n = static_cast<int>(v.size());
    // The rows read once, beside the elements. A board holds at most 80 blocks: they fit on
    // the stack.
    std::array<int, 128> smallRows, smallSorted;
    std::vector<int> largeRows, largeSorted;
    int* rows = smallRows.data();
    int* sorted = smallSorted.data();
    if (v.size() > smallRows.size()) {
        largeRows.resize(v.size());
        largeSorted.resize(v.size());
        rows = largeRows.data();
        sorted = largeSorted.data();
    }
    // The rows in order: counted, when all are rows of a board (or a little past its top);
    // else by insertion.
    constexpr int kCounted = 16;
    std::array<int, kCounted> counts{};
    bool counted = true;
    for (int i = 0; i < n; ++i) {
        rows[i] = std::invoke(rowOf, v[static_cast<std::size_t>(i)]);
        if (static_cast<unsigned>(rows[i]) < static_cast<unsigned>(kCounted)) ++counts[static_cast<std::size_t>(rows[i])];
        else counted = false;
    }
    if (counted) {
        int k = 0;
        for (int r = 0; r < kCounted; ++r)
            for (int c = counts[static_cast<std::size_t>(r)]; c > 0; --c) sorted[k++] = r;
    } else {
        for (int i = 0; i < n; ++i) {
            int k = i;
            while (k > 0 && sorted[k - 1] > rows[i]) {
                sorted[k] = sorted[k - 1];
                --k;
            }
            sorted[k] = rows[i];
        }
    }
    for (int last = n - 1; last >= 0; --last) {
        // Each pass leaves the largest row of places 0..last at `last`, so before the pass
        // those places hold the last + 1 smallest rows, sorted[last] the largest of them. The
        // pass swaps nothing exactly when rows[last] already is that largest: skip it. The
        // passes that do swap are few (the lists come nearly ordered), so they swap in place.
        if (rows[last] == sorted[last]) continue;
        for (int i = 0; i < last; ++i) {
            if (rows[i] <= rows[last]) continue;
            std::swap(rows[i], rows[last]);
            std::swap(v[static_cast<std::size_t>(i)], v[static_cast<std::size_t>(last)]);
        }
    }
}

}  // namespace rules
