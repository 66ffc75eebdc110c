// Bitmap-font labels: .fnt text descriptions with their pages, glyph placement from the
// offsets and advances, kerning, and descriptions that cannot be read.
#include "content_fixture.h"
#include "engine/content/bitmap_font_label.h"

using namespace engine;

// Checks bitmap-font text from description to drawn quads. The fixture stores a description and a
// 64 x 32 page, labels load the font by path, and quadsOf() builds the draw list whose corners and
// texture coordinates are compared. Parsing is also tested directly on strings, where a refusal
// must give a line and a reason.
class ContentBitmapFontTest : public ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        putData("digits.fnt", "fonts/digits.fnt");
        put("fonts/digits.png", content_test::solidPng(64, 32));
    }
    std::vector<Quad> quadsOf(Node* n) {
        DrawList list;
        buildDrawList(n, list);
        return list.quads();
    }
};

TEST_F(ContentBitmapFontTest, GlyphsArePlacedByOffsetAdvanceAndKerning) {
    Ref<BitmapFontLabel> label = BitmapFontLabel::create("", "fonts/digits.fnt");
    label->setAnchorPoint({0, 0});
    Label* base = label.get();
    // The text is set through a Label pointer, so a label created empty must lay out its glyphs
    // when changed through the base type.
    base->setString("012");
    ASSERT_NE(label->getFont(), nullptr) << logs.text();
    // Advances 10 + 7 - 2 (kerning 1->2) + 9; one line of 20.
    EXPECT_EQ(label->getContentSize(), Size(24, 20));
    const auto quads = quadsOf(label.get());
    ASSERT_EQ(quads.size(), 3u);
    struct Expect {
        float x0, y0, x1, y1;  // node space (y up): bottom-left and top-right
        // Offsets count down from the line's top while node space counts up. For '0' the top is 20
        // - 2 = 18 and the bottom 18 - 12 = 6. Texture positions are pixels divided by the page
        // width, such as 10 / 64.
        float u0, v0;          // texture top-left of the glyph
    } expected[] = {
        {1, 20 - 2 - 12, 9, 18, 0, 0},            // '0': xoffset 1, yoffset 2, 8 x 12
        {10, 20 - 2 - 12, 16, 18, 10.0f / 64, 0},  // '1' after 10
        {14, 20 - 14, 22, 20, 20.0f / 64, 0},      // '2' after 10 + 7 - 2, xoffset -1, 8 x 14
    };
    for (size_t i = 0; i < 3; ++i) {
        const Quad& q = quads[i];
        EXPECT_FLOAT_EQ(q.corners[0].x, expected[i].x0) << i;
        EXPECT_FLOAT_EQ(q.corners[0].y, expected[i].y0) << i;
        EXPECT_FLOAT_EQ(q.corners[3].x, expected[i].x1) << i;
        EXPECT_FLOAT_EQ(q.corners[3].y, expected[i].y1) << i;
        // Corner 2 is the top-left one, where the glyph's texture origin belongs; corners 0 and 3
        // are the opposite ends compared above.
        EXPECT_FLOAT_EQ(q.corners[2].u, expected[i].u0) << i;
        EXPECT_FLOAT_EQ(q.corners[2].v, expected[i].v0) << i;
        EXPECT_EQ(q.texture->getPath(), dir + "/fonts/digits.png");
    }
}

TEST_F(ContentBitmapFontTest, UnknownCharactersAreSkippedAndLinesStack) {
    Ref<BitmapFontLabel> label = BitmapFontLabel::create("0x\n1", "fonts/digits.fnt");
    EXPECT_EQ(quadsOf(label.get()).size(), 2u);
    // The unknown 'x' adds no advance, so the width is the 10 of '0', the wider line; two lines of
    // 20 make 40.
    EXPECT_EQ(label->getContentSize(), Size(10, 40));
}

TEST_F(ContentBitmapFontTest, TheFontIsReadOnceAndShared) {
    Ref<BitmapFontLabel> a = BitmapFontLabel::create("1", "fonts/digits.fnt");
    // The same file by its absolute path: both spellings must lead to one font object, compared by
    // pointer.
    Ref<BitmapFontLabel> b = BitmapFontLabel::create("2", dir + "/fonts/digits.fnt");
    EXPECT_EQ(a->getFont(), b->getFont());
}

TEST(ContentBitmapFontParse, DescriptionsThatCannotBeReadSayWhereAndWhy) {
    struct Case {
        const char* text;
        const char* where;
        const char* what;
    } cases[] = {
        {"BMF\x03\x01", "line 1", "binary"},
        {"<?xml version=\"1.0\"?><font/>", "line 1", "XML"},
        {"info face=\"x\"\npage id=0 file=\"a.png\"\n", "line 2", "no 'common'"},
        {"common lineHeight=10\n", "line 1", "no 'page'"},
        {"common lineHeight=0\n", "line 1", "positive lineHeight"},
        {"common lineHeight=10\npage id=99 file=\"a.png\"\n", "line 2", "'page' needs"},
        {"common lineHeight=10\npage id=0 file=\"a.png\"\nchar id=48 x=0 y=zero width=1 height=1\n", "line 3", "'char' needs"},
        {"common lineHeight=10\npage id=0 file=\"a.png\"\nchar id=48 x=0 y=0 width=-1 height=1\n", "line 3", "out of range"},
        {"common lineHeight=10\npage id=0 file=\"a.png\n", "line 2", "malformed"},
        {"common lineHeight=10\nglyph id=1\n", "line 2", "unknown line"},
        {"common lineHeight=10\npage id=1 file=\"b.png\"\n", "line 2", "page 0 has no file"},
    };
    for (auto& c : cases) {
        std::string error;
        EXPECT_FALSE(BitmapFont::parse(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.where), std::string::npos) << c.text << " -> " << error;
        EXPECT_NE(error.find(c.what), std::string::npos) << c.text << " -> " << error;
    }
}

TEST_F(ContentBitmapFontTest, AGlyphOutsideItsPageIsDroppedAndNamed) {
    // Character 49 spans x 60 to 68 on a page 64 wide, so it alone is dropped; character 48 fits
    // and the font still loads.
    put("fonts/wide.fnt", "common lineHeight=10 base=8\npage id=0 file=\"digits.png\"\n"
                          "char id=48 x=0 y=0 width=8 height=8 xadvance=8\nchar id=49 x=60 y=0 width=8 height=8 xadvance=8\n");
    Ref<BitmapFont> font = BitmapFont::load("fonts/wide.fnt");
    ASSERT_TRUE(font);
    EXPECT_NE(font->glyph('0'), nullptr);
    EXPECT_EQ(font->glyph('1'), nullptr);
    EXPECT_EQ(logs.count({"wide.fnt", "char 49", "outside"}), 1) << logs.text();
}

TEST_F(ContentBitmapFontTest, AMissingPageMeansNoFont) {
    put("fonts/nopage.fnt", "common lineHeight=10\npage id=0 file=\"absent.png\"\n");
    EXPECT_FALSE(BitmapFont::load("fonts/nopage.fnt"));
    // Counted before the label is created, because the label asks for the same font again.
    EXPECT_EQ(logs.count({"nopage.fnt", "absent.png"}), 1) << logs.text();
    Ref<BitmapFontLabel> label = BitmapFontLabel::create("00", "fonts/nopage.fnt");
    // Without a font the label draws nothing but still keeps its string.
    EXPECT_TRUE(quadsOf(label.get()).empty());
    EXPECT_EQ(label->getString(), "00");
}
