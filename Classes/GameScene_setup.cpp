// Scene assembly: settings read at start, the board and its geometry, the preview row, the
// overlay nodes, the particle pool, the touch listener and the two periodic schedules.
#include <algorithm>

#include "Classes/GameScene.h"
#include "Classes/HostBridge.h"
#include "Classes/StandInLayouts.h"
#include "Classes/rules/settings_keys.h"
#include "Classes/rules/tutorial_data.h"
#include "engine/director.h"
#include "engine/services.h"
#include "engine/settings_store.h"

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

    SettingsStore* store = Services::instance().settings();
    auto readInt = [store](const char* key) { return store ? store->getInt(key, 0) : 0; };
    auto readFlag = [store](const char* key) { return store ? store->getBool(key, false) : false; };
    highScore = readInt(rules::keys::highScore);
    score = readInt(rules::keys::savedScore);
    isMuteMusic = readFlag(rules::keys::isMuteMusic);
    isMuteEffect = readFlag(rules::keys::isMuteEffect);
    // Until the first-run tutorial exists, every start is normal play.
    tutorialFinished = true;
    hasShowedRewarded = readFlag(rules::keys::hasShowedRewarded);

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

    changeGameState(Playing);
    showBanner();
    initBlock();
    check();

    schedule([this](float dt) { stepTurn(dt); }, 0.1f, "stepTurn");
    return true;
}

void GameScene::initMap() {
    StandInLayouts::Main main = StandInLayouts::buildMain();
    rootNode = main.root.get();
    mainTimeline = main.timeline.get();
    const View& view = Director::instance().view();
    const Vec2 origin = view.getVisibleOrigin();
    const Size visible = view.getVisibleSize();
    const Size size = rootNode->getContentSize();
    rootNode->setPosition(origin.x + visible.width / 2 - size.width / 2, origin.y + visible.height / 2 - size.height / 2);
    rootNode->runAction(main.timeline);
    mainTimeline->play(0, 60, false);
    addChild(rootNode, 0);

    scoreLabel = dynamic_cast<Label*>(findNode(findNode(rootNode, "pan_point_r"), "text_score"));
    bestLabel = dynamic_cast<Label*>(findNode(findNode(rootNode, "pan_point_l"), "text_best"));
    Node* shade = findNode(rootNode, "Panel_shade");
    gameRoot = shade ? shade->getChildByName("game_root") : nullptr;
    if (gameRoot && gameRoot->getParent())
        gameRoot->setPosition(gameRoot->getParent()->convertToNodeSpace(origin));
    if (scoreLabel) scoreLabel->setString(std::to_string(score));
    if (bestLabel) bestLabel->setString(std::to_string(highScore));

    auto parkTimeline = [](Node* node, int duration) -> Timeline* {
        if (!node) return nullptr;
        auto timeline = Timeline::create(duration);
        node->runAction(timeline);
        timeline->play(0, 0, false);
        return timeline.get();
    };
    tipNudgeTimeline = parkTimeline(findNode(rootNode, "nod_tip"), 120);
    backNudgeTimeline = parkTimeline(findNode(rootNode, "FileNode_2"), 120);
    warningTimeline = parkTimeline(findNode(rootNode, "Node_warning"), 240);

    const Vec2 centre = origin + Vec2(visible.width / 2, visible.height / 2);
    auto scorePop = StandInLayouts::buildScorePop();
    scorePopNode = scorePop.get();
    scorePopNode->setPosition(centre);
    scorePopNode->setOpacity(0);
    addChild(scorePopNode, 300);
    scorePopTimeline = parkTimeline(scorePopNode, 60);

    auto combo = Node::create();
    combo->setName("combo");
    comboNode = combo.get();
    comboNode->setPosition(centre);
    addChild(comboNode, 300);
    comboTimeline = parkTimeline(comboNode, 240);

    auto record = Node::create();
    record->setName("new_re");
    record->setPosition(centre);
    addChild(record.get(), 0);
    newRecordTimeline = parkTimeline(record.get(), 60);
}

void GameScene::initData() {
    if (tutorialFinished) {
        SettingsStore* store = Services::instance().settings();
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                map[static_cast<size_t>(r)][static_cast<size_t>(c)] = store ? store->getInt(rules::savedataKey(r, c), 0) : 0;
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
