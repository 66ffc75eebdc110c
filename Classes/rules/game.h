// The game's state and rules as one value: the grid and its blocks, the preview row, the
// scores, the turn flags and the row generator. Operations change it and append events saying
// what happened; they take no time: the view decides how long each event plays. A copy is a
// snapshot, and two games compare equal when every part of their state does.
//
// A turn is a release (drop) and then steps until one changes nothing (settle). Each step is
// what the play scene's turn driver does at one of its ticks while the board is at rest:
// a gravity pass, else a clearing wave, else the end of the game, else the incoming rows and
// the stack rule. Random numbers come from the caller's source, drawn in the order and with
// the ranges the game has always drawn them.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "Classes/rules/game_events.h"
#include "Classes/rules/grid.h"
#include "Classes/rules/row_chances.h"

namespace rules {

// Uniform integers, as engine::randomInt draws them: the closed range [lo, hi].
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual int draw(int lo, int hi) = 0;
};

struct GameBlock {
    int id = 0;
    int row = 0;  // may stand past the top row only if a push ever carried it there
    int col = 0;  // leftmost column
    int width = 1;
    int colour = 1;  // 1..5
    bool breakMark = false;
    // The sideways speed of its fall at the end of the game. Drawn when the block is made,
    // as the game has always drawn it, so every later number of the stream stays where it was.
    int drift = 0;
    bool operator==(const GameBlock&) const = default;
};

// The range of that draw.
constexpr int kDriftRange = 600;

// Rows handed to the game to deal in place of generated ones (a replay's), taken in order
// whenever the rules deal a preview row. A given row is taken as it is: nothing is drawn
// for it, and the break marks of its cells are the ones its blocks enter with (a fixed run's
// rows, whose marks the game never shows, come without). With none given the rules
// generate rows as always.
struct GivenRows {
    std::vector<RowPattern> rows;
    std::size_t taken = 0;
    // With every row taken, a deal deals nothing (the preview stays) and counts in `missing`,
    // instead of going back to generated rows.
    bool only = false;
    int missing = 0;

    bool left() const { return taken < rows.size(); }
    bool operator==(const GivenRows&) const = default;
};

// What a step taken without its events still tells (Game::stepQuietly), and what it knows
// for the next quiet step of the same turn.
struct StepNotes {
    // The library was chosen again on the way (a LibraryChosen event). Set by the step,
    // cleared by the caller.
    bool libraryChosen = false;
    // No block can fall: a gravity pass left none (one pass in row order settles the board)
    // and nothing since made one (a push keeps it when the former bottom row's blocks stand
    // on the new row): the next pass only orders the list. Good only for the next quiet step
    // of the same game, nothing else changing it in between; fresh notes for any other.
    bool nothingCanFall = false;
    // The block list is in row order (as the pass orders it), which the next pass then
    // leaves as it is. Good for the same steps as nothingCanFall.
    bool listOrdered = false;
};

// The scene's states as the rules see them (its Waiting is view timing between tutorial steps).
enum class Phase { TutorialStep1, TutorialStep2, TutorialStep3, Playing, Over };

// Continues a game may take; the rows the tutorial's steps bring in.
constexpr int kMaxContinues = 3;
constexpr int kTutorialPendingRowsStep2 = 5;
constexpr int kTutorialPendingRowsStep3 = 1;

class Game {
public:
    // --- board -----------------------------------------------------------------------------
    Grid grid{};
    // In the scene's list order: gravity sorts it by row, new rows come in at its front, and
    // the tutorial and the hint pick blocks by their place in it.
    std::vector<GameBlock> blocks;
    int nextBlockId = 1;
    // The row waiting below the board, each cell encoded as in preview_cell.h.
    RowPattern preview{};

    // --- scores ----------------------------------------------------------------------------
    int score = 0;
    int best = 0;
    int combo = 0;       // waves since the last move
    int soundLevel = 0;  // rows cleared since the last move, at most 6

    // --- flow and turn flags ---------------------------------------------------------------
    Phase phase = Phase::Playing;
    bool tutorialFinished = true;
    bool rowPending = false;      // a row comes in at the next step (a move, a combo, the stack rule)
    bool twoRowsPending = false;  // the tutorial's combo: two rows at once
    int pendingRows = 0;          // the tutorial's rows still to come
    // A row comes in a moment after the last step, before the next one: the second of two
    // rows, or the row after a lone row. The view pushes it then (pushLateRow); the next step
    // pushes it first if nobody did.
    bool lateRowDue = false;
    int continueCount = 0;

    // --- undo ------------------------------------------------------------------------------
    bool hasLastStep = false;
    bool lastStepUsed = false;
    Grid undoGrid{};
    std::vector<GameBlock> undoBlocks;

    // --- row generator ---------------------------------------------------------------------
    int roundCount = 1;
    bool hardMode = false;  // also which library rows are drawn from
    int lastPatternIndex = 0;
    int tutorialRowIndex = 0;
    bool fixedMode = false;
    int fixedGroup = 1;  // 1..kFixedGroupCount
    int fixedIndex = 0;
    int fixedCount = kFixedRunEnd;
    int fixedChance = kFixedChanceNewGame;
    GivenRows givenRows;

    bool operator==(const Game&) const = default;

    // --- queries ---------------------------------------------------------------------------
    int level() const;
    int stackHeight() const { return maxRow(grid); }
    // The index in `blocks` of the block with that id, -1 for none.
    int indexOf(int blockId) const;
    // Whether a release of blocks[index] at `column` is a move the rules take: the game is
    // not over, the block is on the board, and every cell it slides over is empty.
    bool canDrop(int index, int column) const;

    // --- operations ------------------------------------------------------------------------
    // A block taken in hand: a new chain begins (combo and sound level 0), whether a move
    // follows or the block goes back where it was.
    void pickUp();
    // A release of blocks[index] with its leftmost cell at `column`. A refused one (see
    // canDrop, or the block's own column) changes nothing and returns false.
    bool drop(int index, int column, Events& out);
    // One tick of the turn driver; false when it changed nothing (the board is at rest).
    bool step(RandomSource& random, Events& out);
    // The same step, to the same state with the same draws, building none of its events:
    // for a caller that reads none (the replay check), told only what `notes` holds.
    bool stepQuietly(RandomSource& random, StepNotes& notes);
    // The row a step left due a moment later (lateRowDue), pushed now; false when none was.
    bool pushLateRow(RandomSource& random, Events& out);
    // Steps until the board is at rest, each late row right after its step.
    void settle(RandomSource& random, Events& out);
    // Play on after the end: the bottom rows go (4, 3, then 2 for the first, second and third
    // continue). Refused (false, no change) unless the game is over with a continue left.
    bool continueGame(Events& out);
    // The end is final (GameEnded): no continue will be taken. Refused (false) unless the
    // game is over; the state stays as it is.
    bool endGame(Events& out);
    // The board (blocks with their colours and break marks) before the last move, once per
    // move; scores, preview and generator go on as they are. The blocks come back bottom row
    // first, left to right, each made anew (a new drift drawn). False, with no change, when
    // there is no move to take back or it was taken back already.
    bool undo(RandomSource& random, Events& out);
    // A new game on an empty board (the preview row stays), `roundCount` being the stored
    // count of games begun, this one included.
    void newGame(int round, RandomSource& random, Events& out);

    // --- the row generator's parts (the scene's setup calls them too) ------------------------
    // Which library the rows come from, by the round count and how near the score is to the best.
    void chooseLibrary(RandomSource& random, Events& out);
    // The next preview row: a fixed run's row, a library row or a tutorial row, then each
    // cell's colour and break mark; or the next of `givenRows`, when there are any.
    void dealPreview(RandomSource& random, Events& out);
    // A fixed run begins now: its group drawn, the preview serves the group's rows next.
    void enterFixedRun(RandomSource& random, Events& out);
    // Points added to the score (saturating), the best following it; passing the best
    // chooses the library again (and once more by chance in the normal library). False, with
    // no change, in the tutorial, which scores nothing.
    bool addScore(int points, RandomSource& random, Events& out);
    // The preview row into row 0, everything one row up; then a new preview row.
    void pushRow(RandomSource& random, Events& out);
    // Blocks for every block of the grid, bottom row first, left to right, as a saved or
    // tutorial board is built: one colour drawn per cell, empty or not, a block taking the
    // draw of its first cell. The blocks there were are replaced.
    void blocksFromGrid(RandomSource& random);

    // The turn's first two steps on their own: one gravity pass (blocks by row, each as far
    // as it falls; false when none fell), and one clearing wave (every full row bottom first,
    // with its explosions; the rows it cleared, 0 when none was full).
    bool gravityPass(Events& out);
    int clearWave(RandomSource& random, Events& out);

private:
    // Where the operations' events go: into a list, or nowhere (a quiet step), in which
    // case an event's contents are not even gathered.
    struct Sink {
        Events* events = nullptr;
        bool libraryChosen = false;
        bool nothingCanFall = false;  // as StepNotes says; only a quiet step sets them on the way in
        bool listOrdered = false;
        bool on() const { return events != nullptr; }
        template <class E>
        void add(E&& e) {
            if (events) events->push_back(std::forward<E>(e));
        }
    };
    bool step(RandomSource& random, Sink& out);
    bool pushLateRow(RandomSource& random, Sink& out);
    bool gravityPass(Sink& out);
    int clearWave(RandomSource& random, Sink& out);
    bool addScore(int points, RandomSource& random, Sink& out);
    void chooseLibrary(RandomSource& random, Sink& out);
    void dealPreview(RandomSource& random, Sink& out);
    void enterFixedRun(RandomSource& random, Sink& out);
    void pushRow(RandomSource& random, Sink& out);
    void dealGivenRow(Sink& out);
    int explodeBreakers(int row, int& bonus, Sink& out);
    void removeBlocksOfRow(int row, std::vector<int>* removed);
    void enterPhase(Phase next);
};

}  // namespace rules
