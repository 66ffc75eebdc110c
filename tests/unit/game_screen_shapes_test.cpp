// The play scene on screens of other shapes than the design's 9:16 (a tall phone, a tablet,
// a phone turned sideways): every dimmer covers the whole visible area, the continue offers
// stand centred in front of everything, and whatever leaves the screen leaves all of it.
#include "apps/common/in_view.h"
#include "engine/view.h"
#include "game_scene_fixture.h"

using namespace engine;

namespace {

struct Shape {
    const char* name;
    float width, height;  // frame pixels
};

// The browser test's three sizes and the design's own shape.
const Shape kShapes[] = {
    {"tall phone 390x844", 390, 844},
    {"tablet 768x1024", 768, 1024},
    {"landscape 844x390", 844, 390},
    {"design 720x1280", 720, 1280},
};

Rect worldHull(Node* n) { return transformedHull(n->nodeToWorldTransform(), n->getContentSize()); }

bool covers(const Rect& outer, const Rect& inner) {
    return outer.minX() <= inner.minX() + 0.5f && outer.minY() <= inner.minY() + 0.5f && outer.maxX() >= inner.maxX() - 0.5f &&
           outer.maxY() >= inner.maxY() - 0.5f;
}

std::string describe(const Rect& r) {
    return "(" + std::to_string(r.minX()) + ", " + std::to_string(r.minY()) + ") to (" + std::to_string(r.maxX()) + ", " +
           std::to_string(r.maxY()) + ")";
}

}  // namespace

class ScreenShapeTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        store->setBool(rules::keys::hasOpen, true);
    }
    // The view as the launch sets it for a frame of that shape.
    void useShape(const Shape& s) {
        View& view = Director::instance().view();
        view.setFrameSize(Size(s.width, s.height));
        const PolicyChoice choice = choosePortraitPolicy(Size(s.width, s.height), Size(720, 1280));
        view.setDesignResolution(choice.designSize, choice.policy);
    }
    void fullBoard() {
        std::vector<std::string> rows(10, "11000000");
        storeBoard(rows);
    }
    void endScene() {
        scene->removeFromParent();
        scene.reset();
        Director::instance().reset();
    }
    // The dimmer is dark and reaches every edge of the visible area.
    void expectCovers(Node* dimmer, const std::string& what) {
        ASSERT_NE(dimmer, nullptr) << what;
        EXPECT_GT(dimmer->getDisplayedOpacity(), 100) << what << ": dimming";
        EXPECT_TRUE(covers(worldHull(dimmer), tools::visibleRect()))
            << what << " covers " << describe(worldHull(dimmer)) << " of " << describe(tools::visibleRect());
    }
};

// The countdown offer, the first-time offer, the result card and the pause panel each dim the
// whole screen; both offers are centred on it and drawn over the board's preview row.
TEST_F(ScreenShapeTest, EveryDimmerCoversTheWholeScreen) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        for (bool firstOffer : {true, false}) {
            SCOPED_TRACE(firstOffer ? "first-time offer" : "countdown offer");
            store->setBool(rules::keys::hasShowedRewarded, !firstOffer);
            fullBoard();
            useShape(shape);
            start();
            frames(30);
            ASSERT_EQ(scene->gameState, Over);
            Node* layer = firstOffer ? scene->continueFirstTimeLayer : scene->continueLayer;
            ASSERT_NE(layer, nullptr);
            expectCovers(GameScene::findNode(layer, "black"), "the offer's dimmer");
            Node* card = GameScene::findNode(layer, "card");
            ASSERT_NE(card, nullptr);
            const Rect c = worldHull(card), v = tools::visibleRect();
            EXPECT_NEAR((c.minX() + c.maxX()) / 2, (v.minX() + v.maxX()) / 2, 1) << "centred across";
            EXPECT_NEAR((c.minY() + c.maxY()) / 2, (v.minY() + v.maxY()) / 2 + 20, 1) << "centred up and down (the card sits 20 above the middle)";
            for (Sprite* preview : scene->previewSprites)
                EXPECT_GT(layer->getLocalZOrder(), preview->getLocalZOrder()) << "in front of the preview row";
            EXPECT_GT(layer->getLocalZOrder(), scene->rootNode->getLocalZOrder()) << "in front of the head bar";
            endScene();
        }

        host->rewardedReady = false;
        fullBoard();
        useShape(shape);
        start();
        frames(60 * 5 + 40);
        expectCovers(GameScene::findNode(scene->resultLayer, "black"), "the result's dimmer");
        endScene();

        host->rewardedReady = true;
        storeBoard({"22033322", "10000000"});
        useShape(shape);
        start();
        frames(70);
        ASSERT_TRUE(tapOnScreen("Button_head_pause"));
        frames(20);
        expectCovers(GameScene::findNode(scene->rootNode, "pause_dim"), "the pause dimmer");
        endScene();
    }
}

// The tutorial's veils leave only the rows of the move undimmed: no strip of the screen
// beside or beyond them is left bright.
TEST_F(ScreenShapeTest, TheTutorialVeilsReachEveryEdge) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        store->setBool(rules::keys::tutorialFinished, false);
        useShape(shape);
        start();
        frames(60 * 2);
        const Rect v = tools::visibleRect();
        for (const char* mask : {"mask_2h_1", "mask_3h_2"}) {
            Node* m = GameScene::findNode(scene->rootNode, mask);
            ASSERT_NE(m, nullptr) << mask;
            const Rect below = worldHull(m->getChildByName("veil_bottom")), above = worldHull(m->getChildByName("veil_top"));
            for (const Rect& veil : {below, above}) {
                EXPECT_LE(veil.minX(), v.minX() + 0.5f) << mask << ": " << describe(veil);
                EXPECT_GE(veil.maxX(), v.maxX() - 0.5f) << mask << ": " << describe(veil);
            }
            EXPECT_LE(below.minY(), v.minY() + 0.5f) << mask;
            EXPECT_GE(above.maxY(), v.maxY() - 0.5f) << mask;
        }
        endScene();
    }
}

// At the end of a game the head bar and the footer's buttons leave the screen, and after
// "Play again" the result card does; nothing of them stays in view on any shape.
TEST_F(ScreenShapeTest, LayersThatLeaveTheScreenLeaveAllOfIt) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        host->rewardedReady = false;
        fullBoard();
        useShape(shape);
        start();
        frames(40);
        ASSERT_GT(tools::quadsInView(GameScene::findNode(scene->rootNode, "node_head")), 0) << "the head bar shows";
        frames(60 * 5 + 20);
        EXPECT_EQ(tools::quadsInView(GameScene::findNode(scene->rootNode, "node_head")), 0) << "the head bar has left";
        EXPECT_EQ(tools::quadsInView(GameScene::findNode(scene->rootNode, "nod_foot_btn")), 0) << "undo and hint have left";
        ASSERT_TRUE(tapOnScreen("Button_play"));
        frames(60);
        EXPECT_EQ(tools::quadsInView(scene->resultLayer), 0) << "the card has left";
        frames(60 * 3);
        EXPECT_EQ(tools::quadsInView(scene->resultLayer), 0) << "and stays gone";
        EXPECT_GT(tools::quadsInView(GameScene::findNode(scene->rootNode, "node_head")), 0) << "the head bar is back";
        endScene();
    }
}

// The hint arrow is part of the board: the pause dimmer covers it as it covers the blocks.
TEST_F(ScreenShapeTest, ThePauseDimmerCoversTheHintArrow) {
    store->setInt(rules::keys::itemTip, 3);
    storeBoard({"22033322", "10000000"});
    start();
    stopTurnDriver();
    frames(70);
    scene->tipsPressed();
    ASSERT_TRUE(scene->hintArrow->isVisible());
    ASSERT_TRUE(tapOnScreen("Button_head_pause"));
    frames(20);
    DrawList all, arrow, dim;
    buildDrawList(scene.get(), all);
    buildDrawList(scene->hintArrow, arrow);
    buildDrawList(GameScene::findNode(scene->rootNode, "pause_dim"), dim);
    ASSERT_EQ(arrow.size(), 1u);
    ASSERT_EQ(dim.size(), 1u);
    auto indexOf = [&](const Quad& q) {
        for (size_t i = 0; i < all.size(); ++i)
            if (all.quads()[i].texture == q.texture && all.quads()[i].corners[0].x == q.corners[0].x &&
                all.quads()[i].corners[0].y == q.corners[0].y && all.quads()[i].corners[3].x == q.corners[3].x)
                return static_cast<long>(i);
        return -1L;
    };
    const long arrowAt = indexOf(arrow.quads()[0]), dimAt = indexOf(dim.quads()[0]);
    ASSERT_GE(arrowAt, 0);
    ASSERT_GE(dimAt, 0);
    EXPECT_LT(arrowAt, dimAt) << "the arrow is drawn before (under) the dimmer";
}

// The undo and hint buttons' attention rings pulse inside the screen: nothing of them is cut
// by its bottom edge (or by a banner below it).
TEST_F(ScreenShapeTest, TheItemNudgesStayInsideTheScreen) {
    start();
    frames(70);
    for (Timeline* nudge : {scene->tipNudgeTimeline, scene->backNudgeTimeline}) {
        ASSERT_NE(nudge, nullptr);
        Node* target = nudge->getTarget();
        ASSERT_NE(target, nullptr);
        for (int frame = 0; frame <= 120; frame += 2) {
            nudge->gotoFrameAndPause(frame);
            DrawList list;
            buildDrawList(target, list);
            for (const Quad& q : list.quads())
                for (const Vertex& v : q.corners) ASSERT_GE(v.y, tools::visibleRect().minY() - 0.5f) << target->getName() << " at frame " << frame;
        }
    }
}
