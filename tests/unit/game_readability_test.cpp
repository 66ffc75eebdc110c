// Whether the player can read what the play scene writes: alerts over any block.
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
