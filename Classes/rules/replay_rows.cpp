// The row generator's choices, followed as a set of states: each deal keeps the states that
// could have dealt the row, each moved on as the generator moves on after dealing it.
#include "Classes/rules/replay_rows.h"

#include <algorithm>
#include <array>
#include <utility>

#include "Classes/rules/fixed_rows.h"
#include "Classes/rules/pattern_library.h"
#include "Classes/rules/preview_cell.h"
#include "Classes/rules/row_chances.h"
#include "Classes/rules/scoring.h"

namespace rules {

namespace {

// A row's widths as one number (3 bits a cell), so that a row is compared with a table's
// rows by one comparison each.
unsigned widthKey(const RowPattern& widths) {
    unsigned key = 0;
    for (int c = 0; c < kCols; ++c) key |= static_cast<unsigned>(widths[static_cast<size_t>(c)] & 7) << (3 * c);
    return key;
}

struct Tables {
    std::array<unsigned, kLibraryRows> normal{}, hard{};
    std::array<unsigned, kFixedGroupCount * kFixedGroupSize> fixed{};
    // Library rows alike in both libraries lead to the same next rows: each is named by the
    // first such row, so that states differing only there are one.
    std::array<unsigned char, kLibraryRows> sameAs{};
    // Each library's rows by their widths, (key, row) in ascending order: the rows a dealt
    // row may be are found without reading the whole library.
    std::array<std::pair<unsigned, int>, kLibraryRows> normalByKey{}, hardByKey{};
    Tables() {
        for (int i = 0; i < kLibraryRows; ++i) {
            normal[static_cast<size_t>(i)] = widthKey(normalPatterns[static_cast<size_t>(i)]);
            hard[static_cast<size_t>(i)] = widthKey(hardPatterns[static_cast<size_t>(i)]);
            int first = i;
            for (int j = 0; j < i && first == i; ++j)
                if (normal[static_cast<size_t>(j)] == normal[static_cast<size_t>(i)] && hard[static_cast<size_t>(j)] == hard[static_cast<size_t>(i)]) first = j;
            sameAs[static_cast<size_t>(i)] = static_cast<unsigned char>(first);
        }
        for (size_t i = 0; i < fixed.size(); ++i) fixed[i] = widthKey(fixedRows[i]);
        for (int i = 0; i < kLibraryRows; ++i) {
            normalByKey[static_cast<size_t>(i)] = {normal[static_cast<size_t>(i)], i};
            hardByKey[static_cast<size_t>(i)] = {hard[static_cast<size_t>(i)], i};
        }
        std::sort(normalByKey.begin(), normalByKey.end());
        std::sort(hardByKey.begin(), hardByKey.end());
    }
};

const Tables& tables() {
    static const Tables t;
    return t;
}

// The last library row a level draws from: its own band or, by the lower-level draw, any
// band below it, which together run from row 0.
int lastRowForLevel(int level) { return normalBandForLevel(level).hi; }

bool hasBreakMark(const RowPattern& row) {
    return std::any_of(row.begin(), row.end(), [](int v) { return previewIsBreak(v); });
}

}  // namespace

DealableRows::DealableRows(const ReplayStart& start) {
    State s;
    s.hard = start.hardMode;
    s.last = tables().sameAs[static_cast<size_t>(std::clamp(start.lastPatternIndex, 0, kLibraryRows - 1))];
    s.fixed = start.fixedMode;
    if (s.fixed) {
        s.group = static_cast<unsigned char>(start.fixedGroup);
        s.index = static_cast<unsigned char>(start.fixedIndex);
    }
    states_.push_back(s);
}

std::string DealableRows::startProblem(const ReplayStart& start) {
    if (start.roundCount <= kFirstRoundsOfEasyRows && start.hardMode) return "the hard library in one of the first games";
    if (start.fixedMode && (start.fixedIndex < 1 || start.fixedIndex >= kFixedRunEnd))
        return "a fixed run at row " + std::to_string(start.fixedIndex) + " of its group";
    if (start.fixedChance != 0 && start.fixedChance != kFixedChanceNewGame && start.fixedChance != kFixedChanceFirstRounds)
        return "a fixed-run chance of " + std::to_string(start.fixedChance);
    return {};
}

void DealableRows::add(std::vector<State>& into, const State& s) const {
    if (std::find(into.begin(), into.end(), s) == into.end()) into.push_back(s);
}

void DealableRows::libraryChosen(int score, int best, int roundCount) {
    // As chooseLibrary decides; a second choice by chance has the same outcomes.
    bool choices[2] = {best >= kHardBestFloor && static_cast<double>(score) >= kHardScoreShare * static_cast<double>(best), true};
    int count = 1;
    if (roundCount <= kFirstRoundsOfEasyRows) choices[0] = false;
    else if (roundCount >= kRoundsBeforeHardByChance && !choices[0]) count = 2;
    next_.clear();
    for (State s : states_)
        for (int i = 0; i < count; ++i) {
            s.hard = choices[i];
            add(next_, s);
        }
    states_.swap(next_);
}

void DealableRows::resumed(const RowPattern& preview, int score, int best, int roundCount) {
    const Tables& t = tables();
    states_.clear();
    // The fresh generator's last library row is row 0, so its row is any other the level
    // reaches in the normal library.
    const unsigned first = t.normal[0];
    for (int i = 0; i <= lastRowForLevel(levelForScore(score)); ++i)
        if (t.normal[static_cast<size_t>(i)] != first) add(states_, State{false, t.sameAs[static_cast<size_t>(i)], false, 0, 0});
    // Or a run of any group began there: its first row was shown and replaced, its second
    // comes next, and the library row after the run must differ from row 0.
    if (!hasBreakMark(preview))
        for (int g = 1; g <= kFixedGroupCount; ++g) add(states_, State{false, t.sameAs[0], true, static_cast<unsigned char>(g), 1});
    libraryChosen(score, best, roundCount);
}

void DealableRows::dealLibraryRow(std::vector<State>& into, const State& from, unsigned key, int level) const {
    const Tables& t = tables();
    const auto& library = from.hard ? t.hard : t.normal;
    const int last = from.hard ? kHardPatternLast : lastRowForLevel(level);
    // A library row never repeats the one before it.
    const unsigned before = library[from.last];
    if (key == before) return;
    // Every row up to `last` with these widths, in the library's order.
    const auto& byKey = from.hard ? t.hardByKey : t.normalByKey;
    for (auto it = std::lower_bound(byKey.begin(), byKey.end(), std::pair<unsigned, int>{key, 0});
         it != byKey.end() && it->first == key && it->second <= last; ++it)
        add(into, State{from.hard, t.sameAs[static_cast<size_t>(it->second)], false, 0, 0});
}

bool DealableRows::deal(const RowPattern& row, int level, int fixedChance) {
    const Tables& t = tables();
    const unsigned key = widthKey(previewWidthRow(row));
    // A fixed run's rows enter without break marks, so a replay keeps them without.
    const bool fixedMayDeal = !hasBreakMark(row);
    next_.clear();
    for (const State& s : states_) {
        if (s.fixed) {
            const int next = s.index + 1;
            if (next < kFixedRunEnd) {
                if (fixedMayDeal && t.fixed[static_cast<size_t>(fixedGroupFirstRow(s.group) + s.index)] == key)
                    add(next_, State{s.hard, s.last, true, s.group, static_cast<unsigned char>(next)});
            } else {
                dealLibraryRow(next_, s, key, level);  // the run's last row is drawn over at once
            }
            continue;
        }
        // A run may begin here (normal library only), serving its group's first row.
        if (!s.hard && fixedChance > 0 && fixedMayDeal)
            for (int g = 1; g <= kFixedGroupCount; ++g)
                if (t.fixed[static_cast<size_t>(fixedGroupFirstRow(g))] == key) add(next_, State{false, s.last, true, static_cast<unsigned char>(g), 1});
        // Unless the chance is certain, a library row may come instead.
        if (s.hard || fixedChance <= 100) dealLibraryRow(next_, s, key, level);
    }
    if (next_.empty()) return false;
    states_.swap(next_);
    return true;
}

}  // namespace rules
