// The pictures the game loads by name: its sprite-frame atlases and the crack animations
// built from their frames.
#pragma once

namespace GameContent {

// Loads every atlas the play scene names into the sprite-frame cache; returns how many
// frames were found (0 when the content is not there: the game then draws stand-ins).
int loadAtlases();
// Builds "crack01_1" … "crack04_2" in the animation cache from the frames "crack0W_V_000NN.png",
// NN from 5 up to the last one present (at most 46 frames), each shown 1/30 s.
void loadCrackAnimations();
// What the engine draws with where the game's content says nothing: the default font of
// labels, and the block pictures' stand-in colours.
void useGameLook();

}  // namespace GameContent
