// Whether the player can read what the play scene writes: alerts over any block, and a
// rating request that asks without steering.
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

// Splits a label's quads into the glyphs in its own colour and everything it draws under them.
void splitByColour(const std::vector<Quad>& quads, Color3B textColour, std::vector<Quad>& ink, std::vector<Quad>& under) {
    for (auto& q : quads) {
        const Vertex& v = q.corners[0];
        (Color3B{v.r, v.g, v.b} == textColour ? ink : under).push_back(q);
    }
}

}  // namespace

class ReadabilityTest : public GameSceneTest {};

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
