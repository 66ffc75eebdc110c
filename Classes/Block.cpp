// Block creation, break look, crack glow, elimination, grey look and fall-away.
#include "Classes/Block.h"

#include "Classes/GameScene.h"
#include "Classes/ScheduleKeys.h"
#include "Classes/rules/board_geometry.h"
#include "engine/action.h"
#include "engine/action_recycler.h"

using namespace engine;
using rules::kBoardScale;
using rules::kCellSize;
using rules::kHalfCell;
using rules::kPictureCell;

namespace {
// Gives a block its look and its ways of leaving the board. A block starts as a coloured picture
// with one hidden marker per cell; setAsBreakBlock lays a looping crack over it and addLighting
// makes that crack glow. It then leaves by eliminate, which bursts particles at the markers and
// fades out, or greys and drops through stepFallAway. The delayed variants schedule the same
// methods on the block itself.
constexpr BlendFunc kCrackGlow{BlendFactor::OneMinusDstColor, BlendFactor::One};

// A cleared block's pause, fade and removal: the same for every block, so made once and run
// again.
ActionRecycler<>& fadeAways() {
    static ActionRecycler<> recycler([] { return ActionRecycler<>::Made{sequence(DelayTime::create(0.1f), FadeOut(0.23333333f), RemoveSelf::create(true))}; });
    return recycler;
}

Ref<Sequence> crackLoopStep(int width, int variant, float pause) {
    Animation* anim = AnimationCache::instance().find("crack0" + std::to_string(width) + "_" + std::to_string(variant));
    return sequence(Animate::create(anim), DelayTime::create(pause));
}
}  // namespace

std::string Block::pictureName(int width, int color) {
    return "cube_" + std::to_string(width) + "_" + std::to_string(color) + ".png";
}

Ref<Block> Block::create(int width, int color, int drift) { return make<Block>(width, color, drift); }

Block::Block(int blockWidth, int colour, int drift) : width(blockWidth), color(colour) {
    velocity = Vec2(static_cast<float>(drift), 1400);
    setSpriteFrame(pictureName(width, color));
    setContentSize(Size(static_cast<float>(width) * kCellSize, kCellSize));
    for (int i = 0; i < width; ++i) {
        auto marker = Node::create();
        marker->setContentSize(Size(2, 2));
        marker->setVisible(false);
        marker->setPosition((static_cast<float>(i) + 0.5f) * kCellSize, kHalfCell);
        addChild(marker.get());
        cellMarkers.push_back(marker.get());
    }
}

Block::~Block() = default;

void Block::setAsBreakBlock() {
    // A second call would stack another crack sprite on the first. The colour number stays as it
    // was, so eliminate still bursts in the original colour.
    if (isBreakBlock) return;
    isBreakBlock = true;
    setSpriteFrame(pictureName(width, 9));
    setContentSize(Size(static_cast<float>(width) * kCellSize, kCellSize));
    auto crack = Sprite::createWithSpriteFrameName(pictureName(width, 9));
    // Divided by 1.5 because the scale below multiplies it back to the full width of the block.
    if (!crack->getSpriteFrame()) crack->setContentSize(Size(static_cast<float>(width) * kCellSize / 1.5f, kCellSize / 1.5f));
    crack->setScale(1.5f);
    addChild(crack.get());
    crack->setNormalizedPosition(Vec2(0.5f, 0.5f));  // a fraction of the parent: after adding
    crackSprite = crack.get();
    crackSprite->runAction(RepeatForever::create(crackLoopStep(width, 1, 1.5f)));
    setCascadeOpacityEnabled(true);  // fading the block fades its crack too
}

// Call after setAsBreakBlock: without a crack sprite only the flag is set, and later calls return
// at once.
void Block::addLighting() {
    if (isLighting) return;
    isLighting = true;
    if (!crackSprite) return;
    // The endless first loop must stop, or both loops would keep changing the sprite's frame.
    crackSprite->stopAllActions();
    crackSprite->runAction(RepeatForever::create(crackLoopStep(width, 2, 2.5f)));
    // Adds source times (1 - destination): 0.5 over 0.5 gives 0.75, so the glow brightens without
    // passing full.
    crackSprite->setBlendFunc(kCrackGlow);
}

void Block::eliminate() {
    setLocalZOrder(getLocalZOrder() + 1);
    runAction(fadeAways().take().action.get());
    if (!pGameScene) return;
    // The bursts move no node: the block's transform is found once for all its cells.
    const Affine toWorld = nodeToWorldTransform();
    for (Node* marker : cellMarkers) {
        const Vec2 at = toWorld.apply(marker->getPosition());
        for (int i = 0; i < 3; ++i) pGameScene->addParticle(color, at);
    }
}

void Block::eliminateWithDelay(float delay) {
    if (isEliminating) return;
    isEliminating = true;
    scheduleOnce([this](float) { eliminate(); }, delay, schedule_key::kBlockEliminates);
}

void Block::turnGray() {
    auto gray = Sprite::createWithSpriteFrameName(pictureName(width, 8));
    // Without the picture, keep the size it would have.
    if (!gray->getSpriteFrame()) gray->setContentSize(Size(static_cast<float>(width) * kPictureCell, kPictureCell));
    gray->setOpacity(0);
    gray->setScale(kBoardScale);
    addChild(gray.get());
    gray->setNormalizedPosition(Vec2(0.5f, 0.5f));
    // A break block passes its opacity down; the grey look must not fade out with it.
    setCascadeOpacityEnabled(false);
    runAction(FadeOut(0.55f));
    gray->runAction(FadeIn(0.55f));
}

void Block::turnGray(float delay) {
    scheduleOnce([this](float) { turnGray(); }, delay, schedule_key::kBlockTurnsGrey);
}

void Block::stepFallAway(float dt) {
    // Velocity changes before position: with dt 0.02, 1400 becomes 1300 and the block rises 26.
    velocity += Vec2(0, -5000.0f * dt);
    setPosition(getPosition() + velocity * dt);
    setRotation(getRotation() + spin * dt);
    if (getPositionY() < -200) {
        // Below the screen the block is stopped and hidden, not removed from its parent.
        stopAllActions();
        unscheduleUpdate();
        setVisible(false);
    }
}
