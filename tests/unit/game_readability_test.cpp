// Whether the player can read what the play scene writes: alerts over any block, the new-best
// ribbon's lettering, scores of any length inside their boxes, and a rating request that
// asks without steering.
#include <cctype>

#include "engine/content/text_label.h"
#include "game_scene_fixture.h"
#include "raster_check.h"

using namespace engine;

namespace {

std::vector<Quad> quadsOf(Node* n) {
    DrawList list;
    buildDrawList(n, list);
    return list.quads();
}

// The first text label below `root` (depth first) that shows `text`.
TextLabel* labelShowing(Node* root, const std::string& text) {
    for (auto& c : root->getChildren()) {
        if (auto* l = dynamic_cast<TextLabel*>(c.get()); l && l->getString() == text) return l;
        if (TextLabel* hit = labelShowing(c.get(), text)) return hit;
    }
    return nullptr;
}

void allLabels(Node* root, std::vector<TextLabel*>& out) {
    for (auto& c : root->getChildren()) {
        if (auto* l = dynamic_cast<TextLabel*>(c.get())) out.push_back(l);
        allLabels(c.get(), out);
    }
}

// The ink extent of a node's quads along x, in design units.
std::pair<float, float> spanX(const std::vector<Quad>& quads) {
    float lo = 1e9f, hi = -1e9f;
    for (auto& q : quads)
        for (auto& v : q.corners) lo = std::min(lo, v.x), hi = std::max(hi, v.x);
    return {lo, hi};
}

Rect worldBox(Node* n) { return transformedHull(n->nodeToWorldTransform(), n->getContentSize()); }

// Splits a label's quads into the glyphs in its own colour and everything it draws under them.
void splitByColour(const std::vector<Quad>& quads, Color3B textColour, std::vector<Quad>& ink, std::vector<Quad>& under) {
    for (auto& q : quads) {
        const Vertex& v = q.corners[0];
        (Color3B{v.r, v.g, v.b} == textColour ? ink : under).push_back(q);
    }
}

}  // namespace

class ReadabilityTest : public GameSceneTest {
protected:
    // The lettering of a ribbon must stand off from the ribbon picture under it: the ribbon
    // and the lettering's outline are the backdrop, the lettering's glyphs the ink.
    void expectLettering(Node* ribbon, const std::string& where) {
        TextLabel* lettering = labelShowing(ribbon, "New best!");
        ASSERT_NE(lettering, nullptr) << where << ": the ribbon has no \"New best!\" lettering";
        EXPECT_NE(lettering->getFontFile().find("DejaVuSans-Bold.ttf"), std::string::npos) << where << ": the title face";
        EXPECT_TRUE(lettering->isVisible()) << where;
        EXPECT_EQ(lettering->getDisplayedOpacity(), ribbon->getDisplayedOpacity()) << where << ": fades with its ribbon";
        const Color3B textColour = lettering->getDisplayedColor();
        std::vector<Quad> ink, under;
        for (auto& q : quadsOf(ribbon)) under.push_back(q);
        // The ribbon's own picture comes first in the list; the lettering's quads follow it.
        std::vector<Quad> lettered = quadsOf(lettering);
        under.resize(under.size() - lettered.size());
        splitByColour(lettered, textColour, ink, under);
        raster::Canvas backdrop = raster::canvasAround(quadsOf(ribbon), 2, {0.05, 0.08, 0.16});
        raster::Canvas glyphs = raster::canvasAround(quadsOf(ribbon), 2, {});
        backdrop.draw(under);
        glyphs.draw(ink);
        const raster::EdgeContrast c = raster::edgeContrast(backdrop, glyphs, raster::rgbOf(textColour));
        EXPECT_GT(c.inkPixels, 400) << where;
        EXPECT_GE(c.worst, 4.5) << where << ": at (" << c.worstX << ", " << c.worstY << ")";
        // The lettering stays on the ribbon's face, clear of the folded ends.
        const Rect face = worldBox(ribbon);
        const auto [lo, hi] = spanX(ink);
        EXPECT_GT(lo, face.minX() + face.size.width * 0.12f) << where;
        EXPECT_LT(hi, face.maxX() - face.size.width * 0.12f) << where;
    }
};

// White text over a light block reads at 1.3:1; an outline keeps 4.5:1 over every block
// picture, its lightest pixel as well as its typical one.
TEST_F(ReadabilityTest, AlertsStandOffFromEveryBlockColour) {
    start();
    scene->showAlertText("Can't eliminate");
    TextLabel* alert = nullptr;
    for (auto& c : scene->getChildren())
        if (auto* l = dynamic_cast<TextLabel*>(c.get()); l && c->getLocalZOrder() == 1000) alert = l;
    ASSERT_NE(alert, nullptr);
    EXPECT_FLOAT_EQ(alert->getFontSize(), 40);
    EXPECT_EQ(alert->getFontFile(), "") << "the default face";

    std::vector<Quad> ink, under;
    splitByColour(quadsOf(alert), alert->getDisplayedColor(), ink, under);
    for (int colour : {1, 2, 3, 4, 5, 8, 9}) {
        const std::string name = "cube_1_" + std::to_string(colour) + ".png";
        SpriteFrame* frame = SpriteFrameCache::instance().find(name);
        ASSERT_NE(frame, nullptr) << name;
        Texture* tex = frame->getTexture();
        ASSERT_TRUE(tex->ensurePixels()) << name;
        std::vector<raster::Rgb> opaque;
        const Rect r = frame->getRect();
        for (int y = static_cast<int>(r.minY()); y < static_cast<int>(r.maxY()); ++y)
            for (int x = static_cast<int>(r.minX()); x < static_cast<int>(r.maxX()); ++x) {
                const uint8_t* p = &tex->pixels[static_cast<size_t>((y * tex->getWidth() + x) * 4)];
                if (p[3] == 255) opaque.push_back({p[0] / 255.0, p[1] / 255.0, p[2] / 255.0});
            }
        ASSERT_FALSE(opaque.empty()) << name;
        std::sort(opaque.begin(), opaque.end(), [](auto a, auto b) { return raster::luminance(a) < raster::luminance(b); });
        for (const raster::Rgb& block : {opaque.back(), opaque[opaque.size() / 2]}) {
            raster::Canvas backdrop = raster::canvasAround(quadsOf(alert), 2, block);
            raster::Canvas glyphs = raster::canvasAround(quadsOf(alert), 2, {});
            backdrop.draw(under);
            glyphs.draw(ink);
            const raster::EdgeContrast c = raster::edgeContrast(backdrop, glyphs, raster::rgbOf(alert->getDisplayedColor()));
            EXPECT_GT(c.inkPixels, 500) << name;
            EXPECT_GE(c.worst, 4.5) << name << " (luminance " << raster::luminance(block) << ") at (" << c.worstX << ", "
                                    << c.worstY << ")";
        }
    }
}

TEST_F(ReadabilityTest, TheNewBestRibbonSaysSoInPlayAndOnTheResultCard) {
    start();
    Node* inPlay = nullptr;
    for (auto& c : scene->getChildren())
        if (c->getName() == "new_re") inPlay = c.get();
    ASSERT_NE(inPlay, nullptr);
    ASSERT_NE(scene->newRecordTimeline, nullptr);
    // Parked between records, nothing of the effect shows; at its peak the banner is whole.
    scene->newRecordTimeline->gotoFrameAndPause(0);
    for (const Quad& q : quadsOf(inPlay)) EXPECT_EQ(q.corners[0].a, 0) << "clear while parked";
    scene->newRecordTimeline->gotoFrameAndPause(40);
    Node* banner = GameScene::findNode(inPlay, "banner");
    ASSERT_NE(banner, nullptr);
    expectLettering(banner, "in play");

    // On the result card the stamp has landed by frame 200 of the entrance.
    scene->resultLayer->setVisible(true);
    scene->resultTimeline->gotoFrameAndPause(200);
    Node* record = GameScene::findNode(scene->resultLayer, "record");
    ASSERT_NE(record, nullptr);
    record->setVisible(true);
    expectLettering(record, "result card");
}

// Scores keep their size while they fit and shrink into their box when they do not, on the
// head bar and on the result card; they never spill into a neighbour.
TEST_F(ReadabilityTest, ScoresOfAnyLengthStayInsideTheirBoxes) {
    struct Case {
        int score, best;
        bool fits;  // short enough to show at the face's own size
    };
    const Case cases[] = {{0, 0, true}, {24, 150, true}, {98765, 123456, true}, {1234567, 9876543, false},
                          {2147483647, 1999999999, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("score " + std::to_string(c.score) + ", best " + std::to_string(c.best));
        store->setInt(rules::keys::savedScore, c.score);
        store->setInt(rules::keys::highScore, c.best);
        start();
        scene->resultLayer->setVisible(true);
        scene->resultTimeline->gotoFrameAndPause(269);  // fully in
        struct Box {
            const char* what;
            Node* label;
            Node* box;
            float margin;
        };
        Node* head = GameScene::findNode(scene->rootNode, "node_head");
        ASSERT_NE(head, nullptr);
        Node* card = GameScene::findNode(scene->resultLayer, "card");
        ASSERT_NE(card, nullptr);
        const Box boxes[] = {
            {"head score", GameScene::findNode(head, "text_score"), GameScene::findNode(head, "pan_point_r"), 6},
            {"head best", GameScene::findNode(head, "text_best"), GameScene::findNode(head, "pan_point_l"), 6},
            {"result score", GameScene::findNode(scene->resultLayer, "text_score"), card, 40},
            {"result best", GameScene::findNode(scene->resultLayer, "text_best"), card, 40},
        };
        for (const Box& b : boxes) {
            ASSERT_NE(b.label, nullptr) << b.what;
            ASSERT_NE(b.box, nullptr) << b.what;
            auto* label = dynamic_cast<Label*>(b.label);
            ASSERT_NE(label, nullptr) << b.what;
            EXPECT_EQ(label->getString(), std::to_string(std::string(b.what).find("best") != std::string::npos ? c.best : c.score));
            const Rect box = worldBox(b.box);
            const auto [lo, hi] = spanX(quadsOf(b.label));
            EXPECT_GE(lo, box.minX() + b.margin) << b.what;
            EXPECT_LE(hi, box.maxX() - b.margin) << b.what;
            if (auto* text = dynamic_cast<TextLabel*>(b.label); text && c.fits) {
                Ref<TextLabel> natural = TextLabel::create(text->getString(), text->getFontFile(), text->getFontSize());
                EXPECT_FLOAT_EQ(text->getContentSize().width, natural->getContentSize().width) << b.what << ": kept its size";
                EXPECT_FLOAT_EQ(text->getContentSize().height, natural->getContentSize().height) << b.what;
            }
        }
        scene.reset();
        Director::instance().reset();
    }
}

// Store rules forbid asking for a particular rating: the request names no number of stars
// and shows no stars in its words; the stars stay as the picture.
TEST_F(ReadabilityTest, TheRatingRequestAsksWithoutSteeringToFiveStars) {
    start();
    ASSERT_NE(scene->rateLayer, nullptr);
    std::vector<TextLabel*> labels;
    allLabels(scene->rateLayer, labels);
    ASSERT_GE(labels.size(), 3u) << "title, body and the button's title";
    ASSERT_NE(labelShowing(scene->rateLayer, getRateContent()), nullptr) << "the body is the host's text";
    for (TextLabel* l : labels) {
        std::string lower = l->getString();
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        for (const char* steering : {"five", "5 star", "5-star", "\u2605", "\u2606", "star"})
            EXPECT_EQ(lower.find(steering), std::string::npos) << '"' << l->getString() << "\" says " << steering;
    }
    for (int i = 0; i < 5; ++i) EXPECT_NE(GameScene::findNode(scene->rateLayer, "star_" + std::to_string(i)), nullptr);
}
