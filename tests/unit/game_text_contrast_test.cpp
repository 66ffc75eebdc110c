// Every text of the cards and buttons against what is drawn under it, at 4.5:1 (on a 390-px
// phone the 720-unit design shows at about half size, so all of it counts as small text):
// a table of each text with its colour and its background, measured on the real layouts and
// pictures at the moment the text is fully shown.
#include <functional>

#include "engine/content/text_label.h"
#include "game_scene_fixture.h"
#include "raster_check.h"

using namespace engine;

namespace {

// The first text label below `root` (depth first) that shows `text`.
TextLabel* labelShowing(Node* root, const std::string& text) {
    if (!root) return nullptr;
    for (auto& c : root->getChildren()) {
        if (auto* l = dynamic_cast<TextLabel*>(c.get()); l && l->getString() == text && l->isVisible()) return l;
        if (TextLabel* hit = labelShowing(c.get(), text)) return hit;
    }
    return nullptr;
}

bool sameQuad(const Quad& a, const Quad& b) {
    if (a.texture != b.texture) return false;
    for (size_t i = 0; i < 4; ++i)
        if (a.corners[i].x != b.corners[i].x || a.corners[i].y != b.corners[i].y || a.corners[i].u != b.corners[i].u ||
            a.corners[i].v != b.corners[i].v)
            return false;
    return true;
}

struct Measured {
    double worst = 0;
    int inkPixels = 0;
    int x = 0, y = 0;
};

// The text's glyphs against everything the layer draws before them (its card, its button, the
// text's own outline), over the dimmed screen.
Measured measure(Node* layer, TextLabel* label) {
    DrawList all, own;
    buildDrawList(layer, all);
    buildDrawList(label, own);
    if (own.size() == 0) return {};
    size_t first = all.size();
    for (size_t i = 0; i < all.size(); ++i)
        if (sameQuad(all.quads()[i], own.quads()[0])) {
            first = i;
            break;
        }
    const Color3B colour = label->getDisplayedColor();
    std::vector<Quad> under(all.quads().begin(), all.quads().begin() + static_cast<long>(std::min(first, all.size()))), ink;
    for (const Quad& q : own.quads()) {
        const Vertex& v = q.corners[0];
        (Color3B{v.r, v.g, v.b} == colour ? ink : under).push_back(q);
    }
    raster::Canvas backdrop = raster::canvasAround(own.quads(), 2, {0.02, 0.03, 0.06});
    raster::Canvas glyphs = raster::canvasAround(own.quads(), 2, {});
    backdrop.draw(under);
    glyphs.draw(ink);
    const raster::EdgeContrast c = raster::edgeContrast(backdrop, glyphs, raster::rgbOf(colour));
    return {c.worst, c.inkPixels, c.worstX, c.worstY};
}

}  // namespace

class TextContrastTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        store->setBool(rules::keys::hasOpen, true);
        store->setInt(rules::keys::highScore, 480);
        store->setInt(rules::keys::savedScore, 120);
        store->setInt(rules::keys::itemReturn, 3);
        store->setInt(rules::keys::itemTip, 3);
        storeBoard({"22033322", "10000010"});
    }
};

TEST_F(TextContrastTest, EveryTextOfTheCardsAndButtonsReadsAtFourAndAHalfToOne) {
    start();
    frames(70);
    scene->showContinueFirstTime();
    // Each layer parked on a frame where its texts are fully in.
    scene->mainTimeline->gotoFrameAndPause(85);
    scene->resultLayer->setVisible(true);
    scene->resultTimeline->gotoFrameAndPause(269);
    scene->continueTimeline->gotoFrameAndPause(100);
    scene->continueFirstTimeTimeline->gotoFrameAndPause(48);
    scene->rateTimeline->gotoFrameAndPause(119);
    scene->adBreakTimeline->gotoFrameAndPause(240);
    Node* head = GameScene::findNode(scene->rootNode, "node_head");
    Node* pause = GameScene::findNode(head, "pan_voice_r");
    Node* bestBox = GameScene::findNode(head, "pan_point_l");
    Node* scoreBox = GameScene::findNode(head, "pan_point_r");
    Node* more = GameScene::findNode(scene->resultLayer, "Node_more");
    Node* resultBest = GameScene::findNode(scene->resultLayer, "Node_best");
    Node* resultScore = GameScene::findNode(scene->resultLayer, "Node_score");
    ASSERT_TRUE(head && pause && bestBox && scoreBox && more && resultBest && resultScore);

    struct Row {
        const char* what;   // the text and its background
        Node* layer;        // what draws its background
        Node* within;       // where to look for the text
        std::string text;
    };
    const Row rows[] = {
        {"\"Restart\" on the green button of the pause card", scene->rootNode, pause, "Restart"},
        {"\"Paused\" on the pause card", scene->rootNode, pause, "Paused"},
        {"\"Tap the board to resume\" on the pause card", scene->rootNode, pause, "Tap the board to resume"},
        {"\"BEST\" on the head bar", scene->rootNode, bestBox, "BEST"},
        {"\"SCORE\" on the head bar", scene->rootNode, scoreBox, "SCORE"},
        {"the best score on the head bar", scene->rootNode, bestBox, "480"},
        {"the score on the head bar", scene->rootNode, scoreBox, "120"},
        {"\"Game over\" on the result card", scene->resultLayer, scene->resultLayer, "Game over"},
        {"\"SCORE\" on the result card", scene->resultLayer, resultScore, "SCORE"},
        {"the score on the result card", scene->resultLayer, resultScore, "120"},
        {"\"BEST\" on the result card", scene->resultLayer, resultBest, "BEST"},
        {"the orange best score on the result card", scene->resultLayer, resultBest, "480"},
        {"\"Play again\" on the green button", scene->resultLayer, scene->resultLayer, "\u25b6  Play again"},
        {"\"Ranks\" on the blue button", scene->resultLayer, more, "Ranks"},
        {"\"Rate\" on the blue button", scene->resultLayer, more, "Rate"},
        {"\"Share\" on the blue button", scene->resultLayer, more, "Share"},
        {"\"Continue?\" on the countdown card", scene->continueLayer, scene->continueLayer, "Continue?"},
        {"\"Watch a short video\" on the countdown card", scene->continueLayer, scene->continueLayer,
         "Watch a short video to clear the bottom rows and keep going."},
        {"the countdown digit", scene->continueLayer, scene->continueLayer, "5"},
        {"\"Continue\" on the countdown card's green button", scene->continueLayer, scene->continueLayer, "\u25b6  Continue"},
        {"\"Out of room!\" on the first-time card", scene->continueFirstTimeLayer, scene->continueFirstTimeLayer, "Out of room!"},
        {"\"Watch a short video\" on the first-time card", scene->continueFirstTimeLayer, scene->continueFirstTimeLayer,
         "Watch a short video to clear the bottom rows and keep your score."},
        {"the play sign in the first-time card's glow", scene->continueFirstTimeLayer, scene->continueFirstTimeLayer, "\u25b6"},
        {"\"Continue\" on the first-time card's green button", scene->continueFirstTimeLayer, scene->continueFirstTimeLayer,
         "\u25b6  Continue"},
        {"\"Enjoying Tessary?\" on the rating card", scene->rateLayer, scene->rateLayer, "Enjoying Tessary?"},
        {"the rating request's words", scene->rateLayer, scene->rateLayer, getRateContent()},
        {"\"Rate now\" on the green button", scene->rateLayer, scene->rateLayer, "Rate now"},
        {"the ad-break notice", scene->adBreakLayer, scene->adBreakLayer, "Great! This is the reward you won."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TextLabel* label = labelShowing(r.within, r.text);
        if (!label) {
            ADD_FAILURE() << "no shown text \"" << r.text << "\"";
            continue;
        }
        const Measured m = measure(r.layer, label);
        EXPECT_GT(m.inkPixels, 20) << "the text is drawn";
        EXPECT_GE(m.worst, 4.5) << r.what << ": " << m.worst << ":1 at (" << m.x << ", " << m.y << ")";
    }
}

// The count badges of the undo and hint buttons: each count (and the "+" of none left) on the
// badge's colour for that count.
TEST_F(TextContrastTest, TheCountBadgesReadAtFourAndAHalfToOne) {
    const struct {
        int count;
        const char* shows;
    } counts[] = {{0, "+"}, {1, "1"}, {2, "2"}, {3, "3"}, {4, "4"}, {5, "5"}};
    start();
    frames(70);
    for (const auto& c : counts) {
        SCOPED_TRACE(c.shows);
        scene->setBackNum(c.count);
        frames(40);
        TextLabel* label = labelShowing(scene->backBadge, c.shows);
        ASSERT_NE(label, nullptr);
        const Measured m = measure(scene->backBadge, label);
        EXPECT_GT(m.inkPixels, 10);
        EXPECT_GE(m.worst, 4.5) << "count " << c.shows << ": " << m.worst << ":1 at (" << m.x << ", " << m.y << ")";
    }
}
