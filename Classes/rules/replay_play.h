// A replay played again on the rules: from its start, its actions one by one, each followed
// by the turn it starts until the board is at rest, with the replay's own rows dealt in
// place of generated ones. What the rules refuse stops it with one line saying which.
// docs/replay.md says what a replay played to its end proves.
#pragma once

#include <string>

#include "Classes/rules/game.h"
#include "Classes/rules/replay.h"

namespace rules {

// The model at the replay's start: the blocks of the start grid with their looks (in the
// saved board's order, ids from 1, no drift), the preview, score, best and the row rules'
// counters; at rest, in play after the tutorial, with no move to take back. Its rows are not
// given yet (playReplay gives the replay's).
Game gameAtReplayStart(const Replay& replay);

// What a re-play asks beyond the rules every replay must keep.
struct ReplayChecks {
    // Every row dealt is one the row rules can deal at that point (replay_rows.h).
    bool rowsTheRulesDeal = true;
    // The replay starts where every game starts: an empty board (which the first turn fills
    // from the replay's rows), score 0 and no continue taken. A replay from a later board
    // (a resumed game's, or one begun at the first move after the fill) holds a score and a
    // board it does not show how they were made, so a score ranked on the replay alone must
    // start from nothing.
    bool startsAtNewGame = false;
};

struct ReplayOutcome {
    bool ok = false;
    std::string refusal;  // one line; empty if ok
    // Where it stopped: after the last action when ok, else after the last one the rules
    // took. Its row generator's fields (library, fixed run, last row) are not the game's:
    // the rows were given, so none was drawn.
    Game final;
    int actionsPlayed = 0;
};

// Plays every action on gameAtReplayStart, the board settling after each as the game's does.
// A start on an empty board is a new game: its first turn runs (dealing the replay's first
// rows) before the first action. Refused: a replay the code cannot hold; any other start
// that is not at rest; a move that is not
// one `drop` takes (no block with its leftmost cell there, or a slide the rules stop); an
// undo with no move to take back; a continue before the game is over or with none left;
// a turn that needs a row past the replay's last, or rows left when the last action is
// played; and, unless the checks leave it out, a row the row rules cannot deal where it is
// dealt, or a start whose row generator stands where the rules never put it. Actions are counted from 1, rows and columns as stored (from 0, bottom row 0).
// A resume (the app started again on the saved game) changes no board: it counts the round,
// sets the row generator up as a fresh start does and chooses the library, takes back the
// continues taken and the move to take back, as the scene's setup does; refused at a game over.
// An action made after N steps of the turn (a move, an undo or a pick-up before the turn was
// over) comes after exactly N steps of the turn that follows the action before it, which then
// goes on after it; refused where the game would not have taken a touch: the turn over there
// (or N past its end), a row on its way in a moment after its step, an undo while the move's
// row is still due, a pick-up of no block or that ends no chain.
// A replay ends when its last action has been played and the board is at rest again.
ReplayOutcome playReplay(const Replay& replay, const ReplayChecks& checks = {});

// What a start on the saved game (the scene's setup) does to the model, the board aside: the
// round counted, the row generator as a fresh start sets it up, no continue taken, no move to
// take back, no chain; then the library chosen for the round. A replay's resume action.
void resumeAsTheSetupDoes(Game& g, RandomSource& random, Events& events);

// Whether two games stand the same as far as a replay can tell: the grid, every block's
// place, width, colour and break mark (whatever its id, its place in the list and its drift,
// which is drawn for the fall at the end and is no part of a replay), the preview's widths
// and colours (its marks show only once it is pushed, and a fixed run's never), score, best,
// phase and continues taken.
bool sameAsReplayed(const Game& a, const Game& b);

}  // namespace rules
