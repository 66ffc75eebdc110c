// Atlas plists into the sprite-frame cache: rectangles, rotation, trim offsets, original
// sizes, aliases, the texture they name, and frames that cannot be used.
#include "content_fixture.h"
#include "engine/content/sprite_sheet.h"

using namespace engine;

// Loads atlas descriptions and checks the frames they leave in the shared SpriteFrameCache. A test
// writes a plist and usually a picture into the fixture's directory, calls loadSpriteFrames,
// compares the number of frames added, then looks frames up by name through frame(), which gives
// null for an absent one. Two tests go below that level: one passes a parsed plist straight to
// readSpriteFrames, the other tries the text parsers for points and rectangles.
class ContentSpriteSheetTest : public ContentTest {
protected:
    SpriteFrame* frame(const std::string& name) { return SpriteFrameCache::instance().find(name); }
};

TEST_F(ContentSpriteSheetTest, FormatTwoFramesKeepRectRotationOffsetAndSourceSize) {
    putData("atlas_v2.plist", "image/sheet.plist");
    put("image/sheet.png", content_test::solidPng(64, 64));
    // Frames that are refused do not count, and they do not stop the usable ones from loading.
    EXPECT_EQ(loadSpriteFrames("image/sheet.plist"), 3u) << logs.text();

    struct Expect {
        const char* name;
        Rect rect;
        bool rotated;
        Vec2 offset;
        Size original;
    } frames[] = {
        {"plain.png", Rect(2, 4, 20, 10), false, Vec2(0, 0), Size(20, 10)},
        {"trimmed.png", Rect(2, 20, 12, 6), false, Vec2(-3, 1.5f), Size(20, 13)},
        // Rotated: 30 wide as drawn, lying 10 wide and 30 tall in the 64 x 64 image.
        {"tall-turned.png", Rect(50, 0, 30, 10), true, Vec2(1, -2), Size(34, 14)},
    };
    for (auto& e : frames) {
        SpriteFrame* f = frame(e.name);
        ASSERT_NE(f, nullptr) << e.name;
        EXPECT_EQ(f->getRect(), e.rect) << e.name;
        EXPECT_EQ(f->isRotated(), e.rotated) << e.name;
        EXPECT_EQ(f->getOffset(), e.offset) << e.name;
        EXPECT_EQ(f->getOriginalSize(), e.original) << e.name;
        ASSERT_NE(f->getTexture(), nullptr);
        EXPECT_EQ(f->getTexture()->getPath(), dir + "/image/sheet.png");
    }
    // A frame running off the image and a frame with a broken rectangle are reported by name.
    EXPECT_EQ(frame("outside.png"), nullptr);
    EXPECT_EQ(frame("mangled.png"), nullptr);
    // The log line has to name both the plist and the frame, so that the bad entry can be found.
    EXPECT_EQ(logs.count({"sheet.plist", "outside.png", "outside"}), 1) << logs.text();
    EXPECT_EQ(logs.count({"sheet.plist", "mangled.png"}), 1) << logs.text();
}

TEST_F(ContentSpriteSheetTest, FormatThreeReadsItsOwnKeysAndAliases) {
    putData("atlas_v3.plist", "res/image/gray0.plist");
    put("res/image/gray0.png", content_test::solidPng(64, 32));
    // The alias counts as a frame of its own.
    EXPECT_EQ(loadSpriteFrames("res/image/gray0.plist"), 3u) << logs.text();
    SpriteFrame* voice = frame("btn_head_voice.png");
    ASSERT_NE(voice, nullptr);
    // Being rotated, it takes 16 columns and 24 rows in the image, so it ends at row 8 + 24 = 32,
    // exactly the image's height. Touching the edge is allowed.
    EXPECT_EQ(voice->getRect(), Rect(4, 8, 24, 16));
    EXPECT_TRUE(voice->isRotated());
    EXPECT_EQ(voice->getOffset(), Vec2(2, -1));
    EXPECT_EQ(voice->getOriginalSize(), Size(28, 20));
    SpriteFrame* alias = frame("btn_head_voice_copy.png");
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(alias->getRect(), voice->getRect());
    EXPECT_EQ(alias->getTexture(), voice->getTexture());
    EXPECT_FALSE(frame("btn_head_bgm.png")->isRotated());
}

TEST_F(ContentSpriteSheetTest, FormatZeroAndTheTextureNamedAfterThePlist) {
    putData("atlas_v0.plist", "old/atlas.plist");
    // The only picture here has the plist's own path with a different extension, so the load works
    // only if that name is tried.
    put("old/atlas.png", content_test::solidPng(16, 16));
    EXPECT_EQ(loadSpriteFrames("old/atlas.plist"), 1u) << logs.text();
    SpriteFrame* f = frame("old.png");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getRect(), Rect(3, 5, 10, 7));
    EXPECT_EQ(f->getOffset(), Vec2(0.5f, -1));
    EXPECT_EQ(f->getOriginalSize(), Size(12, 9));
}

TEST_F(ContentSpriteSheetTest, AnExplicitTextureWinsOverTheOneThePlistNames) {
    putData("atlas_v3.plist", "a.plist");
    put("other.png", content_test::solidPng(64, 64));  // the named gray0.png does not exist
    // All three frames load although the picture the plist names is absent, so its absence must
    // not fail the load when a texture is given.
    EXPECT_EQ(loadSpriteFrames("a.plist", "other.png"), 3u) << logs.text();
    EXPECT_EQ(frame("btn_head_bgm.png")->getTexture()->getPath(), dir + "/other.png");
}

TEST_F(ContentSpriteSheetTest, AMissingTextureAddsNothingAndSaysWhich) {
    putData("atlas_v3.plist", "a.plist");
    EXPECT_EQ(loadSpriteFrames("a.plist"), 0u);
    // Looks at the whole cache, so frames added before the texture turned out to be missing would
    // be noticed too.
    EXPECT_EQ(SpriteFrameCache::instance().size(), 0u);
    EXPECT_EQ(logs.count({"a.plist", "gray0.png"}), 1) << logs.text();
}

TEST_F(ContentSpriteSheetTest, AFormatNumberOutOfRangeIsRefusedWithALine) {
    struct Case {
        const char* format;
        bool usable;
    } cases[] = {{"<integer>2</integer>", true}, {"<real>2.5</real>", true}, {"<integer>4</integer>", false},
                 {"<integer>-1</integer>", false}, {"<real>1e30</real>", false}, {"<real>-1e30</real>", false},
                 {"<real>2147483648</real>", false}, {"<string>1e300</string>", false}};
    for (auto& c : cases) {
        const std::string xml = std::string(R"(<plist><dict><key>frames</key><dict><key>a.png</key><dict>)"
                                            R"(<key>frame</key><string>{{0,0},{4,4}}</string></dict></dict>)"
                                            R"(<key>metadata</key><dict><key>format</key>)") +
                                c.format + "</dict></dict></plist>";
        PlistParse parsed = parsePlist(xml);
        ASSERT_TRUE(parsed.value) << parsed.error;
        // Emptied for each case, or refusals from earlier cases would add to the count below.
        logs.lines.clear();
        std::vector<Ref<SpriteFrame>> frames;
        // No texture is passed, so the frame is read without an image to check it against. The
        // expected bool compares as 1 or 0, the number of frames read.
        EXPECT_EQ(readSpriteFrames(*parsed.value, nullptr, "f.plist", frames), c.usable) << c.format;
        EXPECT_EQ(frames.size(), c.usable ? 1u : 0u) << c.format;
        EXPECT_EQ(logs.count({"f.plist", "unsupported format"}), c.usable ? 0 : 1) << c.format << "\n" << logs.text();
    }
}

TEST(ContentSpriteSheetText, PointsAndRectsAsToolsWriteThem) {
    Rect r;
    Vec2 p;
    EXPECT_TRUE(parseRectText("{{1,2},{3,4}}", r));
    EXPECT_EQ(r, Rect(1, 2, 3, 4));
    // Spaces around braces, commas and numbers are accepted.
    EXPECT_TRUE(parseRectText("{ {1.5, -2} , {3,4} }", r));
    EXPECT_EQ(r, Rect(1.5f, -2, 3, 4));
    EXPECT_TRUE(parsePointText("{-3,0.25}", p));
    EXPECT_EQ(p, Vec2(-3, 0.25f));
    // The whole text has to match: a missing or extra brace, too few or too many numbers, and
    // letters are each refused.
    for (const char* bad : {"", "{1,2}", "{{1,2},{3}}", "{{1,2},{3,4}", "{{1,2},{3,4}}}", "1,2,3,4", "{{a,2},{3,4}}", "{{1,2},{3,4,5}}"})
        EXPECT_FALSE(parseRectText(bad, r)) << bad;
    // The usual C number parsers accept "nan", so it has to be turned away explicitly.
    for (const char* bad : {"{1}", "{1,2,3}", "1,2", "{1,x}", "{nan,1}"}) EXPECT_FALSE(parsePointText(bad, p)) << bad;
}
