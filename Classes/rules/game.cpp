// The turn's steps in the order the play scene has always run them, on plain state.
#include "Classes/rules/game.h"

#include <algorithm>

#include "Classes/rules/explosion.h"
#include "Classes/rules/fixed_rows.h"
#include "Classes/rules/moves.h"
#include "Classes/rules/ordering.h"
#include "Classes/rules/pattern_library.h"
#include "Classes/rules/preview_cell.h"
#include "Classes/rules/row_pattern.h"
#include "Classes/rules/scoring.h"
#include "Classes/rules/stack_rule.h"
#include "Classes/rules/stored_counts.h"
#include "Classes/rules/tutorial_data.h"

namespace rules {

namespace {
// A settle that never ends would be a fault in the rules; this many steps is far past any turn.
constexpr int kMaxStepsPerSettle = 10000;
// The first continue clears 4 rows, the second 3, the third 2.
constexpr int continueRows(int continuesBefore) { return continuesBefore == 1 ? 3 : continuesBefore == 2 ? 2 : 4; }
// A combo of this many waves asks for a row when the stack is at most this high.
constexpr int kComboForRow = 2;
constexpr int kComboRowHeight = 6;
constexpr int kTutorialComboRowHeight = 3;
constexpr int kComboForFixedChange = 5;
constexpr int kMaxSoundLevel = 6;

bool onBoard(const GameBlock& b) { return b.row >= 0 && b.row < kRows; }

// Width 1..4 with every cell inside the board's columns: every block the rules make. The
// gravity pass reads these straight from their rows.
bool isWholeOnBoard(const GameBlock& b) {
    return static_cast<unsigned>(b.width - 1) < 4u && static_cast<unsigned>(b.col) <= static_cast<unsigned>(kCols - b.width);
}

// Whether any of the `width` cells of `row` from `col` holds a block (a cell above 0).
bool coversAbove0(const RowPattern& row, int col, int width) {
    for (int k = 0; k < width; ++k)
        if (row[static_cast<size_t>(col + k)] > 0) return true;
    return false;
}

// How far the gravity pass moves a block on the board above the floor (row 1..kRows-1) at
// its turn, 0 when it is held: by any of its cells on the board right under it that is not 0,
// else it falls as far as fallDistance lets its cells (a whole block: through every row whose
// cells under it are none above 0).
// Inlined: the pass asks it of every block, most of which the first test answers.
[[gnu::always_inline]] inline int fallOf(const Grid& grid, const GameBlock& b) {
    const RowPattern& under = grid[static_cast<size_t>(b.row - 1)];
    // Most blocks stand on something right under their first cell.
    if (static_cast<unsigned>(b.col) < static_cast<unsigned>(kCols) && b.width >= 1 && under[static_cast<size_t>(b.col)] != 0) return 0;
    if (isWholeOnBoard(b)) {
        for (int k = 1; k < b.width; ++k)
            if (under[static_cast<size_t>(b.col + k)] != 0) return 0;
        int d = 1;
        while (d < b.row && !coversAbove0(grid[static_cast<size_t>(b.row - d - 1)], b.col, b.width)) ++d;
        return d;
    }
    // A block past an edge, or of no width or too great a one (a damaged saved board's).
    const int end = std::min(b.col + b.width, kCols);
    for (int c = std::max(b.col, 0); c < end; ++c)
        if (under[static_cast<size_t>(c)] != 0) return 0;
    return std::max(fallDistance(grid, spanCells(b.row, b.col, b.width), b.row), 0);
}

// The block's cells moved `d` rows down, as fallOf found them free.
void fallBy(Grid& grid, const GameBlock& b, int d) {
    if (!isWholeOnBoard(b)) {
        fall(grid, spanCells(b.row, b.col, b.width), b.width, d);
        return;
    }
    int* from = grid[static_cast<size_t>(b.row)].data() + b.col;
    int* to = grid[static_cast<size_t>(b.row - d)].data() + b.col;
    for (int k = 0; k < b.width; ++k) {
        from[k] = 0;
        to[k] = b.width;
    }
}
}  // namespace

int Game::level() const { return levelForScore(score); }

int Game::indexOf(int blockId) const {
    for (size_t i = 0; i < blocks.size(); ++i)
        if (blocks[i].id == blockId) return static_cast<int>(i);
    return -1;
}

bool Game::canDrop(int index, int column) const {
    if (phase == Phase::Over || index < 0 || index >= static_cast<int>(blocks.size())) return false;
    const GameBlock& b = blocks[static_cast<size_t>(index)];
    if (!onBoard(b) || column < 0 || column + b.width > kCols || column == b.col) return false;
    // The drag stops at the first covered cell on either side.
    const RowPattern& row = grid[static_cast<size_t>(b.row)];
    const int from = std::min(column, b.col), to = std::max(column, b.col) + b.width;
    for (int c = from; c < to; ++c)
        if ((c < b.col || c >= b.col + b.width) && row[static_cast<size_t>(c)] != 0) return false;
    return true;
}

void Game::pickUp() {
    combo = 0;
    soundLevel = 0;
}

bool Game::drop(int index, int column, Events& out) {
    if (!canDrop(index, column)) return false;
    undoGrid = grid;
    undoBlocks = blocks;
    hasLastStep = true;
    lastStepUsed = false;
    rowPending = true;
    // The pick-up starts a new chain.
    combo = 0;
    soundLevel = 0;
    GameBlock& b = blocks[static_cast<size_t>(index)];
    lift(grid, spanCells(b.row, b.col, b.width));
    place(grid, spanCells(b.row, column, b.width), b.width);
    out.push_back(Moved{b.id, b.row, b.col, column});
    b.col = column;
    // One tutorial step per move; each leaves the turn flags cleared.
    if (phase == Phase::TutorialStep3) enterPhase(Phase::Playing);
    else if (phase == Phase::TutorialStep2) enterPhase(Phase::TutorialStep3);
    else if (phase == Phase::TutorialStep1) enterPhase(Phase::TutorialStep2);
    return true;
}

void Game::enterPhase(Phase next) {
    phase = next;
    rowPending = false;
    twoRowsPending = false;
    lateRowDue = false;
    if (next == Phase::TutorialStep2) pendingRows = kTutorialPendingRowsStep2;
    if (next == Phase::TutorialStep3) pendingRows = kTutorialPendingRowsStep3;
    if (next == Phase::Playing) tutorialFinished = true;
}

bool Game::pushLateRow(RandomSource& random, Events& out) {
    Sink sink{&out};
    return pushLateRow(random, sink);
}

bool Game::pushLateRow(RandomSource& random, Sink& out) {
    if (!lateRowDue) return false;
    lateRowDue = false;
    pushRow(random, out);
    return true;
}

bool Game::step(RandomSource& random, Events& out) {
    Sink sink{&out};
    return step(random, sink);
}

bool Game::stepQuietly(RandomSource& random, StepNotes& notes) {
    Sink sink;
    sink.nothingCanFall = notes.nothingCanFall;
    sink.listOrdered = notes.listOrdered;
    const bool changed = step(random, sink);
    notes.libraryChosen = notes.libraryChosen || sink.libraryChosen;
    notes.nothingCanFall = sink.nothingCanFall;
    notes.listOrdered = sink.listOrdered;
    return changed;
}

bool Game::step(RandomSource& random, Sink& out) {
    if (phase == Phase::Over) return false;
    if (pushLateRow(random, out)) return true;
    if (gravityPass(out)) return true;
    if (clearWave(random, out) > 0) return true;
    if (!hasEmptyRow(grid)) {
        phase = Phase::Over;
        out.add(GameOver{continueCount < kMaxContinues});
        return true;
    }
    bool changed = false;
    if (twoRowsPending) {
        twoRowsPending = false;
        rowPending = false;
        pushRow(random, out);
        lateRowDue = true;  // the second comes a moment later, before the next tick
        return true;
    }
    bool rowAfterLoneRow = false;
    // The stack's height, found again only after a push changed it.
    int height = -1;
    if (rowPending) {
        rowPending = false;
        pushRow(random, out);
        height = maxRow(grid);
        rowAfterLoneRow = height <= 1;
        changed = true;
    }
    if (height < 0) height = maxRow(grid);
    if (phase == Phase::Playing && height <= 2) {
        pushRow(random, out);
        height = maxRow(grid);
        changed = true;
    } else if (pendingRows >= 1) {
        --pendingRows;
        pushRow(random, out);
        height = maxRow(grid);
        changed = true;
    }
    if (stackRuleWantsRow(roundCount, score, height) && !rowPending) {
        rowPending = true;
        changed = true;
    }
    if (rowAfterLoneRow) lateRowDue = true;  // a moment after this tick, before the next
    return changed;
}

void Game::settle(RandomSource& random, Events& out) {
    for (int i = 0; i < kMaxStepsPerSettle && step(random, out); ++i) pushLateRow(random, out);
}

bool Game::gravityPass(Events& out) {
    Sink sink{&out};
    return gravityPass(sink);
}

bool Game::gravityPass(Sink& out) {
    // Only a fall puts the list out of row order: a push puts row 0 in front of rows that
    // all go up one, a wave only takes blocks out.
    if (!out.listOrdered) orderByRow(blocks, &GameBlock::row);
    out.listOrdered = true;
    // Each block falls onto blocks of lower rows, which have fallen already and stay; the
    // cells a block leaves are in its own row, never under one before it. So after a pass,
    // any block's cells under it are as they were when it stopped, or covered since.
    if (out.nothingCanFall) return false;
    out.nothingCanFall = true;
    bool moved = false;
    for (GameBlock& b : blocks) {
        if (b.row <= 0 || b.row >= kRows) continue;  // on the floor, or off the board
        const int d = fallOf(grid, b);
        if (d < 1) continue;
        fallBy(grid, b, d);
        out.add(BlockFell{b.id, b.row, b.row - d});
        b.row -= d;
        moved = true;
        out.listOrdered = false;
    }
    return moved;
}

void Game::removeBlocksOfRow(int row, std::vector<int>* removed) {
    const auto going = [row](const GameBlock& b) { return b.row == row; };
    if (removed)
        for (const GameBlock& b : blocks)
            if (going(b)) removed->push_back(b.id);
    blocks.erase(std::remove_if(blocks.begin(), blocks.end(), going), blocks.end());
}

int Game::explodeBreakers(int row, int& bonus, Sink& out) {
    const auto breaksHere = [row](const GameBlock& b) { return b.row == row && b.breakMark; };
    if (std::none_of(blocks.begin(), blocks.end(), breaksHere)) return 0;
    // Nothing moves while it explodes: every block's cells are read once.
    std::vector<BlockCells> cells;
    cells.reserve(blocks.size());
    for (const GameBlock& b : blocks) cells.push_back(spanCells(b.row, b.col, b.width));
    std::vector<bool> taken(blocks.size(), false);
    int takenCount = 0;
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (!breaksHere(blocks[i])) continue;
        Exploded blast{blocks[i].id, row, {}};
        for (const size_t t : blastTargets(cells, i)) {
            lift(grid, cells[t]);
            if (taken[t]) continue;
            taken[t] = true;
            ++takenCount;
            bonus += blocks[t].width;
            if (out.on()) blast.targets.push_back(blocks[t].id);
        }
        out.add(std::move(blast));
    }
    size_t k = 0;
    blocks.erase(std::remove_if(blocks.begin(), blocks.end(), [&](const GameBlock&) { return taken[k++]; }), blocks.end());
    return takenCount;
}

int Game::clearWave(RandomSource& random, Events& out) {
    Sink sink{&out};
    return clearWave(random, sink);
}

int Game::clearWave(RandomSource& random, Sink& out) {
    bool anyFull = false;
    for (int r = 0; r < kRows && !anyFull; ++r) anyFull = rowIsFull(grid, r);
    if (!anyFull) return 0;
    BreakersLit lit;
    // The rows holding a break block: an explosion only takes blocks away, so a row outside
    // these has none to explode all wave long.
    unsigned breakerRows = 0;
    for (const GameBlock& b : blocks)
        if (b.breakMark && b.row >= 0 && b.row < kRows) breakerRows |= 1u << b.row;
    // The wave explodes when a full row holds a break block.
    unsigned fullRows = 0;
    for (int r = 0; r < kRows; ++r)
        if (rowIsFull(grid, r)) fullRows |= 1u << r;
    const bool explosive = (breakerRows & fullRows) != 0;
    if (explosive && out.on()) {
        for (int r = 0; r < kRows; ++r) {
            if (!(fullRows & (1u << r))) continue;
            for (const GameBlock& b : blocks)
                if (b.row == r && b.breakMark) lit.blocks.push_back(b.id);
        }
        out.add(std::move(lit));
    }

    RowsCleared wave;
    wave.explosive = explosive;
    if (out.on()) {
        wave.rows.reserve(kRows);
        wave.blocks.reserve(blocks.size());
    }
    int n = 0;
    for (int j = 0; j < kRows; ++j) {
        // An explosion in a lower row may have opened cells of this one.
        if (!rowIsFull(grid, j)) continue;
        grid[static_cast<size_t>(j)].fill(0);
        out.nothingCanFall = false;
        if (breakerRows & (1u << j)) explodeBreakers(j, wave.bonus, out);
        ++n;
        if (out.on()) wave.rows.push_back(j);
        removeBlocksOfRow(j, out.on() ? &wave.blocks : nullptr);
    }
    if (n == 0) return 0;

    soundLevel = std::min(soundLevel + n, kMaxSoundLevel);
    const int wavesBefore = combo;
    combo = wavesBefore + 1;
    wave.points = wavePoints(n, wavesBefore, level(), wave.bonus);
    wave.combo = combo;
    wave.soundLevel = soundLevel;
    const int points = wave.points;
    out.add(std::move(wave));
    addScore(points, random, out);
    // A long chain shuts fixed runs out; the next long chain lets them back in.
    if (phase == Phase::Playing && combo >= kComboForFixedChange) fixedChance = fixedChance > 3 ? 0 : kFixedChanceNewGame;
    if (combo >= kComboForRow) {
        const int height = maxRow(grid);
        if (tutorialFinished) {
            if (height <= kComboRowHeight) rowPending = true;
        } else if (height <= kTutorialComboRowHeight && !twoRowsPending) {
            twoRowsPending = true;
        }
    }
    return n;
}

bool Game::addScore(int points, RandomSource& random, Events& out) {
    Sink sink{&out};
    return addScore(points, random, sink);
}

bool Game::addScore(int points, RandomSource& random, Sink& out) {
    if (phase != Phase::Playing && phase != Phase::Over) return false;  // the tutorial scores nothing
    const int total = saturatingAdd(score, points);
    if (score < best && total >= best) {
        chooseLibrary(random, out);
        out.add(BestReached{total});
        if (!hardMode && random.draw(1, 100) <= kRechooseOnBestPercent) chooseLibrary(random, out);
    }
    score = total;
    best = std::max(best, score);
    return true;
}

void Game::chooseLibrary(RandomSource& random, Events& out) {
    Sink sink{&out};
    chooseLibrary(random, sink);
}

void Game::chooseLibrary(RandomSource& random, Sink& out) {
    hardMode = best >= kHardBestFloor && static_cast<double>(score) >= kHardScoreShare * static_cast<double>(best);
    if (roundCount <= kFirstRoundsOfEasyRows) {
        hardMode = false;
        fixedChance = kFixedChanceFirstRounds;
    } else if (roundCount >= kRoundsBeforeHardByChance && random.draw(0, 100) < kHardByChancePercent) {
        hardMode = true;
    }
    out.libraryChosen = true;
    out.add(LibraryChosen{hardMode});
}

void Game::enterFixedRun(RandomSource& random, Events& out) {
    Sink sink{&out};
    enterFixedRun(random, sink);
}

void Game::enterFixedRun(RandomSource& random, Sink& out) {
    fixedMode = true;
    fixedCount = kFixedRunEnd;
    fixedIndex = 0;
    fixedGroup = random.draw(1, kFixedGroupCount);
    out.add(FixedRunStarted{fixedGroup});
}

void Game::dealPreview(RandomSource& random, Events& out) {
    Sink sink{&out};
    dealPreview(random, sink);
}

void Game::dealPreview(RandomSource& random, Sink& out) {
    if (givenRows.left() || givenRows.only) {
        dealGivenRow(out);
        return;
    }
    int L = level();
    const int r = random.draw(0, 1000);

    bool serveFixed = false;
    if (tutorialFinished) {
        if (fixedMode) {
            serveFixed = true;
        } else if (phase == Phase::Playing && !hardMode) {
            if (random.draw(0, 100) < fixedChance) enterFixedRun(random, out);
            serveFixed = fixedMode;
        }
    }

    bool needRandom = true;
    if (serveFixed) {
        // The group's rows in order; the one at kFixedRunEnd - 1 is drawn over at once.
        preview = fixedRows[static_cast<size_t>(fixedGroupFirstRow(fixedGroup) + fixedIndex)];
        ++fixedIndex;
        if (fixedIndex < fixedCount) {
            needRandom = false;
        } else {
            fixedMode = false;
            fixedCount = kFixedRunEnd;
            fixedIndex = 0;
        }
    }

    if (needRandom) {
        const std::array<RowPattern, kLibraryRows>& library = hardMode ? hardPatterns : normalPatterns;
        int i = 0;
        do {
            if (r <= kLowerLevelDraw && L >= 2) L = random.draw(1, L - 1);
            const Band band = normalBandForLevel(L);
            i = random.draw(band.lo, band.hi);
            if (hardMode) i = random.draw(0, kHardPatternLast);
        } while (library[static_cast<size_t>(i)] == library[static_cast<size_t>(lastPatternIndex)]);
        lastPatternIndex = i;
        preview = library[static_cast<size_t>(i)];
        if (!tutorialFinished && tutorialRowIndex < kTutorialServedRows) {
            preview = tutorialRows[static_cast<size_t>(tutorialRowIndex)];
            ++tutorialRowIndex;
        }
    }

    for (int& cell : preview) {
        if (cell == 0) continue;
        const int a = random.draw(0, 100);
        const int b = random.draw(1, kBlockColours);
        cell = encodePreviewCell(cell, b, a <= kBreakDraw);
    }
    out.add(PreviewDealt{preview, serveFixed && !needRandom});
}

void Game::dealGivenRow(Sink& out) {
    if (!givenRows.left()) {
        ++givenRows.missing;
        return;
    }
    preview = givenRows.rows[givenRows.taken++];
    // The row brings its own marks: none is taken away as a fixed run's would be.
    fixedMode = false;
    out.add(PreviewDealt{preview, false});
}

void Game::pushRow(RandomSource& random, Events& out) {
    Sink sink{&out};
    pushRow(random, sink);
}

void Game::pushRow(RandomSource& random, Sink& out) {
    for (int row = kRows - 1; row >= 1; --row) grid[static_cast<size_t>(row)] = grid[static_cast<size_t>(row - 1)];
    grid[0] = previewWidthRow(preview);

    RowPushed pushed;
    if (out.on()) pushed.entered.reserve(kCols);
    // Each new block goes to the front of the list, so they stand there right to left.
    const bool marks = (phase == Phase::Playing || phase == Phase::Over) && !fixedMode;
    std::array<GameBlock, kCols> entering;
    size_t count = 0;
    for (const BlockSpan& span : rowSpans(grid[0])) {
        const int v = preview[static_cast<size_t>(span.col)];
        entering[count++] = GameBlock{nextBlockId++, -1, span.col, span.width, previewColor(v), marks && previewIsBreak(v),
                                      random.draw(-kDriftRange, kDriftRange)};
        if (out.on()) pushed.entered.push_back(entering[count - 1].id);
    }
    std::reverse(entering.begin(), entering.begin() + static_cast<long>(count));
    blocks.insert(blocks.begin(), entering.begin(), entering.begin() + static_cast<long>(count));
    // Every block goes up with the rows under it: where a pass would have moved nothing, it
    // still moves nothing but perhaps a block of the former bottom row, now over the new one.
    bool nothingCanFall = out.nothingCanFall;
    for (GameBlock& b : blocks) {
        b.row += 1;
        if (nothingCanFall && b.row == 1) nothingCanFall = fallOf(grid, b) == 0;
    }
    out.nothingCanFall = nothingCanFall;
    // The new blocks (row 0) stand in front of the rest, which stay in order among themselves
    // (only a damaged board's block below row 0 would come before them).
    if (blocks.size() > count && blocks[count].row < 0) out.listOrdered = false;
    if (out.on()) {
        pushed.danger = emptyRowCount(grid) == 1;
        out.add(std::move(pushed));
    }
    dealPreview(random, out);
}

void Game::blocksFromGrid(RandomSource& random) {
    blocks.clear();
    for (int r = 0; r < kRows; ++r) {
        int covered = 0;  // cells of the current block still to pass
        for (int c = 0; c < kCols; ++c) {
            const int colour = random.draw(1, kBlockColours);
            const int w = grid[static_cast<size_t>(r)][static_cast<size_t>(c)];
            if (w == 0) continue;
            if (covered > 0) {
                --covered;
                continue;
            }
            blocks.push_back(GameBlock{nextBlockId++, r, c, w, colour, false, random.draw(-kDriftRange, kDriftRange)});
            covered = w - 1;
        }
    }
}

bool Game::continueGame(Events& out) {
    if (phase != Phase::Over || continueCount >= kMaxContinues) return false;
    const int before = continueCount;
    continueCount = before + 1;
    phase = Phase::Playing;
    Continued c;
    c.rows = continueRows(before);
    for (int r = 0; r < c.rows; ++r) {
        grid[static_cast<size_t>(r)].fill(0);
        removeBlocksOfRow(r, &c.removed);
    }
    out.push_back(std::move(c));
    return true;
}

bool Game::endGame(Events& out) {
    if (phase != Phase::Over) return false;
    out.push_back(GameEnded{score});
    return true;
}

bool Game::undo(RandomSource& random, Events& out) {
    if (phase != Phase::Playing || !hasLastStep || lastStepUsed) return false;
    lastStepUsed = true;
    grid = undoGrid;
    blocks = undoBlocks;
    std::sort(blocks.begin(), blocks.end(), [](const GameBlock& a, const GameBlock& b) { return a.row != b.row ? a.row < b.row : a.col < b.col; });
    for (GameBlock& b : blocks) b.drift = random.draw(-kDriftRange, kDriftRange);
    out.push_back(Undone{});
    return true;
}

void Game::newGame(int round, RandomSource& random, Events& out) {
    grid = {};
    blocks.clear();
    score = 0;
    combo = 0;
    soundLevel = 0;
    hasLastStep = false;
    continueCount = 0;
    fixedChance = kFixedChanceNewGame;
    roundCount = round;
    out.push_back(NewGameStarted{round});
    chooseLibrary(random, out);
    if (phase == Phase::Over) phase = Phase::Playing;
}

}  // namespace rules
