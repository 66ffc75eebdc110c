// Labels that shrink to a width: both label kinds keep text that fits at its size and scale
// longer text down, both ways alike, to the width; the layout keys that set it and the
// outline, and the values they refuse.
#include <cmath>

#include "content_fixture.h"
#include "engine/content/bitmap_font_label.h"
#include "engine/content/layout_loader.h"
#include "engine/content/text_label.h"
#include "engine/content/text_layout.h"

using namespace engine;

namespace {

// Both label kinds are measured by what they draw as well as by the content size they report, so a
// label that shrinks only one of the two fails. The fixture builds either kind from the same
// arguments, and the tests compare a label without a limit to one with a fit width. The fixed-box
// test then checks alignment inside unchanged dimensions, and the last test sets the same
// properties through layout JSON, with refused values expected to leave one log message each.
struct Extent {
    // The bounds start inside out so that the first corner replaces all four. If nothing is drawn
    // the width stays at -2e9, which still compares equal between two labels that both draw
    // nothing.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    float width() const { return x1 - x0; }
    float height() const { return y1 - y0; }
};

Extent extentOf(Node* n) {
    DrawList list;
    buildDrawList(n, list);
    Extent e;
    for (auto& q : list.quads())
        for (auto& v : q.corners) e.x0 = std::min(e.x0, v.x), e.y0 = std::min(e.y0, v.y), e.x1 = std::max(e.x1, v.x), e.y1 = std::max(e.y1, v.y);
    return e;
}

}  // namespace

class ContentLabelFitTest : public ContentTest {
protected:
    // The base fixture is set up first. The two files added after it are the font that make loads
    // by path and a plain image beside it.
    void SetUp() override {
        ContentTest::SetUp();
        putData("digits.fnt", "fonts/digits.fnt");
        put("fonts/digits.png", content_test::solidPng(64, 32));
    }
    // A label of either kind, anchored at its centre at the origin.
    Ref<Label> make(bool bitmap, const std::string& text, float fit) {
        // The fit width is set before the string here, while the fixed-box test sets it after, so
        // the label must fit its text whichever comes last.
        if (bitmap) {
            Ref<BitmapFontLabel> l = BitmapFontLabel::create("", "fonts/digits.fnt");
            l->setFitWidth(fit);
            l->setString(text);
            return l;
        }
        Ref<TextLabel> l = TextLabel::create("", "res/fonts/DejaVuSans-Bold.ttf", 44);
        l->setFitWidth(fit);
        l->setString(text);
        return l;
    }
};

TEST_F(ContentLabelFitTest, ShortTextKeepsItsSizeLongTextShrinksIntoTheWidth) {
    struct Case {
        const char* text;
        bool bitmap;
        float fit;  // in units of the text's natural width; 0 = no limit
        bool shrinks;
    };
    const Case cases[] = {
        {"24", false, 0, false},        {"1234567", false, 0, false},  // no limit
        {"24", false, 1.5f, false},     {"1234567", false, 1.0f, false},  // fits exactly
        {"1234567", false, 0.6f, true}, {"2147483647", false, 0.3f, true},
        {"0120", true, 2, false},       {"0120\n1", true, 0.5f, true},  // the widest line counts
        {"", false, 0.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.bitmap ? "bitmap " : "text ") + c.text + " at " + std::to_string(c.fit));
        // The unlimited label comes first because the limit is a fraction of its width. With a
        // natural width of 200 and a fit of 0.6, the limit is 120 and both dimensions must end at
        // 0.6 of their natural size.
        Ref<Label> natural = make(c.bitmap, c.text, 0);
        const Size size = natural->getContentSize();
        const float fit = c.fit * size.width;
        // A limit of 0 means no limit, so a case that wants one must never pass 0. Should the
        // natural width be 0, as may happen with the empty text, the product is 0 and 0.001 is
        // passed instead.
        Ref<Label> label = make(c.bitmap, c.text, c.fit > 0 ? std::max(fit, 0.001f) : 0);
        const Extent before = extentOf(natural.get()), after = extentOf(label.get());
        // Text that fits must keep its content size exactly, so the comparison has no tolerance. A
        // scale of nearly 1 would not do.
        if (!c.shrinks) {
            EXPECT_EQ(label->getContentSize(), size);
            EXPECT_FLOAT_EQ(after.width(), before.width());
            EXPECT_FLOAT_EQ(after.height(), before.height());
            continue;
        }
        EXPECT_NEAR(label->getContentSize().width, fit, 0.01f) << "as wide as it may be";
        EXPECT_NEAR(label->getContentSize().height / size.height, c.fit, 0.001f) << "shrunk both ways alike";
        EXPECT_NEAR(after.width() / before.width(), c.fit, 0.001f);
        EXPECT_NEAR(after.height() / before.height(), c.fit, 0.001f);
        // Anchored at its centre, it stays centred where it was.
        EXPECT_NEAR((after.x0 + after.x1) / 2, (before.x0 + before.x1) / 2 * c.fit, 0.5f);
    }
}

TEST_F(ContentLabelFitTest, AFixedBoxKeepsItsSizeAndTheShrunkTextAlignsInIt) {
    struct Case {
        TextAlignment align;
        float expectedLeft;  // where the text starts, in units of the box's free width
    } cases[] = {{TextAlignment::Left, 0}, {TextAlignment::Center, 0.5f}, {TextAlignment::Right, 1}};
    for (const Case& c : cases) {
        Ref<TextLabel> label = TextLabel::create("", "", 30);
        // With the anchor at the lower left corner the box spans 0 to 200 across and 0 to 80 up,
        // so x0 reads as the distance from the left edge and y1 = 80 is the top edge.
        label->setAnchorPoint({0, 0});
        label->setAlignment(c.align);
        label->setDimensions(Size(200, 80));
        label->setString("Unbreakable");  // one word: wrapping cannot help
        // The width before the limit must be well over 100, or the later checks would pass without
        // any shrinking.
        const float wide = extentOf(label.get()).width();
        ASSERT_GT(wide, 150);
        label->setFitWidth(100);
        EXPECT_EQ(label->getContentSize(), Size(200, 80));
        const Extent e = extentOf(label.get());
        EXPECT_LE(e.width(), 100.5f);
        // The free width is what the text leaves of the 200. Text drawn 100 wide starts at 0 when
        // left aligned, at 50 when centred and at 100 when right aligned. The tolerance of 3
        // allows for glyphs that don't fill their advance.
        EXPECT_NEAR(e.x0, (200 - e.width()) * c.expectedLeft, 3) << static_cast<int>(c.align);
        EXPECT_NEAR(e.y1, 80, 5) << "from the top, as lines are";
        EXPECT_GT(e.y0, 60);
    }
}

TEST_F(ContentLabelFitTest, LayoutsSetTheFitWidthAndTheOutline) {
    LoadedLayout layout = LayoutLoader::loadFromString(R"({"root": {"children": [
        {"type": "text", "name": "score", "text": "1234567", "fontSize": 44, "fitWidth": 120,
         "outlineColor": [10, 20, 30], "outlineWidth": 2.5},
        {"type": "bitmapfont", "name": "digits", "text": "0120", "font": "fonts/digits.fnt", "fitWidth": 12}]}})",
                                                       "fit.csb");
    ASSERT_TRUE(layout.root);
    auto* score = dynamic_cast<TextLabel*>(layout.root->getChildByName("score"));
    auto* digits = dynamic_cast<BitmapFontLabel*>(layout.root->getChildByName("digits"));
    ASSERT_NE(score, nullptr);
    ASSERT_NE(digits, nullptr);
    EXPECT_FLOAT_EQ(score->getFitWidth(), 120);
    EXPECT_NEAR(score->getContentSize().width, 120, 0.01f);
    EXPECT_EQ(score->getOutlineColor(), (Color3B{10, 20, 30}));
    EXPECT_FLOAT_EQ(score->getOutlineWidth(), 2.5f);
    EXPECT_NEAR(digits->getContentSize().width, 12, 0.01f);
    // Silence shows that both node types know the keys used above, since an unknown key would be
    // logged.
    EXPECT_TRUE(logs.lines.empty()) << logs.text();

    struct Bad {
        const char* node;
        const char* says;
    } bad[] = {
        {R"({"type": "text", "text": "a", "fitWidth": -1})", "fitWidth"},
        {R"({"type": "text", "text": "a", "fitWidth": "wide"})", "fitWidth"},
        {R"({"type": "text", "text": "a", "outlineWidth": 40})", "outlineWidth"},
        {R"({"type": "text", "text": "a", "outlineWidth": -2})", "outlineWidth"},
        {R"({"type": "text", "text": "a", "outlineColor": [300, 0, 0]})", "outlineColor"},
        {R"({"type": "bitmapfont", "text": "a", "fitWidth": -3})", "fitWidth"},
        {R"({"type": "bitmapfont", "text": "a", "outlineWidth": 2})", "outlineWidth"},  // no outline for bitmap fonts
    };
    for (const Bad& b : bad) {
        // Cleared for each case, so that the count below sees only the messages of one bad node.
        logs.lines.clear();
        LoadedLayout l = LayoutLoader::loadFromString(std::string(R"({"root": {"children": [)") + b.node + "]}}", "bad.csb");
        // A refused value costs at most its own node, and the root is still built.
        ASSERT_TRUE(l.root) << b.node;
        EXPECT_EQ(logs.count({"bad.csb", b.says}), 1) << b.node << "\n" << logs.text();
    }
}
