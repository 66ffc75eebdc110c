// The scene's layouts: the main layout with its head bar and footer, every popup layer, the
// board overlays, the effect pools, the buttons and the frame events.
#include <algorithm>
#include <cstdio>

#include "Classes/GameEngine.h"
#include "Classes/GameScene.h"
#include "Classes/HostBridge.h"
#include "Classes/rules/settings_keys.h"
#include "Classes/rules/stored_counts.h"
#include "engine/action.h"
#include "engine/content/button.h"
#include "engine/content/content_stages.h"
#include "engine/content/layout_loader.h"
#include "engine/content/layout_timeline.h"
#include "engine/content/panel.h"
#include "engine/content/particle_system.h"
#include "engine/content/picture.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/services.h"
#include "engine/settings_store.h"

using namespace engine;
using rules::kHalfCell;

namespace {

constexpr const char* kMain = "res/csb/MainScene.csb";
// Both continue offers stand over the board and everything on it.
constexpr int kContinueZ = 1000;
// Inside the main layout: above its board and masks (z 0), below its pause dimmer (z 2).
constexpr int kHintArrowZ = 1;
// The last frames of the main layout's game-end exit and of the result card's exit.
constexpr int kGameEndLastFrame = 150;
constexpr int kResultExitLastFrame = 300;

// The layout of a file; a file that cannot be used gives an empty node (the loader has
// logged why), so the scene still builds and only that layer is missing.
LoadedLayout loadLayout(const std::string& path) {
    LoadedLayout layout = LayoutLoader::load(path);
    if (!layout.root) {
        layout.root = Node::create();
        layout.root->setName(path);
    }
    return layout;
}

// Runs a timeline on a node and parks it on its first frame.
Timeline* runParked(Node* node, const Ref<Timeline>& timeline) {
    // Gives null when there is nothing to run or nothing to run it on, so a timeline stored from
    // here may be null.
    if (!node || !timeline) return nullptr;
    node->runAction(timeline);
    timeline->play(0, 0, false);
    return timeline.get();
}

// Places a layer, adds it over the scene at its z-order and parks its timeline.
Timeline* addLayer(Node* scene, const LoadedLayout& layout, Vec2 position, int z) {
    // The layout still owns root here; adding it to the scene is what lets it outlive the caller's
    // LoadedLayout.
    Node* root = layout.root.get();
    root->setPosition(position);
    scene->addChild(root, z);
    return runParked(root, layout.timeline);
}

// Loads a file again for its timeline alone and runs it, parked, on a node of another tree.
Timeline* runFileTimeline(Node* node, const std::string& path) {
    if (!node) {
        log("GameScene: no node to run the timeline of \"%s\" on", path.c_str());
        return nullptr;
    }
    // Only the timeline is kept from this load; the node tree that came with it goes when layout
    // leaves scope.
    LoadedLayout layout = LayoutLoader::load(path);
    if (!layout.timeline) {
        log("GameScene: \"%s\" has no timeline", path.c_str());
        return nullptr;
    }
    return runParked(node, layout.timeline);
}

Node* required(Node* root, const std::string& name, const char* layoutPath) {
    // A missing node is only logged and comes back as null; the build goes on without it.
    Node* found = GameScene::findNode(root, name);
    if (!found) log("GameScene: the layout \"%s\" has no node \"%s\"", layoutPath, name.c_str());
    return found;
}

Label* requiredLabel(Node* root, const std::string& name, const char* layoutPath) {
    // Null both for a missing node, already logged by required, and for a node that is not a
    // Label, which goes unlogged.
    auto* label = dynamic_cast<Label*>(required(root, name, layoutPath));
    return label;
}

struct VisibleArea {
    Vec2 origin;
    Size size;
    Vec2 centre() const { return origin + Vec2(size.width / 2, size.height / 2); }
    // Where a node of this content size sits when it is centred on the visible area.
    Vec2 centredCorner(Size content) const {
        // Content wider than the view overhangs equally on both sides: 800 on a visible width of
        // 720 starting at 0 gives x = 360 - 400 = -40.
        return Vec2(origin.x + size.width / 2 - content.width / 2, origin.y + size.height / 2 - content.height / 2);
    }
};

VisibleArea visibleArea() {
    const View& view = Director::instance().view();
    return {view.getVisibleOrigin(), view.getVisibleSize()};
}

// A dimmer drawn around a point inside the visible area reaches past every edge of it, whatever
// its shape, when it is at least twice the area's size each way.
void coverVisibleArea(Node* dimmer) {
    if (!dimmer) return;
    const Size visible = visibleArea().size;
    const Size own = dimmer->getContentSize();
    dimmer->setContentSize(Size(std::max(own.width, 2 * visible.width), std::max(own.height, 2 * visible.height)));
}

// How much more than a centred layer's own box the screen shows above and below it: a tall
// phone shows more than the design's 1280 units, so motion made to just clear the box stops
// short of the screen's edge by that much.
struct Overreach {
    float top = 0, bottom = 0;
};

Overreach overreachOf(const Node* layer) {
    const VisibleArea area = visibleArea();
    const Vec2 corner = layer->getPosition();
    const Size box = layer->getContentSize();
    return {std::max(0.0f, area.origin.y + area.size.height - (corner.y + box.height)), std::max(0.0f, corner.y - area.origin.y)};
}

// The position keyframe at `frame` of a node that leaves the screen, moved on by the overreach
// so that it leaves the visible area and not only the design box.
void leaveTheScreen(Timeline* timeline, const std::string& nodePath, int frame, Vec2 by) {
    auto* layout = dynamic_cast<LayoutTimeline*>(timeline);
    if (!layout || (by.x == 0 && by.y == 0)) return;
    if (!layout->shiftPositionKeyframe(nodePath, frame, by))
        log("GameScene: no position keyframe of \"%s\" at frame %d to fit to the screen", nodePath.c_str(), frame);
}

}  // namespace

void GameScene::initUI() {}

void GameScene::buildScorePop() {
    LoadedLayout pop = loadLayout("res/csb/score.csb");
    // The points are shown through this timeline, so there is one even without the file.
    if (!pop.timeline) pop.timeline = Timeline::create(60);
    scorePopNode = pop.root.get();
    scorePopNode->setOpacity(0);
    scorePopTimeline = addLayer(this, pop, visibleArea().centre(), 300);
}

Ref<Sprite> GameScene::pictureSprite(const std::string& name) {
    if (Ref<SpriteFrame> frame = findPicture(name)) return Sprite::createWithFrame(frame);
    log("GameScene: no picture \"%s\"", name.c_str());
    return Sprite::createWithSpriteFrameName(name);  // remembers the name, so the gap can be seen
}

void GameScene::bindButton(Node* root, const std::string& name, std::function<void()> handler) {
    // A missing node and a node of another type both give null here; the handler is then dropped
    // and the rest of the layout keeps working.
    auto* button = dynamic_cast<Button*>(findNode(root, name));
    if (!button) {
        log("GameScene: no button \"%s\" in the layout", name.c_str());
        return;
    }
    // Buttons act on the release of a tap only.
    button->addTouchEventListener([handler = std::move(handler)](Button*, Button::TouchEvent e) {
        if (e == Button::TouchEvent::Ended) handler();
    });
}

void GameScene::adapt() {
    if (!rootNode) return;
    const VisibleArea area = visibleArea();
    const struct {
        const char* name;
        Vec2 corner;
    } anchors[] = {
        {"top_left", area.origin + Vec2(0, area.size.height)},
        {"top_right", area.origin + Vec2(area.size.width, area.size.height)},
        {"bottom_left", area.origin},
        {"bottom_right", area.origin + Vec2(area.size.width, 0)},
    };
    for (const auto& a : anchors) {
        Node* anchor = findNode(rootNode, a.name);
        if (!anchor) continue;
        Node* parent = anchor->getParent();
        anchor->setPosition(parent ? parent->convertToNodeSpace(a.corner) : a.corner);
    }
    GameEngine::adaptBg(required(rootNode, "bg", "res/csb/MainScene.csb"));
    // The pause dimmer and the tutorial's veils cover the screen whatever its shape.
    coverVisibleArea(findNode(rootNode, "pause_dim"));
    for (const char* mask : {"mask_2h_1", "mask_3h_2"})
        if (Node* m = findNode(rootNode, mask))
            for (const char* veil : {"veil_bottom", "veil_top"}) coverVisibleArea(m->getChildByName(veil));
}

// The main layout and everything on it, then the layers over it, in the order they stack up.
void GameScene::initMap() {
    // Has to come first: it sets rootNode, which the binders below search for their nodes and
    // buildPopupLayers measures.
    buildMainLayer();
    bindPauseButtons();
    bindItemButtons();
    warningTimeline = runFileTimeline(findNode(findNode(findNode(rootNode, "nod_fra"), "node_fra_ctrl"), "Node_warning"),
                                      "res/csb/warning.csb");
    bindRestartAndSoundButtons();
    buildResultLayer();
    buildPopupLayers();
    buildNewRecordEffect();
}

void GameScene::buildMainLayer() {
    const VisibleArea area = visibleArea();
    LoadedLayout main = loadLayout(kMain);
    mainLayoutProblem = main.problem;
    rootNode = main.root.get();
    rootNode->setPosition(area.centredCorner(rootNode->getContentSize()));
    mainTimeline = main.timeline.get();
    if (mainTimeline) {
        // At the end of a game the head bar and the footer leave the screen, not only the design box.
        const Overreach beyond = overreachOf(rootNode);
        leaveTheScreen(mainTimeline, "node_head", kGameEndLastFrame, Vec2(0, beyond.top));
        leaveTheScreen(mainTimeline, "nod_foot_btn", kGameEndLastFrame, Vec2(0, -beyond.bottom));
        rootNode->runAction(main.timeline);
        mainTimeline->playAnimation("entrance", false);
    }

    bestLabel = requiredLabel(findNode(rootNode, "pan_point_l"), "text_best", kMain);
    scoreLabel = requiredLabel(findNode(rootNode, "pan_point_r"), "text_score", kMain);
    addChild(rootNode, 0);

    auto* shade = dynamic_cast<Panel*>(required(rootNode, "Panel_shade", kMain));
    if (shade) shade->setClippingEnabled(false);
    adapt();

    gameRoot = shade ? shade->getChildByName("game_root") : nullptr;
    if (!gameRoot) {
        // Blocks need a parent whatever the layout holds.
        log("GameScene: the layout \"%s\" has no node \"Panel_shade/game_root\"", kMain);
        auto fallback = Node::create();
        fallback->setName("game_root");
        rootNode->addChild(fallback.get());
        gameRoot = fallback.get();
    }
    gameRoot->setPosition(gameRoot->getParent()->convertToNodeSpace(area.origin));

    if (scoreLabel) scoreLabel->setString(std::to_string(score));
    if (bestLabel) bestLabel->setString(std::to_string(highScore));
}

void GameScene::bindPauseButtons() {
    bindButton(rootNode, "Button_head_pause", [this] {
        log("btn_head_pause");
        if (gameState != Playing && gameState != Over) return;
        isPaused = true;
        // The panel covers the board: a block held by the finger goes back, no move.
        cancelDrag();
        pauseShowing.arm();
        playEffect("res/sound/btn_pause.mp3");
        if (mainTimeline) mainTimeline->playAnimation("pause_in", false);
    });
    bindButton(rootNode, "Button_head_play", [this] {
        log("btn_head_play");
        isPaused = false;
        if (!pauseShowing.take()) return;
        if (gameState != Playing && gameState != Over) return;
        playEffect("res/sound/btn_play.mp3");
        if (mainTimeline) mainTimeline->playAnimation("pause_out", false);
    });
}

// Undo and hint: their buttons, the badges with the counts left, the attention animations.
void GameScene::bindItemButtons() {
    Node* undoGroup = findNode(findNode(rootNode, "nod_foot_btn"), "Node_2");
    backBadge = required(undoGroup, "bat_back", kMain);
    backBadgeTimeline = runFileTimeline(backBadge, "res/csb/bat.csb");
    bindButton(undoGroup, "btn_back", [this] { backPressed(); });
    Node* hintGroup = findNode(findNode(rootNode, "nod_foot_btn"), "Node_1");
    tipsBadge = required(hintGroup, "bat_tips", kMain);
    tipsBadgeTimeline = runFileTimeline(tipsBadge, "res/csb/bat.csb");
    bindButton(hintGroup, "btn_tips", [this] { tipsPressed(); });

    const SettingsStore& store = Services::instance().settings();
    // The badge timelines must be in place by now, since setBackNum and setTipsNum skip a missing
    // one and the stored count would not show. A key never written reads as 0.
    backNum = rules::storedCount(store.getInt(rules::keys::itemReturn, 0));
    setBackNum(backNum);
    tipsNum = rules::storedCount(store.getInt(rules::keys::itemTip, 0));
    setTipsNum(tipsNum);

    // Both stay parked on frame 0 until tip() plays one of them.
    tipNudgeTimeline = runFileTimeline(required(hintGroup, "nod_tip", kMain), "res/csb/_tip.csb");
    backNudgeTimeline = runFileTimeline(required(undoGroup, "FileNode_2", kMain), "res/csb/_back.csb");
}

void GameScene::bindRestartAndSoundButtons() {
    bindButton(findNode(rootNode, "pan_voice_r"), "Button_15", [this] {
        log("btn_restart");
        // Restart is offered as part of the pause, so it uses up the same showing as the play
        // button and a second tap cannot restart again.
        if (!pauseShowing.take()) return;
        playEffect("res/sound/btn_common.mp3");
        if (mainTimeline) mainTimeline->playAnimation("pause_out", false);
        restart();
        showBackgroundAd2();
    });
    effectButton = dynamic_cast<Button*>(required(rootNode, "Button_vo_without", kMain));
    if (effectButton) effectButton->loadTextureNormal(isMuteEffect ? "btn_head_voice_wo.png" : "btn_head_voice.png");
    bindButton(rootNode, "Button_vo_without", [this] {
        // The flag is flipped and stored first, so the pictures follow the new value.
        isMuteEffect = !isMuteEffect;
        Services::instance().settings().setBool(rules::keys::isMuteEffect, isMuteEffect);
        if (isMuteEffect) {
            if (effectButton) effectButton->loadTextureNormal("btn_head_voice_wo.png");
        } else {
            if (effectButton) effectButton->loadTextureNormal("btn_head_voice.png");
            // Only switching effects on is confirmed by a click; after switching off it stays
            // silent.
            Services::instance().audio().playEffect("res/sound/btn_common.mp3");
        }
    });
    musicButton = dynamic_cast<Button*>(required(rootNode, "Button_bgm_without", kMain));
    if (musicButton) musicButton->loadTextureNormal(isMuteMusic ? "btn_head_bgm_wo.png" : "btn_head_bgm.png");
    bindButton(rootNode, "Button_bgm_without", [this] {
        isMuteMusic = !isMuteMusic;
        Services::instance().settings().setBool(rules::keys::isMuteMusic, isMuteMusic);
        AudioService& audio = Services::instance().audio();
        if (isMuteMusic) {
            audio.stopMusic(true);
            if (musicButton) musicButton->loadTextureNormal("btn_head_bgm_wo.png");
        } else {
            audio.playEffect("res/sound/btn_common.mp3");  // this click ignores the effects switch
            audio.playMusic("res/sound/background.mp3", true);
            if (musicButton) musicButton->loadTextureNormal("btn_head_bgm.png");
        }
    });
}

void GameScene::buildNewRecordEffect() {
    newRecordTimeline = addLayer(this, loadLayout("res/csb/new_re.csb"), visibleArea().centre(), 0);
}

void GameScene::buildResultLayer() {
    const VisibleArea area = visibleArea();
    constexpr const char* kResult = "res/csb/result_an.csb";
    LoadedLayout result = loadLayout(kResult);
    resultLayer = result.root.get();
    GameEngine::adaptBg(required(resultLayer, "black", kResult));
    resultLayer->setPosition(area.centredCorner(resultLayer->getContentSize()));
    // The card drops out below the screen's bottom edge, wherever that is.
    leaveTheScreen(result.timeline.get(), "Node_panel", kResultExitLastFrame, Vec2(0, -overreachOf(resultLayer).bottom));
    resultLayer->setVisible(false);
    if (Timeline* replay = runFileTimeline(required(resultLayer, "_rerplay_", kResult), "res/csb/_replay_.csb"))
        replay->play(0, 90, true);
    resultTimeline = runParked(resultLayer, result.timeline);
    if (Label* l = requiredLabel(resultLayer, "text_score", kResult)) l->setString(std::to_string(score));
    if (Label* l = requiredLabel(resultLayer, "text_best", kResult)) l->setString(std::to_string(highScore));
    bindButton(resultLayer, "Button_play", [this] {
        if (!resultShowing.take()) return;
        reloadAds();
        restart();
        playEffect("res/sound/btn_play_over.mp3");
    });
    for (const char* name : {"Button_1", "Button_3", "Button_4"})
        if (Node* b = required(resultLayer, name, kResult)) b->setVisible(true);
    bindButton(resultLayer, "Button_1", [] { showLeaderBoard(); });
    bindButton(resultLayer, "Button_3", [this] { rate(); });
    bindButton(resultLayer, "Button_4", [this] { share(score, replayRecorder.code().c_str()); });

    // The promotions' art may still be on its way (the web's last stage): the slots start
    // their animations when it is there.
    std::vector<Ref<Node>> slots;
    for (int i = 1; i <= GameEngine::kSlots; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "aniad_%d", i);
        slots.emplace_back(required(resultLayer, name, kResult));
    }
    ContentStages::instance().whenReady(GameEngine::getInstance()->neiTuiFiles(), [slots] {
        for (size_t i = 0; i < slots.size(); ++i) {
            Animation* animation = GameEngine::getInstance()->getNeiTuiAnimation(static_cast<int>(i));
            if (slots[i] && animation)
                slots[i]->runAction(RepeatForever::create(sequence(Animate::create(animation), DelayTime::create(0))));
        }
    });
    bindNeiTuiButtons();
    addChild(resultLayer, 1100);
}

void GameScene::bindNeiTuiButtons() {
    for (int i = 0; i < GameEngine::kSlots; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "btn_aniad_%d", i + 1);
        auto* button = dynamic_cast<Button*>(required(resultLayer, name, "res/csb/result_an.csb"));
        if (!button) continue;
        button->setEnabled(true);
        // The tap is not swallowed, so nodes beneath the button can receive it as well.
        button->setSwallowTouches(false);
        // i is captured by value, so each button keeps its own index after the loop; the event is
        // logged before the link is opened.
        button->addTouchEventListener([i](Button* b, Button::TouchEvent e) {
            if (e != Button::TouchEvent::Ended) return;
            log("%s", b->getName().c_str());
            GameEngine* promotions = GameEngine::getInstance();
            logUmengEvent(promotions->getNeiTuiEventName(i).c_str());
            Services::instance().urlOpener().openUrl(promotions->getNeiTuiUrl(i));
        });
    }
}

void GameScene::buildPopupLayers() {
    const VisibleArea area = visibleArea();

    constexpr const char* kContinue = "res/csb/countinue.csb";
    LoadedLayout cont = loadLayout(kContinue);
    continueLayer = cont.root.get();
    GameEngine::adaptBg(required(continueLayer, "black", kContinue));
    continueTimeline = cont.timeline.get();
    if (continueTimeline) continueTimeline->setFrameEventCallback([this](const std::string& name) { onContinueFrameEvent(name); });
    addLayer(this, cont, area.centredCorner(continueLayer->getContentSize()), kContinueZ);
    bindButton(continueLayer, "Button_playad", [this] {
        log("===: btn_rewarded");
        if (!continueShowing.take()) return;
        rewardPurpose = RewardPurpose::Continue;
        showRewarded();
        if (continueTimeline) continueTimeline->pause();
        if (Services::instance().platform().platform() == Platform::Mac) {
            if (continueTimeline) continueTimeline->playAnimation("exit", false);
            reLife();
        }
    });
    bindButton(continueLayer, "Button_close", [this] {
        if (!continueShowing.take()) return;
        if (continueTimeline) continueTimeline->playAnimation("exit", false);
    });

    LoadedLayout reward = loadLayout("res/csb/get.csb");
    rewardLayer = reward.root.get();
    rewardLayer->setVisible(false);
    rewardTimeline = addLayer(this, reward, area.centre(), 1300);

    LoadedLayout combo = loadLayout("res/csb/combo.csb");
    comboNode = combo.root.get();
    comboTimeline = addLayer(this, combo, area.centre(), 300);  // none when the file has no timeline

    constexpr const char* kAd = "res/csb/ad.csb";
    LoadedLayout ad = loadLayout(kAd);
    adBreakLayer = ad.root.get();
    if (Label* text = requiredLabel(findNode(adBreakLayer, "Node_ctrl_all"), "Text_1", kAd))
        text->setString("Great! This is the reward you won.");
    adBreakTimeline = ad.timeline.get();
    if (adBreakTimeline)
        adBreakTimeline->setFrameEventCallback([this](const std::string& name) {
            log("%s", name.c_str());
            if (name == "adBreakPlayOver") adBreakPlayOver();
        });
    GameEngine::adaptBg(required(adBreakLayer, "black", kAd));
    addLayer(this, ad, area.centre(), 1200);

    constexpr const char* kRate = "res/csb/fivestars.csb";
    LoadedLayout rating = loadLayout(kRate);
    rateLayer = rating.root.get();
    GameEngine::adaptBg(required(rateLayer, "Panel_cover", kRate));
    // Placed by the main layout's size, which is the size of the popup too.
    const Size mainSize = rootNode ? rootNode->getContentSize() : Size();
    if (Label* text = requiredLabel(rateLayer, "Text_1", kRate)) text->setString(getRateContent());
    rateTimeline = addLayer(this, rating, area.centre() - Vec2(mainSize.width / 2, mainSize.height / 2), 1400);
    bindButton(rateLayer, "Button_close", [this] {
        if (!rateShowing.take()) return;
        if (rateTimeline) rateTimeline->playAnimation("out", false);
    });
    bindButton(rateLayer, "Button_support", [this] {
        if (!rateShowing.take()) return;
        rate();
        if (rateTimeline) rateTimeline->playAnimation("out", false);
    });
}

void GameScene::onContinueFrameEvent(const std::string& name) {
    log("%s", name.c_str());
    if (name == "time_count") {
        playEffect("res/sound/time_count.mp3");
    } else if (name == "countOver") {
        continueShowing.disarm();  // leaving on its own: a late tap does nothing
        if (continueTimeline) continueTimeline->playAnimation("exit", false);
    } else if (name == "continue_popout") {
        // The layer can also leave after a revival, so the game is ended only if it is still over
        // at this point.
        if (gameState == Over) realOver(true);
    }
}

void GameScene::showContinueFirstTime() {
    LoadedLayout popup = loadLayout("res/csb/countinue_first_time.csb");
    Node* node = popup.root.get();
    // Placed and dimmed as the countdown offer is: centred on the visible area, its dimmer
    // over all of it, in front of the board, its preview row and the head bar.
    GameEngine::adaptBg(required(node, "black", "res/csb/countinue_first_time.csb"));
    node->setPosition(visibleArea().centredCorner(node->getContentSize()));
    addChild(node, kContinueZ);
    Timeline* timeline = popup.timeline.get();
    if (timeline) {
        node->runAction(popup.timeline);
        timeline->playAnimation("in", false);
    }
    continueFirstTimeLayer = node;
    continueFirstTimeTimeline = timeline;
    continueFirstTimeShowing.arm();
    bindButton(node, "Button_playad", [this, timeline] {
        log("btn_continue_first");
        if (!continueFirstTimeShowing.take()) return;
        if (timeline) timeline->playAnimation("out", false);
        rewardPurpose = RewardPurpose::FirstTimeContinue;
        showRewarded();
        if (Services::instance().platform().platform() == Platform::Mac) reLife();
    });
    bindButton(node, "Button_close", [this, timeline] {
        log("btn_close_first");
        if (!continueFirstTimeShowing.take()) return;
        if (timeline) timeline->playAnimation("out", false);
        realOver(true);
    });
}

void GameScene::buildBoardOverlays() {
    Ref<Sprite> highlight = pictureSprite("res/csb/BG9/col_0.png");
    highlight->setOpacity(30);
    highlight->setContentSize(Size(100, rules::kBoardHeight));  // the board's full height
    highlight->setVisible(false);
    highlight->setPosition(gameRoot->convertToNodeSpace(geometry.cellPos[4][0] + Vec2(kHalfCell, kHalfCell)));
    gameRoot->addChild(highlight.get(), 1);
    columnHighlight = highlight.get();

    eliminateEffects.clear();
    eliminateTimelines.clear();
    for (int i = 0; i < 10; ++i) {
        LoadedLayout effect = loadLayout("res/csb/eliminate.csb");
        Timeline* timeline = runParked(effect.root.get(), effect.timeline);
        if (!timeline) {
            // A flash that cannot animate still needs a timeline for the rules to play.
            auto empty = Timeline::create(65);
            timeline = runParked(effect.root.get(), empty);
        }
        effect.root->setVisible(false);
        addChild(effect.root.get(), 100);
        eliminateEffects.push_back(effect.root.get());
        eliminateTimelines.push_back(timeline);
    }

    auto drag = Sprite::create();
    drag->setOpacityModifyRGB(true);
    gameRoot->addChild(drag.get(), 10);
    dragSprite = drag.get();

    auto arrow = Sprite::createWithSpriteFrameName("promp_tarrow.png");
    arrow->setVisible(false);
    // On the main layout over the board and its masks, under the pause dimmer and the head
    // bar (which the layout puts at z 2): a paused game shows no arrow over its panel.
    Node* arrowParent = rootNode ? rootNode : static_cast<Node*>(this);
    arrowParent->addChild(arrow.get(), kHintArrowZ);
    hintArrow = arrow.get();
    auto target = Sprite::createWithSpriteFrameName("promp_tarrow.png");
    target->setVisible(false);
    gameRoot->addChild(target.get(), 9);
    hintTarget = target.get();
}

void GameScene::initEmitterSettingMap() {
    for (size_t index = 0; index < particlePool.size(); ++index) {
        // Entries 0 to 5 use files 1 to 6 and entry 6 uses file 9; addParticle maps a kind to its
        // entry the same way.
        const int fileNumber = index == 6 ? 9 : static_cast<int>(index) + 1;
        const std::string file = "res/particle/p_cube_" + std::to_string(fileNumber) + ".plist";
        for (size_t slot = 0; slot < particlePool[index].size(); ++slot) {
            Ref<ParticleSystem> system = ParticleSystem::create(file);
            if (!system) system = make<ParticleSystem>();  // logged by create; bursts then show nothing
            // The pool keeps plain pointers and reuses the systems, so a finished one must not
            // remove itself.
            system->setAutoRemoveOnFinish(false);
            // Nothing is emitted until addParticle resets the system.
            system->stopSystem();
            // Each system draws its own particles, the same on every run.
            system->setRandomSeed(static_cast<uint32_t>(index * 10 + slot + 1));
            addChild(system.get(), 100);
            particlePool[index][slot] = system.get();
        }
        particleCursor[index] = 0;
    }
}

void GameScene::addParticle(int kind, Vec2 position) {
    // Only 1 to 6 and 9 have systems; anything else is a caller's mistake and bursts nothing.
    if (!((kind >= 1 && kind <= 6) || kind == 9)) return;
    // Kind 4 gives entry 3, kind 9 gives entry 6.
    const size_t index = kind == 9 ? 6 : static_cast<size_t>(kind - 1);
    int& cursor = particleCursor[index];
    if (ParticleSystem* system = particlePool[index][static_cast<size_t>(cursor)]) {
        system->setPosition(position);
        // Slots are taken in turn; the eleventh burst of a kind reuses the first system and cuts
        // it short if it is still running.
        system->resetSystem();
    }
    // Counted even when the slot is empty and nothing is shown.
    ++particleBurstCount;
    cursor = cursor >= 9 ? 0 : cursor + 1;
}
