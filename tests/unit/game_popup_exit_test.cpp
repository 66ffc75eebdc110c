// Every part of a popup leaves with it: through each exit of the play scene's popups, frame
// by frame, nothing that draws is still seen more than a frame after the popup's card has
// gone, and at the exit's last frame nothing of the popup is seen at all.
#include <sstream>

#include "engine/draw_list.h"
#include "game_scene_fixture.h"

using namespace engine;

namespace {

// A node that draws something itself (a picture, a background, text), not only through
// its children.
bool drawsItself(Node* n) {
    DrawList list;
    DrawContext ctx;
    n->draw(list, ctx);
    return list.size() > 0;
}

void collectParts(Node* n, std::vector<Node*>& out) {
    if (drawsItself(n)) out.push_back(n);
    for (auto& c : n->getChildren()) collectParts(c.get(), out);
}

std::string pathOf(Node* n, Node* top) {
    std::string p = n->getName().empty() ? "?" : n->getName();
    for (Node* a = n->getParent(); a && a != top; a = a->getParent()) p = (a->getName().empty() ? "?" : a->getName()) + "/" + p;
    return p;
}

}  // namespace

class PopupExitTest : public GameSceneTest {
protected:
    // On screen and not see-through: shown with every ancestor, some opacity left, and some
    // of it inside the visible area.
    static bool seen(Node* n) {
        for (Node* a = n; a; a = a->getParent())
            if (!a->isVisible()) return false;
        if (n->getDisplayedOpacity() == 0) return false;
        const View& view = Director::instance().view();
        const Rect screen(view.getVisibleOrigin().x, view.getVisibleOrigin().y, view.getVisibleSize().width, view.getVisibleSize().height);
        const Rect box = transformedHull(n->nodeToWorldTransform(), n->getContentSize());
        return box.maxX() > screen.minX() && box.minX() < screen.maxX() && box.maxY() > screen.minY() && box.minY() < screen.maxY();
    }
};

TEST_F(PopupExitTest, EveryPartOfAPopupLeavesWithItsCard) {
    start();
    struct Exit {
        const char* what;
        Node* layer;
        Timeline* timeline;
        int start, end;                    // the frames the code plays to take it away
        const char* card;                  // the part the others belong to
        std::vector<const char*> parts;    // where its parts are, below the layer; empty: all of it
    };
    scene->showContinueFirstTime();  // built when it is first offered
    ASSERT_NE(scene->continueFirstTimeTimeline, nullptr);
    ASSERT_TRUE(scene->continueFirstTimeTimeline->playAnimation("out", false));
    const int firstOutStart = scene->continueFirstTimeTimeline->getStartFrame();
    const int firstOutEnd = scene->continueFirstTimeTimeline->getEndFrame();
    const Exit exits[] = {
        {"continue offer", scene->continueLayer, scene->continueTimeline, 390, 425, "card", {}},
        {"first continue offer", scene->continueFirstTimeLayer, scene->continueFirstTimeTimeline, firstOutStart, firstOutEnd, "card", {}},
        {"rating request", scene->rateLayer, scene->rateTimeline, 120, 160, "card", {}},
        {"result", scene->resultLayer, scene->resultTimeline, 270, 300, "card", {}},
        {"undo reward notice", scene->rewardLayer, scene->rewardTimeline, 0, 150, "Node_back/card", {"Node_back"}},
        {"hint reward notice", scene->rewardLayer, scene->rewardTimeline, 150, 300, "Node_tips/card", {"Node_tips"}},
        {"ad break notice", scene->adBreakLayer, scene->adBreakTimeline, 201, 275, "card", {}},
        {"pause card", scene->rootNode, scene->mainTimeline, 90, 120, "card", {"pan_voice_r", "pause_dim"}},
    };
    for (const Exit& e : exits) {
        SCOPED_TRACE(std::string(e.what) + " " + std::to_string(e.start) + "-" + std::to_string(e.end));
        ASSERT_NE(e.layer, nullptr);
        ASSERT_NE(e.timeline, nullptr);
        e.layer->setVisible(true);  // as the code shows it
        e.timeline->gotoFrameAndPause(e.start);
        std::vector<Node*> parts;
        if (e.parts.empty()) {
            collectParts(e.layer, parts);
        } else {
            for (const char* name : e.parts) {
                Node* top = GameScene::findNode(e.layer, name);
                ASSERT_NE(top, nullptr) << name;
                collectParts(top, parts);
            }
        }
        Node* card = nullptr;
        for (Node* p : parts)
            if (pathOf(p, e.layer).size() >= std::string(e.card).size() &&
                pathOf(p, e.layer).compare(pathOf(p, e.layer).size() - std::string(e.card).size(), std::string::npos, e.card) == 0)
                card = p;
        ASSERT_NE(card, nullptr) << e.card;
        ASSERT_GT(parts.size(), 2u);

        // The last frame of the exit at which each part is seen (start - 1: never).
        std::vector<int> lastSeen(parts.size(), e.start - 1);
        int cardLast = e.start - 1;
        for (int f = e.start; f <= e.end; ++f) {
            e.timeline->gotoFrameAndPause(f);
            for (size_t i = 0; i < parts.size(); ++i)
                if (seen(parts[i])) lastSeen[i] = f;
            if (seen(card)) cardLast = f;
        }
        EXPECT_GE(cardLast, e.start) << "the card is seen when its exit begins";
        std::ostringstream late;
        for (size_t i = 0; i < parts.size(); ++i) {
            if (lastSeen[i] == e.end) late << " " << pathOf(parts[i], e.layer) << " is still seen at the last frame;";
            else if (lastSeen[i] > cardLast + 1)
                late << " " << pathOf(parts[i], e.layer) << " is seen until " << lastSeen[i] << ", the card until " << cardLast << ";";
        }
        EXPECT_TRUE(late.str().empty()) << late.str();
        e.timeline->gotoFrameAndPause(0);
    }
}
