// The in-place ordering pass that sorts blocks by row before gravity, simulation and hints.
#pragma once

#include <algorithm>
#include <array>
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
    // The passes run on (row, place) pairs, without branches on the rows, and the elements
    // move once at the end. A board holds at most 80 blocks: the pairs fit on the stack.
    std::array<int, 128> smallRows, smallFrom, smallSorted;
    std::vector<int> largeRows, largeFrom, largeSorted;
    int* rows = smallRows.data();
    int* from = smallFrom.data();  // from[p]: the element's place before ordering
    int* sorted = smallSorted.data();
    if (v.size() > smallRows.size()) {
        largeRows.resize(v.size());
        largeFrom.resize(v.size());
        largeSorted.resize(v.size());
        rows = largeRows.data();
        from = largeFrom.data();
        sorted = largeSorted.data();
    }
    for (int i = 0; i < n; ++i) {
        rows[i] = std::invoke(rowOf, v[i]);
        from[i] = i;
        // The rows in order, by insertion: the lists come nearly ordered.
        int k = i;
        while (k > 0 && sorted[k - 1] > rows[i]) {
            sorted[k] = sorted[k - 1];
            --k;
        }
        sorted[k] = rows[i];
    }
    for (int last = n - 1; last >= 0; --last) {
        // Each pass leaves the largest row of places 0..last at `last`, so before the pass
        // those places hold the last + 1 smallest rows, sorted[last] the largest of them. The
        // pass swaps nothing exactly when rows[last] already is that largest: skip it.
        if (rows[last] == sorted[last]) continue;
        // What the pass leaves at `last` as it goes: each swap takes the larger row there.
        int lastRow = rows[last], lastFrom = from[last];
        for (int i = 0; i < last; ++i) {
            const int r = rows[i], f = from[i];
            const bool swaps = r > lastRow;
            rows[i] = swaps ? lastRow : r;
            from[i] = swaps ? lastFrom : f;
            lastRow = swaps ? r : lastRow;
            lastFrom = swaps ? f : lastFrom;
        }
        rows[last] = lastRow;
        from[last] = lastFrom;
    }
    // The elements into their places, one cycle of the permutation at a time.
    for (int start = 0; start < n; ++start) {
        if (from[start] < 0 || from[start] == start) continue;
        T held = std::move(v[start]);
        int p = start;
        while (from[p] != start) {
            const int next = from[p];
            v[p] = std::move(v[next]);
            from[p] = -1;
            p = next;
        }
        v[p] = std::move(held);
        from[p] = -1;
    }
}

}  // namespace rules
