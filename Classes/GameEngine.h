// The four promotion slots of the game-over screen (their animations, store pages and
// analytics events) and the fitting of background nodes to the visible screen.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/sprite.h"

class GameEngine {
public:
    static constexpr int kSlots = 4;
    // Frame numbers looked up per animation; missing ones are skipped.
    static constexpr int kLastFrameNumber = 120;
    static constexpr float kFrameDelay = 1.0f / 15;

    // Made on first use, never destroyed.
    static GameEngine* getInstance();

    // Loads the four atlases and builds the four animations into the animation cache.
    void loadNeiTui();
    // The files loadNeiTui reads (atlas descriptions and pictures).
    std::vector<std::string> neiTuiFiles() const;
    // Slots must be 0 to 3; these lookups do not check.
    engine::Animation* getNeiTuiAnimation(int slot) const;
    const std::string& getNeiTuiUrl(int slot) const { return neiTuiUrls[static_cast<size_t>(slot)]; }
    const std::string& getNeiTuiEventName(int slot) const { return neiTuiEventNames[static_cast<size_t>(slot)]; }

    // Scales the node by 1.2 after giving it the smallest size of its own proportions that
    // covers the visible area.
    static void adaptBg(engine::Node* node);

    std::array<std::string, kSlots> neiTuiNames;
    std::array<std::string, kSlots> neiTuiUrls;
    std::array<std::string, kSlots> neiTuiEventNames;

private:
    GameEngine();
};
