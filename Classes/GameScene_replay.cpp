// The replay of the game being played: what the scene's hooks hand to its recorder.
#include <algorithm>

#include "Classes/GameScene.h"
#include "Classes/rules/preview_cell.h"
#include "Classes/rules/replay_code.h"
#include "Classes/rules/replay_play.h"
#include "Classes/rules/settings_keys.h"
#include "Classes/rules/stored_counts.h"
#include "engine/log.h"
#include "engine/services.h"
#include "engine/settings_store.h"

bool GameScene::turnIsOver() const {
    rules::Game now = model;
    now.blocks.clear();
    for (const engine::Ref<Block>& b : blocks) now.blocks.push_back({0, b->row, b->col, b->width, b->color, b->isBreakBlock, 0});
    return rules::turnIsOver(now);
}

namespace {
// What a resumed game keeps of its saved self is its board, looks, preview and score; a
// replay goes on only where it plays back to that and its resume (the action the recorder
// adds) leaves the rules the rest of the game plays by as the setup left them.
std::string whyNotGoingOn(const rules::Replay& replay, const rules::ReplayOutcome& outcome, const rules::Game& here, bool fixedRun) {
    if (!outcome.ok) return outcome.refusal;
    // The resume takes the continues back, as its action does in a re-play.
    rules::Game replayed = outcome.final;
    replayed.continueCount = 0;
    if (!rules::sameAsReplayed(replayed, here)) return "it does not end on the saved board";
    // The preview's break marks too: they go onto the board with it.
    const rules::RowPattern& last = replay.rowsDealt.empty() ? replay.start.preview : replay.rowsDealt.back();
    if (last != here.preview) return "the preview row is not the replay's";
    // A fixed run begun by the setup lets the preview's blocks in without their marks,
    // which the replay's row keeps.
    if (fixedRun && std::any_of(here.preview.begin(), here.preview.end(), [](int v) { return rules::previewIsBreak(v); }))
        return "a fixed run begun at the start takes the preview row's break marks away";
    // The resume counts one round more than the replay's; a store with another count is
    // one the replay cannot follow.
    if (rules::saturatingAdd(outcome.final.roundCount, 1) != here.roundCount) return "the game's round count is not the replay's next";
    return {};
}
}  // namespace

void GameScene::recordNewGame() {
    // A row the last game left on its way (a restart in the middle of a turn) would come into
    // the new board as no re-play of its start brings it: such a game is recorded from its
    // first move, as a game after the tutorial is.
    if (model.rowPending || model.twoRowsPending || model.lateRowDue || model.pendingRows > 0 || addingRow) {
        replayRecorder.beginGame();
        return;
    }
    rules::Game empty = model;
    empty.blocks.clear();  // the sprites are gone with the board
    replayRecorder.beginNewGame(empty);
}

void GameScene::resumeReplay() {
    // Nothing stored (a first game, or the last one ended): a new game starts on an empty board.
    if (rules::maxRow(map) == 0) {
        recordNewGame();
        return;
    }
    replayRecorder.beginGame();
    const std::string code = engine::Services::instance().settings().getText(rules::keys::savedReplay);
    if (code.empty()) return;
    const rules::ReplayDecoding decoding = rules::decodeReplayCode(code);
    if (!decoding.replay) {
        engine::log("GameScene: the saved replay is not taken (%s); a new one starts", decoding.refusal.line.c_str());
        return;
    }
    rules::Game here = model;
    here.phase = rules::Phase::Playing;
    here.blocks.clear();
    for (const engine::Ref<Block>& b : blocks) here.blocks.push_back({0, b->row, b->col, b->width, b->color, b->isBreakBlock, 0});
    const std::string why = whyNotGoingOn(*decoding.replay, rules::playReplay(*decoding.replay), here, isFixedMode);
    if (!why.empty()) {
        engine::log("GameScene: the saved replay does not go on (%s); a new one starts", why.c_str());
        return;
    }
    replayRecorder.goOn(*decoding.replay);
    replayRecorder.resumed();
}
