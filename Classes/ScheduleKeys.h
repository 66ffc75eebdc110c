// Keys of the play scene's one-shot and repeating schedules that one piece of code sets and
// another cancels or asks about. The texts are the game's own (logs and tools name them).
#pragma once

namespace schedule_key {

// The turn cycle's delayed extra rows, cancelled when the game state changes.
inline constexpr const char* kSecondOfTwoRows = "addPreDataToBoard1620_3";
inline constexpr const char* kRowAfterLoneRow = "addPreDataToBoard1888";
// Nothing sets this one; a state change cancels it with the others all the same.
inline constexpr const char* kUnusedExtraRow = "1864";

inline constexpr const char* kTutorialStep1 = "3591";
inline constexpr const char* kIdleHint = "tip";
inline constexpr const char* kClearSound = "block_eliminate";
inline constexpr const char* kAlarmRearm = "resetCanPlayAlarm";
inline constexpr const char* kLoadingAdCheck = "showLoadingAd";

// The game end's steps, cancelled by a new game.
inline constexpr const char* kHeadBarLeaves = "timeLine_gameScene_80_140";
inline constexpr const char* kResultComesIn = "show_game_over_timeline";
inline constexpr const char* kGameOverAd = "show_game_over_ad";
inline constexpr const char* kHighScoreSound = "high_score_sound";
inline constexpr const char* kScoreCountUp = "flushOverScore";

}  // namespace schedule_key
