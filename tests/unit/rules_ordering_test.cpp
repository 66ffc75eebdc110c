// The ordering pass: sorted by row, with its own (unstable) order among equal rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "Classes/rules/ordering.h"

namespace {

struct Item {
    char name;
    int row;
};

std::string names(const std::vector<Item>& v) {
    std::string s;
    for (const Item& it : v) s += it.name;
    return s;
}

TEST(RulesOrdering, EqualRowsEndInThePassOrderNotTheStableOrder) {
    // last=3 (D0): A1 > D0 swaps, leaving D B C A; nothing else moves on later passes.
    std::vector<Item> v{{'A', 1}, {'B', 0}, {'C', 1}, {'D', 0}};
    std::vector<Item> stable = v;
    std::ranges::stable_sort(stable, {}, &Item::row);
    ASSERT_EQ(names(stable), "BDAC");
    rules::orderByRow(v, &Item::row);
    EXPECT_EQ(names(v), "DBCA");

    // last=4 (E0): A2 swaps to the end -> E B C D A; last=3 (D1): no swap;
    // last=2 (C0): B1 swaps with it -> E C B D A. A stable sort would give C E B D A.
    std::vector<Item> w{{'A', 2}, {'B', 1}, {'C', 0}, {'D', 1}, {'E', 0}};
    rules::orderByRow(w, [](const Item& it) { return it.row; });
    EXPECT_EQ(names(w), "ECBDA");
}

TEST(RulesOrdering, AnOrderedListKeepsItsOrderAmongEqualRows) {
    std::vector<Item> v{{'B', 0}, {'A', 0}, {'D', 1}, {'C', 1}, {'E', 1}};
    rules::orderByRow(v, &Item::row);
    EXPECT_EQ(names(v), "BADCE");
}

TEST(RulesOrdering, WorksOnPointersThroughAMemberPointer) {
    Item a{'a', 3}, b{'b', 1}, c{'c', 2};
    std::vector<Item*> v{&a, &b, &c};
    rules::orderByRow(v, &Item::row);
    EXPECT_EQ(v, (std::vector<Item*>{&b, &c, &a}));
}

TEST(RulesOrdering, SortsAnyListByRow) {
    std::mt19937 rng(7);
    for (int n : {0, 1, 2, 5, 17, 80}) {
        std::vector<Item> v;
        for (int i = 0; i < n; ++i) v.push_back({static_cast<char>('!' + i), static_cast<int>(rng() % 11) - 1});
        std::vector<Item> before = v;
        rules::orderByRow(v, &Item::row);
        EXPECT_TRUE(std::ranges::is_sorted(v, {}, &Item::row)) << n;
        EXPECT_TRUE(std::ranges::is_permutation(before, v, {}, &Item::name, &Item::name)) << n;
    }
}

// The procedure exactly as its comment writes it, swap by swap.
void writtenProcedure(std::vector<Item>& v) {
    for (int last = static_cast<int>(v.size()) - 1; last >= 0; --last)
        for (int i = 0; i <= last; ++i)
            if (v[static_cast<size_t>(i)].row > v[static_cast<size_t>(last)].row) std::swap(v[static_cast<size_t>(i)], v[static_cast<size_t>(last)]);
}

TEST(RulesOrdering, LeavesEveryListInTheWrittenProceduresOrder) {
    // Nearly ordered lists (a few blocks out of place, as after a fall or a push) and random
    // ones, short and longer than the pass keeps on the stack, rows on the board and past it.
    std::mt19937 rng(11);
    for (int n : {2, 3, 8, 25, 80, 128, 129, 200}) {
        for (int trial = 0; trial < 20; ++trial) {
            std::vector<Item> v;
            for (int i = 0; i < n; ++i) v.push_back({static_cast<char>('!' + i % 90), trial % 2 ? i * 10 / n : static_cast<int>(rng() % 10)});
            for (int moved = 0; moved < 3; ++moved) v[rng() % v.size()].row = static_cast<int>(rng() % 10);
            // Some with a row below the board or far above it (a damaged saved board's).
            if (trial % 5 == 4) v[rng() % v.size()].row = trial % 10 == 4 ? -2 : 40;
            std::vector<Item> expected = v;
            writtenProcedure(expected);
            rules::orderByRow(v, &Item::row);
            ASSERT_EQ(names(v), names(expected)) << n << " items, trial " << trial;
        }
    }
}

}  // namespace
