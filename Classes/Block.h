// One block on the board: a sprite of the board layer that also carries its board data.
#pragma once

#include <vector>

#include "engine/sprite.h"

class Block : public engine::Sprite {
public:
    // The hint's wiggle: a drag or a drop stops it by this tag.
    static constexpr int kHintWiggleTag = 326;

    // A block of `width` cells (1..4) and colour number (1..5); `drift` is the sideways
    // speed of its fall at the end of the game, chosen by whoever makes the block (the
    // block draws no random number itself).
    static engine::Ref<Block> create(int width, int color, int drift);
    Block(int width, int color, int drift);
    ~Block() override;

    // The engine's per-frame step: only the fall-away motion uses it.
    void update(float dt) override { stepFallAway(dt); }
    void setOpacity(uint8_t opacity) override { Sprite::setOpacity(opacity); }

    void setAsBreakBlock();
    void addLighting();
    void eliminate();
    void eliminateWithDelay(float delay);
    void getReady() { isReady = true; }
    void turnGray();
    void turnGray(float delay);
    void stepFallAway(float dt);

    int id = 0;  // the model's block it draws (rules::GameBlock::id)
    int width;
    int color;
    int row = 0;                             // -1 while entering from below
    int col = 0;                             // leftmost column
    std::vector<engine::Node*> cellMarkers;  // children, one per covered cell, leftmost first
    bool isMoving = false;
    engine::Vec2 velocity;
    float spin = 0;
    bool isBreakBlock = false;
    bool isReady = false;
    bool isEliminating = false;
    bool isLighting = false;
    engine::Vec2 hintOrigin;
    bool isHinting = false;
    engine::Sprite* crackSprite = nullptr;  // a child of the block while it is a break block

    static std::string pictureName(int width, int color);
};
