// Keys of the play scene's and its blocks' one-shot and repeating schedules, every one of
// them in one place: a key set twice replaces the first, so two schedules must never share
// one by accident. The texts are the game's own (logs and tools name them).
#pragma once

namespace schedule_key {

// The two periodic schedules: the turn driver's tick and the score label's roll-up.
inline constexpr const char* kTurnDriver = "stepTurn";
inline constexpr const char* kScoreRollUp = "scheduleScoreShow";

// The turn cycle's delayed extra rows, cancelled when the game state changes.
inline constexpr const char* kSecondOfTwoRows = "addPreDataToBoard1620_3";
inline constexpr const char* kRowAfterLoneRow = "addPreDataToBoard1888";
// Nothing sets this one; a state change cancels it with the others all the same.
inline constexpr const char* kUnusedExtraRow = "1864";

inline constexpr const char* kTutorialStep1 = "3591";
inline constexpr const char* kTutorialStep2 = "GAME_TUTORIAL_02";
inline constexpr const char* kTutorialStep3 = "GAME_TUTORIAL_03";
inline constexpr const char* kIdleHint = "tip";
inline constexpr const char* kClearSound = "block_eliminate";
// The praise after a wave of two rows or more since the pick-up.
inline constexpr const char* kPraiseSound = "block_eliminate_good";
// An explosion wave: each cleared row's flash waits under its own key (this prefix and the
// flash's index), and the board counts as busy until the glow ends.
inline constexpr const char* kRowFlashPrefix = "runtimeLine_csbEffectNode_";
inline constexpr const char* kBlastEnds = "reset isBreakingActinRunning";
inline constexpr const char* kBestReachedEffect = "reach_highscore_fx";
inline constexpr const char* kRowPushSound = "play_add_sfx";
// A continue: the board counts as busy while the bottom rows blink away.
inline constexpr const char* kContinueEnds = "ressestisRelifing";
inline constexpr const char* kRewardNoticeHides = "hide_reward_notice";
inline constexpr const char* kAlarmRearm = "resetCanPlayAlarm";
inline constexpr const char* kLoadingAdCheck = "showLoadingAd";
inline constexpr const char* kLoadingAd = "showloadingad...";
inline constexpr const char* kBackgroundAd = "showBackgroundAd";
inline constexpr const char* kSaveNotice = "save_notice";

// The game end's steps, cancelled by a new game.
inline constexpr const char* kHeadBarLeaves = "timeLine_gameScene_80_140";
inline constexpr const char* kResultComesIn = "show_game_over_timeline";
inline constexpr const char* kGameOverAd = "show_game_over_ad";
inline constexpr const char* kHighScoreSound = "high_score_sound";
inline constexpr const char* kScoreCountUp = "flushOverScore";

// Set on a block, for that block alone.
inline constexpr const char* kBlockEliminates = "eliminateWithDelay";
inline constexpr const char* kBlockTurnsGrey = "delaygray";
inline constexpr const char* kBlockFallsAway = "fallAway";
inline constexpr const char* kBlockBlinksAway = "blinking";

}  // namespace schedule_key
