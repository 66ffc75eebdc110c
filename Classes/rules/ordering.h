// The in-place ordering pass that sorts blocks by row before gravity, simulation and hints.
#pragma once

#include <algorithm>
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
// once: the passes compare them n * n / 2 times.
template <class T, class RowOf>
void orderByRow(std::vector<T>& v, RowOf rowOf) {
    const auto byRow = [&](const T& a, const T& b) { return std::invoke(rowOf, a) < std::invoke(rowOf, b); };
    if (std::is_sorted(v.begin(), v.end(), byRow)) return;
    const int n = static_cast<int>(v.size());
    std::vector<int> rows(v.size());
    for (int i = 0; i < n; ++i) rows[i] = std::invoke(rowOf, v[i]);
    for (int last = n - 1; last >= 0; --last) {
        for (int i = 0; i <= last; ++i) {
            if (rows[i] > rows[last]) {
                using std::swap;
                swap(v[i], v[last]);
                swap(rows[i], rows[last]);
            }
        }
    }
}

}  // namespace rules
