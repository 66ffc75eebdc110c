// Scene assembly: settings read at start, the board and its geometry, the preview row, the
// overlay nodes, the particle pool, the touch listener and the two periodic schedules.
#include <algorithm>

#include "Classes/GameScene.h"
#include "Classes/HostBridge.h"
#include "Classes/StandInButton.h"
#include "Classes/StandInLayouts.h"
#include "Classes/rules/settings_keys.h"
#include "Classes/rules/tutorial_data.h"
#include "engine/director.h"
#include "engine/services.h"
#include "engine/log.h"
#include "engine/settings_store.h"
#include "engine/wall_clock.h"

using namespace engine;
using rules::kCellSize;
using rules::kCols;
using rules::kHalfCell;
using rules::kRows;

Node* GameScene::findNode(Node* root, const std::string& name) {
    if (!root) return nullptr;
    if (Node* direct = root->getChildByName(name)) return direct;
    for (auto& child : root->getChildren()) {
        if (Node* direct = child->getChildByName(name)) return direct;
        if (Node* deep = findNode(child.get(), name)) return deep;
    }
    return nullptr;
}

void GameScene::playEffect(const std::string& path) {
    if (!isMuteEffect) Services::instance().audio().playEffect(path);
}

bool GameScene::setUpScene() {
    hintShown = false;
    pGameScene = this;
    gameStartTime = wallClock().nowSeconds();
    const CalendarDate today = wallClock().localDate();

    SettingsStore* store = Services::instance().settings();
    auto readInt = [store](const char* key) { return store ? store->getInt(key, 0) : 0; };
    auto readFlag = [store](const char* key) { return store ? store->getBool(key, false) : false; };
    if (store && !readFlag(rules::keys::hasOpen)) {
        store->setInt(rules::keys::itemReturn, 3);
        store->setInt(rules::keys::itemTip, 3);
        store->setBool(rules::keys::hasOpen, true);
        store->setBool(rules::keys::isMuteMusic, true);
    }
    highScore = readInt(rules::keys::highScore);
    score = readInt(rules::keys::savedScore);
    isMuteMusic = readFlag(rules::keys::isMuteMusic);
    isMuteEffect = readFlag(rules::keys::isMuteEffect);
    tutorialFinished = readFlag(rules::keys::tutorialFinished);
    if (!tutorialFinished) score = highScore = 0;  // the stored values stay
    if (store && readInt(rules::keys::firstOpenDay) == 0)
        store->setInt(rules::keys::firstOpenDay, rules::firstOpenDayNumber(today.year - 1900, today.dayOfYear));
    hasShowedRewarded = readFlag(rules::keys::hasShowedRewarded);

    const View& view = Director::instance().view();
    const Vec2 centre = view.getVisibleOrigin() + Vec2(view.getVisibleSize().width / 2, view.getVisibleSize().height / 2);
    StandInLayouts::Layout pop = StandInLayouts::buildScorePop();
    scorePopNode = pop.root.get();
    scorePopNode->setPosition(centre);
    scorePopNode->setOpacity(0);
    addChild(scorePopNode, 300);
    scorePopNode->runAction(pop.timeline);
    scorePopTimeline = pop.timeline.get();
    scorePopTimeline->play(0, 0, false);

    touchListener_ = TouchListener::create();
    touchListener_->onBegan = [this](Touch& t) { return onTouchBegan(t); };
    touchListener_->onMoved = [this](Touch& t) { onTouchMoved(t); };
    touchListener_->onEnded = [this](Touch& t) { onTouchEnded(t); };
    Director::instance().touchDispatcher().addListener(touchListener_, this);

    initEmitterSettingMap();
    initMap();
    initData();
    flushRoundCount();
    buildBoardOverlays();

    if (tutorialFinished) {
        changeGameState(Playing);
        showBanner();
        initBlock();
    } else {
        changeGameState(TutorialStep1);
    }
    check();

    schedule([this](float dt) { stepTurn(dt); }, 0.1f, "stepTurn");
    schedule([this](float dt) { scheduleScoreShow(dt); }, 0.05f, "scheduleScoreShow");
    return true;
}

void GameScene::bindButton(Node* root, const std::string& name, std::function<void()> handler) {
    auto* button = dynamic_cast<StandInButton*>(findNode(root, name));
    if (!button) {
        log("GameScene: no button '%s' in the layout", name.c_str());
        return;
    }
    button->onRelease = std::move(handler);
}

namespace {
Timeline* parkTimeline(Node* node, int duration) {
    if (!node) return nullptr;
    auto timeline = Timeline::create(duration);
    node->runAction(timeline);
    timeline->play(0, 0, false);
    return timeline.get();
}
}  // namespace

void GameScene::initMap() {
    StandInLayouts::Layout main = StandInLayouts::buildMain();
    rootNode = main.root.get();
    mainTimeline = main.timeline.get();
    const View& view = Director::instance().view();
    const Vec2 origin = view.getVisibleOrigin();
    const Size visible = view.getVisibleSize();
    auto centred = [&](Node* n) {
        const Size s = n->getContentSize();
        n->setPosition(origin.x + visible.width / 2 - s.width / 2, origin.y + visible.height / 2 - s.height / 2);
    };
    const Vec2 centre = origin + Vec2(visible.width / 2, visible.height / 2);
    centred(rootNode);
    rootNode->runAction(main.timeline);
    mainTimeline->play(0, 60, false);

    scoreLabel = dynamic_cast<Label*>(findNode(findNode(rootNode, "pan_point_r"), "text_score"));
    bestLabel = dynamic_cast<Label*>(findNode(findNode(rootNode, "pan_point_l"), "text_best"));
    addChild(rootNode, 0);
    Node* shade = findNode(rootNode, "Panel_shade");
    gameRoot = shade ? shade->getChildByName("game_root") : nullptr;
    if (gameRoot && gameRoot->getParent()) gameRoot->setPosition(gameRoot->getParent()->convertToNodeSpace(origin));
    if (scoreLabel) scoreLabel->setString(std::to_string(score));
    if (bestLabel) bestLabel->setString(std::to_string(highScore));

    bindButton(rootNode, "Button_head_pause", [this] {
        log("btn_head_pause");
        if (gameState != Playing && gameState != Over) return;
        isPaused = true;
        playEffect("res/sound/btn_pause.mp3");
        if (mainTimeline) mainTimeline->play(60, 90, false);
    });
    bindButton(rootNode, "Button_head_play", [this] {
        log("btn_head_play");
        isPaused = false;
        if (gameState != Playing && gameState != Over) return;
        playEffect("res/sound/btn_play.mp3");
        if (mainTimeline) mainTimeline->play(90, 120, false);
    });

    backBadge = findNode(findNode(rootNode, "Node_2"), "bat_back");
    backBadgeTimeline = parkTimeline(backBadge, 33);
    bindButton(rootNode, "btn_back", [this] { backPressed(); });
    tipsBadge = findNode(findNode(rootNode, "Node_1"), "bat_tips");
    tipsBadgeTimeline = parkTimeline(tipsBadge, 33);
    bindButton(rootNode, "btn_tips", [this] { tipsPressed(); });

    SettingsStore* store = Services::instance().settings();
    backNum = store ? store->getInt(rules::keys::itemReturn, 0) : 0;
    setBackNum(backNum);
    tipsNum = store ? store->getInt(rules::keys::itemTip, 0) : 0;
    setTipsNum(tipsNum);

    tipNudgeTimeline = parkTimeline(findNode(findNode(rootNode, "Node_1"), "nod_tip"), 120);
    backNudgeTimeline = parkTimeline(findNode(findNode(rootNode, "Node_2"), "FileNode_2"), 120);
    warningTimeline = parkTimeline(findNode(rootNode, "Node_warning"), 240);

    bindButton(rootNode, "Button_15", [this] {
        log("btn_restart");
        playEffect("res/sound/btn_common.mp3");
        if (mainTimeline) mainTimeline->play(90, 120, false);
        restart();
        showBackgroundAd2();
    });
    effectButton = findNode(rootNode, "Button_vo_without");
    effectButtonImage = isMuteEffect ? "btn_head_voice_wo.png" : "btn_head_voice.png";
    bindButton(rootNode, "Button_vo_without", [this] {
        isMuteEffect = !isMuteEffect;
        if (SettingsStore* s = Services::instance().settings()) s->setBool(rules::keys::isMuteEffect, isMuteEffect);
        effectButtonImage = isMuteEffect ? "btn_head_voice_wo.png" : "btn_head_voice.png";
        if (!isMuteEffect) Services::instance().audio().playEffect("res/sound/btn_common.mp3");
    });
    musicButton = findNode(rootNode, "Button_bgm_without");
    musicButtonImage = isMuteMusic ? "btn_head_bgm_wo.png" : "btn_head_bgm.png";
    bindButton(rootNode, "Button_bgm_without", [this] {
        isMuteMusic = !isMuteMusic;
        if (SettingsStore* s = Services::instance().settings()) s->setBool(rules::keys::isMuteMusic, isMuteMusic);
        AudioService& audio = Services::instance().audio();
        if (isMuteMusic) {
            audio.stopMusic(true);
            musicButtonImage = "btn_head_bgm_wo.png";
        } else {
            audio.playEffect("res/sound/btn_common.mp3");  // this click ignores the effects switch
            audio.playMusic("res/sound/background.mp3", true);
            musicButtonImage = "btn_head_bgm.png";
        }
    });

    buildPopupLayers();

    StandInLayouts::Layout record = StandInLayouts::buildPlain("new_re", 60);
    record.root->setPosition(centre);
    record.root->runAction(record.timeline);
    newRecordTimeline = record.timeline.get();
    newRecordTimeline->play(0, 0, false);
    addChild(record.root.get(), 0);
}

void GameScene::buildPopupLayers() {
    const View& view = Director::instance().view();
    const Vec2 origin = view.getVisibleOrigin();
    const Size visible = view.getVisibleSize();
    const Vec2 centre = origin + Vec2(visible.width / 2, visible.height / 2);
    auto centred = [&](Node* n) {
        const Size s = n->getContentSize();
        n->setPosition(origin.x + visible.width / 2 - s.width / 2, origin.y + visible.height / 2 - s.height / 2);
    };
    auto attach = [](StandInLayouts::Layout& layout) -> Timeline* {
        layout.root->runAction(layout.timeline);
        layout.timeline->play(0, 0, false);
        return layout.timeline.get();
    };

    StandInLayouts::Layout result = StandInLayouts::buildResult();
    resultLayer = result.root.get();
    centred(resultLayer);
    resultLayer->setVisible(false);
    if (Node* replay = findNode(resultLayer, "_rerplay_")) {
        auto loop = Timeline::create(90);
        replay->runAction(loop);
        loop->play(0, 90, true);
    }
    resultTimeline = attach(result);
    if (auto* l = dynamic_cast<Label*>(findNode(resultLayer, "text_score"))) l->setString(std::to_string(score));
    if (auto* l = dynamic_cast<Label*>(findNode(resultLayer, "text_best"))) l->setString(std::to_string(highScore));
    bindButton(resultLayer, "Button_play", [this] {
        reloadAds();
        restart();
        playEffect("res/sound/btn_play_over.mp3");
    });
    for (const char* name : {"Button_1", "Button_3", "Button_4"})
        if (Node* b = findNode(resultLayer, name)) b->setVisible(true);
    bindButton(resultLayer, "Button_1", [] { showLeaderBoard(); });
    bindButton(resultLayer, "Button_3", [this] { rate(); });
    bindButton(resultLayer, "Button_4", [this] { share(score); });
    addChild(resultLayer, 1100);

    StandInLayouts::Layout cont = StandInLayouts::buildContinue();
    continueLayer = cont.root.get();
    centred(continueLayer);
    continueTimeline = attach(cont);
    continueTimeline->setFrameEventCallback([this](const std::string& name) { onContinueFrameEvent(name); });
    addChild(continueLayer, 1000);
    bindButton(continueLayer, "Button_playad", [this] {
        log("===: btn_rewarded");
        rewardPurpose = 3;
        showRewarded();
        if (continueTimeline) continueTimeline->pause();
        if (Services::instance().platform().platform() == Platform::Mac) {
            if (continueTimeline) continueTimeline->play(390, 425, false);
            reLife();
        }
    });
    bindButton(continueLayer, "Button_close", [this] {
        if (continueTimeline) continueTimeline->play(390, 425, false);
    });

    StandInLayouts::Layout reward = StandInLayouts::buildPlain("get", 300);
    rewardLayer = reward.root.get();
    rewardLayer->setVisible(false);
    rewardTimeline = attach(reward);
    rewardLayer->setPosition(centre);
    addChild(rewardLayer, 1300);

    StandInLayouts::Layout combo = StandInLayouts::buildPlain("combo", 240);
    comboNode = combo.root.get();
    comboNode->setPosition(centre);
    addChild(comboNode, 300);
    comboTimeline = attach(combo);

    StandInLayouts::Layout ad = StandInLayouts::buildAdBreak();
    adBreakLayer = ad.root.get();
    adBreakLayer->setPosition(centre);
    addChild(adBreakLayer, 1200);
    if (auto* text = dynamic_cast<Label*>(findNode(findNode(adBreakLayer, "Node_ctrl_all"), "Text_1")))
        text->setString("Great! This is the reward you won.");
    adBreakTimeline = attach(ad);
    adBreakTimeline->setFrameEventCallback([this](const std::string& name) {
        log("%s", name.c_str());
        if (name == "adBreakPlayOver") adBreakPlayOver();
    });

    StandInLayouts::Layout rating = StandInLayouts::buildRate();
    rateLayer = rating.root.get();
    const Size mainSize = rootNode ? rootNode->getContentSize() : Size();
    rateLayer->setPosition(centre - Vec2(mainSize.width / 2, mainSize.height / 2));
    if (auto* text = dynamic_cast<Label*>(findNode(rateLayer, "Text_1"))) text->setString(getRateContent());
    addChild(rateLayer, 1400);
    rateTimeline = attach(rating);
    bindButton(rateLayer, "Button_close", [this] {
        if (rateTimeline) rateTimeline->play(120, 160, false);
    });
    bindButton(rateLayer, "Button_support", [this] {
        rate();
        if (rateTimeline) rateTimeline->play(120, 160, false);
    });
}

void GameScene::onContinueFrameEvent(const std::string& name) {
    log("%s", name.c_str());
    if (name == "time_count") {
        playEffect("res/sound/time_count.mp3");
    } else if (name == "countOver") {
        if (continueTimeline) continueTimeline->play(390, 425, false);
    } else if (name == "continue_popout") {
        if (gameState == Over) realOver(true);
    }
}

// A stored board that breaks the grid's rules (a cell outside 0..4, a row that does not
// decode into whole blocks) is not built: the first bad key is named and play starts over.
bool GameScene::storedBoardIsSound(rules::Grid& board) {
    for (int r = 0; r < kRows; ++r) {
        const auto& row = board[static_cast<size_t>(r)];
        int c = 0;
        while (c < kCols) {
            const int v = row[static_cast<size_t>(c)];
            if (v == 0) {
                ++c;
                continue;
            }
            bool whole = v >= 1 && v <= 4 && c + v <= kCols;
            for (int i = 0; whole && i < v; ++i) whole = row[static_cast<size_t>(c + i)] == v;
            if (!whole) {
                log("GameScene: the saved game is damaged at \"%s\" (value %d); starting an empty board",
                    rules::savedataKey(r, c).c_str(), v);
                board = {};
                return false;
            }
            c += v;
        }
    }
    return true;
}

void GameScene::initData() {
    if (tutorialFinished) {
        SettingsStore* store = Services::instance().settings();
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                map[static_cast<size_t>(r)][static_cast<size_t>(c)] = store ? store->getInt(rules::savedataKey(r, c), 0) : 0;
        if (!storedBoardIsSound(map)) {
            score = 0;
            if (scoreLabel) scoreLabel->setString("0");
        }
    } else {
        map = rules::tutorialStartBoard;
    }
    copyedMap = map;
    tutorialRows = rules::tutorialRows;

    Node* boardCenter = findNode(rootNode, "board_center");
    const Vec2 centre = boardCenter ? boardCenter->convertToWorldSpace(Vec2()) : Vec2(360, 620);
    geometry = rules::BoardGeometry::fromCenter(centre);

    Node* previewAnchor = findNode(rootNode, "pre_block_position");
    const float previewY = previewAnchor ? previewAnchor->convertToWorldSpace(Vec2()).y : centre.y - 460;
    previewSprites.clear();
    for (int c = 0; c < kCols; ++c) {
        auto sprite = Sprite::create();
        sprite->setVisible(false);
        sprite->setPosition(gameRoot->convertToNodeSpace(Vec2(geometry.cellPos[0][static_cast<size_t>(c)].x, previewY)));
        addChild(sprite.get(), 60);
        previewSprites.push_back(sprite.get());
    }

    initConfigData();
    flushPreData();
}

void GameScene::buildBoardOverlays() {
    auto highlight = Sprite::createWithSpriteFrameName("res/csb/BG9/col_0.png");
    highlight->setOpacity(30);
    highlight->setContentSize(Size(100, 820.8f));
    highlight->setVisible(false);
    highlight->setPosition(gameRoot->convertToNodeSpace(geometry.cellPos[4][0] + Vec2(kHalfCell, kHalfCell)));
    gameRoot->addChild(highlight.get(), 1);
    columnHighlight = highlight.get();

    eliminateEffects.clear();
    eliminateTimelines.clear();
    for (int i = 0; i < 10; ++i) {
        auto effect = Node::create();
        effect->setName("eliminate");
        effect->setVisible(false);
        addChild(effect.get(), 100);
        auto timeline = Timeline::create(65);
        effect->runAction(timeline);
        timeline->play(0, 0, false);
        eliminateEffects.push_back(effect.get());
        eliminateTimelines.push_back(timeline.get());
    }

    auto drag = Sprite::create();
    drag->setOpacityModifyRGB(true);
    gameRoot->addChild(drag.get(), 10);
    dragSprite = drag.get();

    auto arrow = Sprite::createWithSpriteFrameName("promp_tarrow.png");
    arrow->setVisible(false);
    addChild(arrow.get(), 20);
    hintArrow = arrow.get();
    auto target = Sprite::createWithSpriteFrameName("promp_tarrow.png");
    target->setVisible(false);
    gameRoot->addChild(target.get(), 9);
    hintTarget = target.get();
}

void GameScene::initEmitterSettingMap() {
    for (size_t kind = 0; kind < particlePool.size(); ++kind) {
        for (size_t slot = 0; slot < particlePool[kind].size(); ++slot) {
            auto system = Node::create();
            system->setName("particle");
            system->setVisible(false);
            addChild(system.get(), 100);
            particlePool[kind][slot] = system.get();
        }
        particleCursor[kind] = 0;
    }
}

void GameScene::addParticle(int kind, Vec2 position) {
    const size_t index = kind == 9 ? 6 : static_cast<size_t>(std::clamp(kind, 1, 6) - 1);
    Node* system = particlePool[index][static_cast<size_t>(particleCursor[index])];
    if (system) {
        system->setPosition(position);
        system->setVisible(true);
    }
    ++particleBurstCount;
    particleCursor[index] = particleCursor[index] >= 9 ? 0 : particleCursor[index] + 1;
}
