// The replay of the game being played: what the scene's hooks hand to its recorder.
#include "Classes/GameScene.h"
#include "Classes/rules/replay_code.h"
#include "Classes/rules/replay_play.h"
#include "Classes/rules/row_chances.h"
#include "Classes/rules/settings_keys.h"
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
// replay goes on only where the rules the rest of the game plays by are the replay's too.
std::string whyNotGoingOn(const rules::Replay& replay, const rules::ReplayOutcome& outcome, const rules::Game& here, bool fixedRun) {
    if (!outcome.ok) return outcome.refusal;
    if (!rules::sameAsReplayed(outcome.final, here)) return "it does not end on the saved board";
    // The preview's break marks too: they go onto the board with it.
    const rules::RowPattern& last = replay.rowsDealt.empty() ? replay.start.preview : replay.rowsDealt.back();
    if (last != here.preview || fixedRun) return "the preview row is not the replay's";
    // The stack rule is gentler in the first games; a resumed game counts as one more.
    const bool replayEasy = replay.start.roundCount <= rules::kFirstRoundsOfEasyRows;
    if (replayEasy != (here.roundCount <= rules::kFirstRoundsOfEasyRows)) return "the game's round count changed its rules";
    return {};
}
}  // namespace

void GameScene::recordNewGame() {
    rules::Game empty = model;
    empty.blocks.clear();  // the board's blocks are gone; the model's list is not kept up yet
    replayRecorder.beginGameAt(empty);
}

void GameScene::resumeReplay() {
    // Nothing stored (a first game, or the last one ended): a new game on an empty board.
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
    // Only the board matters for going on: the resumed game's rows come from a row generator
    // set up anew, so a server's row check may refuse what follows anyway (docs/replay.md).
    rules::ReplayChecks checks;
    checks.rowsTheRulesDeal = false;
    const std::string why = whyNotGoingOn(*decoding.replay, rules::playReplay(*decoding.replay, checks), here, isFixedMode);
    if (!why.empty()) {
        engine::log("GameScene: the saved replay does not go on (%s); a new one starts", why.c_str());
        return;
    }
    replayRecorder.goOn(*decoding.replay);
}
