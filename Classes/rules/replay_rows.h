// Whether the rows a replay deals are rows the row rules can deal. The game draws which rule
// deals a row (a library row, a fixed run's, which library), and a replay keeps only the rows,
// so this follows every state of the row generator that fits the rows so far and refuses a
// row that fits none.
#pragma once

#include <string>
#include <vector>

#include "Classes/rules/grid.h"
#include "Classes/rules/replay.h"

namespace rules {

class DealableRows {
public:
    // The generator's state at the replay's start, which the start names exactly.
    explicit DealableRows(const ReplayStart& start);

    // Why the start's generator state is one the rules never reach, empty when they do: the
    // first games deal only the normal library, a fixed run stands between its first and its
    // last row, and the run's chance is one of the values the rules give it.
    static std::string startProblem(const ReplayStart& start);

    // The rules choose the library again (the score passed the best); `score` and `best` are
    // the ones before the points that passed it.
    void libraryChosen(int score, int best, int roundCount);

    // The game was resumed (the app started again on its saved game), with `preview` the
    // row waiting below the board, and `score`, `best`, `roundCount` (already counted) as
    // they stand then. The setup throws the generator's state away: it deals one preview row
    // from a fresh generator (in the first games' rules: the normal library, a fixed run by
    // chance) and shows the saved one in its place, then chooses the library for the round.
    // Every state that can leave follows; a run begun there only where the preview row
    // enters as the replay holds it (a run's blocks enter without break marks).
    void resumed(const RowPattern& preview, int score, int best, int roundCount);

    // Deals `row` (preview cells: widths, colours, break marks) at this level and chance of a
    // fixed run: false, with the states left as they were, when no state that fits the rows
    // so far deals it.
    bool deal(const RowPattern& row, int level, int fixedChance);

    // How many generator states fit the rows so far (for tests: a few, never many).
    size_t states() const { return states_.size(); }

private:
    struct State {
        bool hard = false;
        unsigned char last = 0;   // the last library row, as the first index with its content in both libraries
        bool fixed = false;
        unsigned char group = 0;  // in a fixed run: its group and the index of its next row
        unsigned char index = 0;
        bool operator==(const State&) const = default;
    };
    void add(std::vector<State>& into, const State& s) const;
    void dealLibraryRow(std::vector<State>& into, const State& from, unsigned key, int level) const;

    std::vector<State> states_;
    std::vector<State> next_;
};

}  // namespace rules
