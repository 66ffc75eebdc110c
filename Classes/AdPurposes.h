// What a pending rewarded video or interstitial is for. The numbers are the ones the game's
// rules are written in (tests and logs of earlier builds use them), so they are fixed.
#pragma once

enum class RewardPurpose : int {
    None = 0,
    UndoRefill = 1,
    HintRefill = 2,
    Continue = 3,           // the counting-down popup's video
    FirstTimeContinue = 4,  // the first game over's offer
};

enum class AdKind : int {
    None = 0,
    Loading = 1,
    GameOver = 2,
    Background = 3,
};
