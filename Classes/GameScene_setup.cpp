// Scene assembly: settings read at start, the board and its geometry, the preview row, the
// overlay nodes, the particle pool, the touch listener and the two periodic schedules.
#include <algorithm>

#include "Classes/GameScene.h"
#include "Classes/HostBridge.h"
#include "Classes/ScheduleKeys.h"
#include "Classes/rules/row_pattern.h"
#include "Classes/rules/settings_keys.h"
#include "Classes/rules/stored_counts.h"
#include "Classes/rules/tutorial_data.h"
#include "engine/content/sprite_sheet.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/services.h"
#include "engine/settings_store.h"
#include "engine/wall_clock.h"

using namespace engine;
using rules::kCellSize;
using rules::kCols;
using rules::kHalfCell;
using rules::kRows;

// Brings the scene to a playable state from stored settings and the loaded node tree. setUpScene
// reads the flags and scores first, because initData uses tutorialFinished to choose between the
// saved board and the tutorial board. initData then fills map, derives the geometry from named
// nodes found by findNode, creates the preview sprites and draws the first row. Once the state is
// set, the scheduled stepTurn and scheduleScoreShow calls carry the game on.
Node* GameScene::findNode(Node* root, const std::string& name, const std::function<bool(Node*)>& accept) {
    if (!root) return nullptr;
    auto take = [&](Node* parent) -> Node* {
        for (auto& c : parent->getChildren())
            if (c->getName() == name && accept(c.get())) return c.get();
        return nullptr;
    };
    if (Node* direct = take(root)) return direct;
    // Each child's subtree is searched fully before the next child, so a deep match under the
    // first child wins over a shallower one under the second. The root itself is never tested, and
    // a node that accept refuses does not stop the search.
    for (auto& child : root->getChildren()) {
        if (Node* direct = take(child.get())) return direct;
        if (Node* deep = findNode(child.get(), name, accept)) return deep;
    }
    return nullptr;
}

Node* GameScene::findNode(Node* root, const std::string& name) {
    return findNode(root, name, [](Node*) { return true; });
}

void GameScene::playEffect(const std::string& path) {
    if (!isMuteEffect) Services::instance().audio().playEffect(path);
}

bool GameScene::setUpScene() {
    for (const char* atlas : {"res/image/gray0.plist", "res/image/gray1.plist", "res/image/effect_color0.plist",
                              "res/image/effect_color1.plist"})
        loadSpriteFrames(atlas);
    hintShown = false;
    pGameScene = this;
    gameStartTime = wallClock().nowSeconds();
    gameStartMonotonic = wallClock().monotonicSeconds();
    const CalendarDate today = wallClock().localDate();

    SettingsStore& store = Services::instance().settings();
    auto readInt = [&store](const char* key) { return store.getInt(key, 0); };
    auto readFlag = [&store](const char* key) { return store.getBool(key, false); };
    {
        // The first launch's defaults and its day are one write: a kill between them would
        // leave "hasOpen" set without the items it stands for.
        SettingsStore::Batch firstLaunch(store);
        if (!readFlag(rules::keys::hasOpen)) {
            store.setInt(rules::keys::itemReturn, 3);
            store.setInt(rules::keys::itemTip, 3);
            store.setBool(rules::keys::hasOpen, true);
            store.setBool(rules::keys::isMuteMusic, true);
        }
        highScore = rules::storedCount(readInt(rules::keys::highScore));
        score = rules::storedCount(readInt(rules::keys::savedScore));
        isMuteMusic = readFlag(rules::keys::isMuteMusic);
        isMuteEffect = readFlag(rules::keys::isMuteEffect);
        tutorialFinished = readFlag(rules::keys::tutorialFinished);
        if (!tutorialFinished) score = highScore = 0;  // the stored values stay
        if (readInt(rules::keys::firstOpenDay) == 0)
            store.setInt(rules::keys::firstOpenDay, rules::firstOpenDayNumber(today.year - 1900, today.dayOfYear));
    }
    hasShowedRewarded = readFlag(rules::keys::hasShowedRewarded);

    buildScorePop();

    touchListener_ = TouchListener::create();
    touchListener_->onBegan = [this](Touch& t) { return onTouchBegan(t); };
    touchListener_->onMoved = [this](Touch& t) { onTouchMoved(t); };
    touchListener_->onEnded = [this](Touch& t) { onTouchEnded(t); };
    // A touch the system takes back (a browser's touchcancel, a lost window) makes no move.
    touchListener_->onCancelled = [this](Touch&) { cancelDrag(); };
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
        restoreSavedLook();
        replayRecorder.beginGame();
    } else {
        changeGameState(TutorialStep1);
    }
    check();

    schedule([this](float dt) { stepTurn(dt); }, 0.1f, schedule_key::kTurnDriver);
    schedule([this](float dt) { scheduleScoreShow(dt); }, 0.05f, schedule_key::kScoreRollUp);
    return true;
}

// A stored board that breaks the grid's rules (a cell outside 0..4, a row that does not
// decode into whole blocks) is not built: the first bad key is named and play starts over.
bool GameScene::storedBoardIsSound(rules::Grid& board) {
    for (int r = 0; r < kRows; ++r) {
        const auto& row = board[static_cast<size_t>(r)];
        if (rules::isWellFormedRow(row)) continue;
        const int c = rules::firstMalformedBlock(row);
        log("GameScene: the saved game is damaged at \"%s\" (value %d); starting an empty board",
            rules::savedataKey(r, c).c_str(), row[static_cast<size_t>(c)]);
        // The board is the caller's own map, emptied in place; initData then resets the score to
        // match, while highScore is kept.
        board = {};
        return false;
    }
    return true;
}

void GameScene::initData() {
    if (tutorialFinished) {
        const SettingsStore& store = Services::instance().settings();
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                map[static_cast<size_t>(r)][static_cast<size_t>(c)] = store.getInt(rules::savedataKey(r, c), 0);
        if (!storedBoardIsSound(map)) {
            score = 0;
            if (scoreLabel) scoreLabel->setString("0");
        }
    } else {
        map = rules::tutorialStartBoard;
    }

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
