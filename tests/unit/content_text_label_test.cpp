// TrueType labels: glyphs from an atlas texture with pixels, one quad per visible glyph,
// set through the base Label, laid out by line and alignment, tinted by the node colour.
#include <algorithm>

#include "content_fixture.h"
#include "engine/content/text_label.h"
#include "engine/content/text_layout.h"

using namespace engine;

// Checks text labels by what they draw: a test builds a label, has buildDrawList fill a DrawList
// and looks at the quads that come out, at their corners, vertex colours and texture pages. Corner
// 0 is the bottom left, 1 the bottom right, 2 the top left and 3 the top right, with y growing
// upwards. Pixel values are read only after ensurePixels, because a page is drawn on demand and
// can be let go again. Labels of the same font file and size share one glyph atlas, which a test
// can also fetch directly to watch its pages.
class ContentTextLabelTest : public ContentTest {
protected:
    // The quads are returned by value and so outlive the local list, in the order they are drawn.
    // The label must stay alive while a test uses their textures.
    std::vector<Quad> quadsOf(Node* n) {
        DrawList list;
        buildDrawList(n, list);
        return list.quads();
    }
    static float minX(const Quad& q) {
        float m = q.corners[0].x;
        for (auto& c : q.corners) m = std::min(m, c.x);
        return m;
    }
    static float maxX(const Quad& q) {
        float m = q.corners[0].x;
        for (auto& c : q.corners) m = std::max(m, c.x);
        return m;
    }
};

TEST_F(ContentTextLabelTest, SetStringThroughTheBaseLabelRedrawsTheGlyphs) {
    Ref<TextLabel> label = TextLabel::create("", "", 32);
    Label* base = label.get();
    // Called through the base pointer, so the new text must reach the TextLabel's own glyph layout
    // and not just the stored string.
    base->setString("AB C");
    EXPECT_EQ(label->getString(), "AB C");
    const auto quads = quadsOf(label.get());
    ASSERT_EQ(quads.size(), 3u);  // the space draws nothing
    for (auto& q : quads) {
        ASSERT_NE(q.texture, nullptr);
        EXPECT_TRUE(q.texture->ensurePixels());
    }
    // Glyphs run left to right.
    EXPECT_LT(maxX(quads[0]), minX(quads[2]));
    // New text replaces the old glyphs: three quads become one, not four.
    base->setString("1");
    EXPECT_EQ(quadsOf(label.get()).size(), 1u);
    EXPECT_TRUE(logs.lines.empty()) << logs.text();
}

TEST_F(ContentTextLabelTest, TheGlyphPicturesAreInTheAtlasPixels) {
    Ref<TextLabel> label = TextLabel::create("W", "res/fonts/DejaVuSans.ttf", 40);
    const auto quads = quadsOf(label.get());
    ASSERT_EQ(quads.size(), 1u);
    Texture* page = quads[0].texture;
    ASSERT_TRUE(page->ensurePixels()) << "drawn when first needed";
    // Sum the coverage under the glyph's texture region: a W covers a good part of it.
    const int u0 = static_cast<int>(quads[0].corners[2].u * static_cast<float>(page->getWidth()));
    // Texture coordinates are fractions of the page, so times the page size they give pixels. Rows
    // count from the top, which makes corner 2 the low end of both ranges and corner 1 the high
    // end.
    const int v0 = static_cast<int>(quads[0].corners[2].v * static_cast<float>(page->getHeight()));
    const int u1 = static_cast<int>(quads[0].corners[1].u * static_cast<float>(page->getWidth()));
    const int v1 = static_cast<int>(quads[0].corners[1].v * static_cast<float>(page->getHeight()));
    // Both ranges must run forwards. Were just one reversed, the loops would count nothing while
    // the area below came out negative, and 0 > negative would pass.
    ASSERT_GT(u1, u0);
    ASSERT_GT(v1, v0);
    long covered = 0;
    // Four bytes a pixel, the last one alpha; above 128 counts as covered. On a page 256 wide,
    // pixel (2, 1) has its alpha at byte (256 + 2) * 4 + 3 = 1035.
    for (int y = v0; y < v1; ++y)
        for (int x = u0; x < u1; ++x) covered += page->pixels[static_cast<size_t>((y * page->getWidth() + x) * 4 + 3)] > 128;
    EXPECT_GT(covered, (u1 - u0) * (v1 - v0) / 5);
    // White glyphs: colour comes from the vertices.
    EXPECT_EQ(page->pixels[0], 255);
}

TEST_F(ContentTextLabelTest, ContentSizeIsTheTextsBox) {
    Ref<TextLabel> one = TextLabel::create("Hello", "", 24);
    Ref<TextLabel> longer = TextLabel::create("Hello, world", "", 24);
    Ref<TextLabel> two = TextLabel::create("Hello\nworld", "", 24);
    EXPECT_GT(one->getContentSize().width, 0);
    EXPECT_GT(longer->getContentSize().width, one->getContentSize().width);
    EXPECT_FLOAT_EQ(two->getContentSize().height, 2 * one->getContentSize().height);
    Ref<TextLabel> bigger = TextLabel::create("Hello", "", 48);
    // Twice the font size gives about twice the width; the 2 units allow for metrics that do not
    // scale exactly.
    EXPECT_NEAR(bigger->getContentSize().width, 2 * one->getContentSize().width, 2);
    // Empty text has no height either, not the height of one blank line.
    EXPECT_EQ(TextLabel::create("", "", 24)->getContentSize(), Size(0, 0));
}

// A label given its own text again (a score pop showing the same points) draws the same
// glyphs in the same places; a content size changed since is the text's box again, as a
// new layout makes it.
TEST_F(ContentTextLabelTest, TheSameTextAgainDrawsTheSameAndSetsTheContentSizeBack) {
    Ref<TextLabel> label = TextLabel::create("120", "", 24);
    const Size box = label->getContentSize();
    const auto quadsBefore = quadsOf(label.get());
    label->setString("120");
    const auto quadsAfter = quadsOf(label.get());
    ASSERT_EQ(quadsAfter.size(), quadsBefore.size());
    for (size_t i = 0; i < quadsAfter.size(); ++i) {
        EXPECT_EQ(quadsAfter[i].texture, quadsBefore[i].texture);
        for (size_t k = 0; k < 4; ++k) EXPECT_EQ(quadsAfter[i].corners[k].x, quadsBefore[i].corners[k].x);
    }
    label->setContentSize(Size(5, 5));
    label->setString("120");
    EXPECT_EQ(label->getContentSize(), box);
    label->setString("");
    label->setContentSize(Size(5, 5));
    label->setString("");
    EXPECT_EQ(label->getContentSize(), Size(0, 0));
}

TEST_F(ContentTextLabelTest, AFixedWidthWrapsTheTextIntoIt) {
    Ref<TextLabel> line = TextLabel::create("Watch a short video to keep going", "", 26);
    Ref<TextLabel> boxed = TextLabel::create("Watch a short video to keep going", "", 26);
    // Height 0 leaves the box open downwards, so the wrapped lines decide how tall it gets.
    boxed->setDimensions(Size(200, 0));
    // Without this the text would fit on one line and the test would prove nothing about wrapping.
    EXPECT_GT(line->getContentSize().width, 200);
    EXPECT_FLOAT_EQ(boxed->getContentSize().width, 200);
    EXPECT_GE(boxed->getContentSize().height, 2 * line->getContentSize().height);
    for (const Quad& q : quadsOf(boxed.get())) EXPECT_LE(maxX(q), 200.5f) << "every glyph inside the box";
}

TEST_F(ContentTextLabelTest, LinesAlignInsideTheBox) {
    struct Case {
        TextAlignment align;
        const char* name;
    } cases[] = {{TextAlignment::Left, "left"}, {TextAlignment::Center, "center"}, {TextAlignment::Right, "right"}};
    for (auto& c : cases) {
        Ref<TextLabel> label = TextLabel::create("", "", 30);
        // Puts the label's left edge at x 0, so that middle / width below is a fraction of the
        // box.
        label->setAnchorPoint({0, 0});
        label->setAlignment(c.align);
        // No width is set, so the box is as wide as the four W's and the narrow second line has
        // room to move.
        label->setString("WWWW\ni");
        const float width = label->getContentSize().width;
        const auto quads = quadsOf(label.get());
        ASSERT_EQ(quads.size(), 5u) << c.name;
        const Quad& i = quads[4];  // the short second line
        const float middle = (minX(i) + maxX(i)) / 2;
        // With 0.1 to either side the accepted ranges are 0 to 0.2, 0.4 to 0.6 and 0.8 to 1, so
        // one alignment cannot pass for another.
        const float expected = c.align == TextAlignment::Left ? 0.1f : c.align == TextAlignment::Center ? 0.5f : 0.9f;
        EXPECT_NEAR(middle / width, expected, 0.1f) << c.name;
        // The second line sits below the first.
        EXPECT_LT(i.corners[2].y, quads[0].corners[2].y) << c.name;
    }
}

TEST_F(ContentTextLabelTest, TheNodeColourTintsTheText) {
    Ref<TextLabel> label = TextLabel::create("A", "", 24);
    label->setColor({255, 200, 0});
    label->setOpacity(128);
    const auto quads = quadsOf(label.get());
    ASSERT_EQ(quads.size(), 1u);
    // Colour and opacity travel separately in each vertex: green stays 200 and is not scaled by
    // the opacity to about 100.
    for (auto& v : quads[0].corners) {
        EXPECT_EQ(v.r, 255);
        EXPECT_EQ(v.g, 200);
        EXPECT_EQ(v.b, 0);
        EXPECT_EQ(v.a, 128);
    }
}

TEST_F(ContentTextLabelTest, ANameThatIsNoFontFallsBackToTheDefaultAndSaysSoOnce) {
    Ref<TextLabel> a = TextLabel::create("x", "Helvetica Neue", 24);
    Ref<TextLabel> b = TextLabel::create("y", "Helvetica Neue", 24);
    EXPECT_EQ(quadsOf(a.get()).size(), 1u);
    EXPECT_EQ(quadsOf(b.get()).size(), 1u);
    // Looked up by both the name asked for and the font used instead; the second label adds no
    // line of its own.
    EXPECT_EQ(logs.count({"Helvetica Neue", "DejaVuSans.ttf"}), 1) << logs.text();
}

TEST_F(ContentTextLabelTest, ABrokenDefaultFontLeavesTheLabelEmptyAndIsSaidOnce) {
    const std::string saved = TextLabel::getDefaultFontFile();
    // The first 5000 bytes keep the start of a real font but lose the rest of its data.
    put("broken.ttf", content_test::readFile(std::string(TESSARY_SOURCE_DIR) + "/res/fonts/DejaVuSans.ttf").substr(0, 5000));
    TextLabel::setDefaultFontFile("broken.ttf");
    Ref<TextLabel> label = TextLabel::create("score", "", 24);
    // With the text given at creation this makes three tries at the same bad font, which must
    // still log one line.
    label->setString("1");
    label->setString("2");
    // The default is shared by all labels, so it is put back as soon as the text is set. The label
    // has already met the broken font and stays empty in the checks below.
    TextLabel::setDefaultFontFile(saved);
    EXPECT_EQ(label->getString(), "2");
    EXPECT_TRUE(quadsOf(label.get()).empty());
    EXPECT_EQ(logs.count({"broken.ttf", "truncated"}), 1) << logs.text();
}

TEST_F(ContentTextLabelTest, APageNeverChangesOnceMadeNewGlyphsGoToANewPage) {
    // The same file and size as the label below, so the glyphs that label adds turn up in this
    // atlas.
    Ref<GlyphAtlas> atlas = GlyphAtlas::get("res/fonts/DejaVuSans.ttf", 20);
    ASSERT_TRUE(atlas);
    ASSERT_EQ(atlas->getPages().size(), 1u);  // printable ASCII, made at once
    ASSERT_TRUE(atlas->getPages()[0]->ensurePixels());
    const std::vector<uint8_t> before = atlas->getPages()[0]->pixels;
    Ref<TextLabel> label = TextLabel::create("a\xc3\xa9\xe2\x82\xac", "res/fonts/DejaVuSans.ttf", 20);  // a, e-acute, euro
    // Both new characters were asked for in one string and share one new page.
    EXPECT_EQ(atlas->getPages().size(), 2u);
    EXPECT_EQ(atlas->getPages()[0]->pixels, before);
    // Let go (as a renderer does once it has uploaded the page) and drawn again: the same.
    atlas->getPages()[0]->releasePixels();
    EXPECT_TRUE(atlas->getPages()[0]->pixels.empty());
    ASSERT_TRUE(atlas->getPages()[0]->ensurePixels());
    EXPECT_EQ(atlas->getPages()[0]->pixels, before);
    const auto quads = quadsOf(label.get());
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_EQ(quads[0].texture, atlas->getPages()[0].get());
    EXPECT_EQ(quads[1].texture, atlas->getPages()[1].get());
    // Asking again for known glyphs makes no page.
    label->setString("\xe2\x82\xac a");
    EXPECT_EQ(atlas->getPages().size(), 2u);
}

// The outline: a ring of its own colour under every glyph, reaching the width past it on
// every side, drawn before all the glyphs; the layout stays as it was.
TEST_F(ContentTextLabelTest, AnOutlineRingsEveryGlyphUnderTheText) {
    const Color3B ring{20, 30, 60};
    Ref<TextLabel> plain = TextLabel::create("Hi yo", "", 40);
    Ref<TextLabel> outlined = TextLabel::create("Hi yo", "", 40);
    outlined->setColor({255, 240, 200});
    outlined->setOpacity(200);
    outlined->setOutline(ring, 3);
    EXPECT_EQ(outlined->getContentSize(), plain->getContentSize()) << "the layout is the text's";

    const auto glyphs = quadsOf(plain.get());
    const auto quads = quadsOf(outlined.get());
    ASSERT_EQ(glyphs.size(), 4u);
    // Rings fill the first half and glyphs the second. With 4 glyphs, ring 1 is quads[1] and the
    // glyph over it quads[5].
    ASSERT_EQ(quads.size(), 2 * glyphs.size());
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const Quad& under = quads[i];
        const Quad& over = quads[glyphs.size() + i];
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ((Color3B{under.corners[k].r, under.corners[k].g, under.corners[k].b}), ring) << "not tinted by the node";
            EXPECT_EQ(under.corners[k].a, 200) << "faded with the node";
            EXPECT_EQ((Color3B{over.corners[k].r, over.corners[k].g, over.corners[k].b}), (Color3B{255, 240, 200}));
            EXPECT_FLOAT_EQ(over.corners[k].x, glyphs[i].corners[k].x) << "the glyphs stay where they were";
            EXPECT_FLOAT_EQ(over.corners[k].y, glyphs[i].corners[k].y);
        }
        // The ring's picture is the glyph's grown by the width and its soft rim, all round.
        EXPECT_NEAR(under.corners[0].x, glyphs[i].corners[0].x - 4, 0.01f) << i;
        EXPECT_NEAR(under.corners[0].y, glyphs[i].corners[0].y - 4, 0.01f) << i;
        // The width 3 plus a rim of 1 makes the 4 on each side.
        EXPECT_NEAR(under.corners[3].x, glyphs[i].corners[3].x + 4, 0.01f) << i;
        EXPECT_NEAR(under.corners[3].y, glyphs[i].corners[3].y + 4, 0.01f) << i;
    }

    // In the ring's pixels: solid under the glyph and out to the width, clear past the rim.
    Texture* page = quads[0].texture;  // the "H", whose stems are straight
    Texture* glyphPage = glyphs[0].texture;
    ASSERT_TRUE(page->ensurePixels());
    ASSERT_TRUE(glyphPage->ensurePixels());
    // Alpha of the pixel dx right and dy down from the top left of the quad's picture. Rounding
    // guards against a product such as 11.9999 being cut to 11. Nothing checks the bounds, so
    // offsets must stay on the page.
    auto alpha = [](Texture* t, const Quad& q, int dx, int dy) {
        const int x = static_cast<int>(std::lround(q.corners[2].u * static_cast<float>(t->getWidth()))) + dx;
        const int y = static_cast<int>(std::lround(q.corners[2].v * static_cast<float>(t->getHeight()))) + dy;
        return t->pixels[static_cast<size_t>((y * t->getWidth() + x) * 4 + 3)];
    };
    // Corner heights serve as pixel counts here, as a glyph is drawn at one pixel a unit.
    const int height = static_cast<int>(glyphs[0].corners[3].y - glyphs[0].corners[0].y);
    int stem = 0;  // the first solid column of the H, half way up
    while (alpha(glyphPage, glyphs[0], stem, height / 2) < 255) ++stem;
    // The ring's picture starts 4 pixels further left and up, so glyph pixel (stem, height / 2) is
    // found at (4 + stem, height / 2 + 4). With stem 5 and height 30 that is (9, 19).
    const int row = height / 2 + 4;  // the same row in the ring's picture
    EXPECT_EQ(alpha(page, quads[0], 4 + stem, row), 255) << "under the glyph";
    EXPECT_EQ(alpha(page, quads[0], 4 + stem - 2, row), 255) << "two pixels out";
    EXPECT_GT(alpha(page, quads[0], 4 + stem - 3, row), 100) << "at the width";
    // Five pixels out is beyond the 3 + 1 that the ring can reach. The column is stem - 1, so the
    // stem must not start in column 0.
    EXPECT_EQ(alpha(page, quads[0], 4 + stem - 5, row), 0) << "past the rim";
    EXPECT_NE(page, glyphPage) << "a page of its own";

    outlined->setOutline(ring, 0);
    EXPECT_EQ(quadsOf(outlined.get()).size(), glyphs.size()) << "width 0: no outline";
}
