// Textures from image files: pixels in RGBA rows from the top, shared by full path, a single
// log line (and no texture) for a missing or bad file, decoding on first use, and decoding
// ahead on another thread.
#include <atomic>

#include "content_fixture.h"
#include "engine/content/image_codec.h"

using namespace engine;
using content_test::Rgba;

// Checks textures loaded through the one shared TextureCache, using small PNGs built in memory;
// all tests but the last write them to disk first and load them by name. The cache either decodes
// a file at load, or reads just the header then and leaves the body to ensurePixels. That choice
// belongs to the cache and not to a texture, so tests that turn decoding on first use on turn it
// off again at the end. Results are judged by exact bytes, by log lines and by the number of
// textures cached.
class ContentTextureTest : public ContentTest {};

TEST_F(ContentTextureTest, PixelsAreRgbaRowsFromTheTop) {
    // Left column red, right column green; the top row half transparent.
    put("img/two.png", content_test::pngBytes(2, 2, [](int x, int y) {
            // All four pixels differ, so swapped rows, columns or channels would show: (1, 0) is
            // 0, 255, 0, 128.
            return Rgba{static_cast<uint8_t>(x == 0 ? 255 : 0), static_cast<uint8_t>(x == 1 ? 255 : 0), 0, static_cast<uint8_t>(y == 0 ? 128 : 255)};
        }));
    Ref<Texture> t = TextureCache::instance().load("img/two.png");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->getWidth(), 2);
    EXPECT_EQ(t->getHeight(), 2);
    ASSERT_EQ(t->pixels.size(), 16u);
    // Top left, top right, bottom left, bottom right. Colours are not multiplied by alpha: red
    // stays 255 where alpha is 128.
    const std::vector<uint8_t> expected = {255, 0, 0, 128, 0, 255, 0, 128, 255, 0, 0, 255, 0, 255, 0, 255};
    EXPECT_EQ(t->pixels, expected);
    EXPECT_EQ(t->getPath(), dir + "/img/two.png");
}

TEST_F(ContentTextureTest, OneTexturePerFullPathHoweverItIsNamed) {
    put("res/a.png", content_test::solidPng(4, 4));
    FileUtils::instance().addSearchPath("res");
    Ref<Texture> byRoot = TextureCache::instance().load("res/a.png");
    Ref<Texture> bySearchPath = TextureCache::instance().load("a.png");
    Ref<Texture> byAbsolute = TextureCache::instance().load(dir + "/res/a.png");
    ASSERT_TRUE(byRoot);
    // Pointers are compared, since an equal copy under a second key would not count as sharing.
    EXPECT_EQ(byRoot.get(), bySearchPath.get());
    EXPECT_EQ(byRoot.get(), byAbsolute.get());
    EXPECT_EQ(TextureCache::instance().size(), 1u);
}

TEST_F(ContentTextureTest, MissingOrBadFilesLogOneLineNamingThemAndGiveNull) {
    // The cut files come from this one. Its first 33 bytes are the 8 of the PNG signature and the
    // 25 of the IHDR chunk (4 length, 4 type, 13 data, 4 checksum), so that cut has a whole header
    // and no picture data.
    const std::string png = content_test::solidPng(8, 8);
    struct Case {
        const char* name;
        std::string bytes;
        bool write;
    } cases[] = {
        {"missing.png", "", false},
        {"empty.png", "", true},
        {"garbage.png", "this is no picture at all", true},
        {"truncated.png", png.substr(0, png.size() / 2), true},
        {"header-only.png", png.substr(0, 33), true},
    };
    for (auto& c : cases) {
        if (c.write) put(c.name, c.bytes);
        // Cleared for each case, so the counts below belong to this load alone.
        logs.lines.clear();
        EXPECT_FALSE(TextureCache::instance().load(c.name)) << c.name;
        EXPECT_EQ(logs.lines.size(), 1u) << c.name << "\n" << logs.text();
        EXPECT_EQ(logs.count({c.name}), 1) << c.name << "\n" << logs.text();
    }
    // A failed load leaves no entry behind.
    EXPECT_EQ(TextureCache::instance().size(), 0u);
}

TEST_F(ContentTextureTest, DecodingOnFirstUseChecksTheHeaderAtOnceAndTheBodyWhenDrawn) {
    TextureCache::instance().setDecodeOnFirstUse(true);
    const std::string png = content_test::solidPng(8, 8);
    put("good.png", png);
    // Half the file still holds the whole header, so the damage shows only when the body is
    // decoded.
    put("truncated.png", png.substr(0, png.size() / 2));
    put("garbage.png", "this is no picture at all");

    Ref<Texture> good = TextureCache::instance().load("good.png");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->getWidth(), 8);
    EXPECT_TRUE(good->pixels.empty()) << "nothing decoded yet";
    EXPECT_TRUE(good->ensurePixels());
    EXPECT_EQ(good->pixels.size(), 8u * 8u * 4u);
    EXPECT_TRUE(good->ensurePixels()) << "decoded once, then kept";

    logs.lines.clear();
    Ref<Texture> truncated = TextureCache::instance().load("truncated.png");
    ASSERT_TRUE(truncated) << "the header is sound";
    EXPECT_TRUE(logs.lines.empty());
    EXPECT_FALSE(truncated->ensurePixels());
    // The second call is deliberate: it must fail again without logging again.
    EXPECT_FALSE(truncated->ensurePixels());
    EXPECT_EQ(logs.count({"truncated.png"}), 1) << "the bad body is named once\n" << logs.text();
    EXPECT_TRUE(truncated->isBroken());
    EXPECT_FALSE(good->isBroken());

    EXPECT_FALSE(TextureCache::instance().load("garbage.png")) << "a bad header is refused at load";
    TextureCache::instance().setDecodeOnFirstUse(false);
}

TEST_F(ContentTextureTest, APicturesPixelsCanBeLetGoAndAreDecodedAgainTheSame) {
    put("two.png", content_test::pngBytes(2, 2, [](int x, int y) {
            return Rgba{static_cast<uint8_t>(x * 200), static_cast<uint8_t>(y * 200), 7, static_cast<uint8_t>(100 + x + y)};
        }));
    // Pixel (x, y) is x * 200, y * 200, 7, 100 + x + y, so the last one, (1, 1), is 200, 200, 7,
    // 102.
    const std::vector<uint8_t> expected = {0, 0, 7, 100, 200, 0, 7, 101, 0, 200, 7, 101, 200, 200, 7, 102};
    for (const bool firstUse : {false, true}) {
        SCOPED_TRACE(firstUse ? "decoded on first use" : "decoded at load");
        // Empties the cache so that the second round loads the file anew in its own mode.
        TextureCache::instance().clear();
        TextureCache::instance().setDecodeOnFirstUse(firstUse);
        Ref<Texture> t = TextureCache::instance().load("two.png");
        ASSERT_TRUE(t);
        ASSERT_TRUE(t->ensurePixels());
        t->releasePixels();
        EXPECT_TRUE(t->pixels.empty());
        // Clearing a vector keeps its buffer, so an empty one alone would not prove that memory
        // was given back.
        EXPECT_EQ(t->pixels.capacity(), 0u) << "the memory itself goes";
        ASSERT_TRUE(t->ensurePixels());
        EXPECT_EQ(t->pixels, expected);
    }
    TextureCache::instance().setDecodeOnFirstUse(false);

    // Pixels set by hand have nowhere to come back from: they stay.
    auto made = make<Texture>("made", 1, 1);
    made->pixels = {1, 2, 3, 4};
    made->releasePixels();
    EXPECT_EQ(made->pixels, (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST_F(ContentTextureTest, AHugeDeclaredSizeIsRefusedBeforeDecoding) {
    // The width is stored high byte first: 00 01 86 a0 is 65536 + 34304 + 160 = 100000. The
    // picture data still describes a single pixel.
    std::string png = content_test::solidPng(1, 1);
    // IHDR width at bytes 16..19: claim 100000 pixels wide.
    png[16] = 0, png[17] = 1, png[18] = static_cast<char>(0x86), png[19] = static_cast<char>(0xa0);
    std::string error;
    EXPECT_FALSE(decodeImage(png, "wide.png", &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(ContentTextureTest, APictureDecodedAheadOnAnotherThreadGivesThePixelsOfDecodingItNow) {
    TextureCache::instance().setDecodeOnFirstUse(true);
    put("two.png", content_test::pngBytes(2, 2, [](int x, int y) {
            return Rgba{static_cast<uint8_t>(x * 200), static_cast<uint8_t>(y * 200), 7, static_cast<uint8_t>(100 + x + y)};
        }));
    const std::string png = content_test::solidPng(8, 8);
    put("truncated.png", png.substr(0, png.size() / 2));
    const std::vector<uint8_t> expected = {0, 0, 7, 100, 200, 0, 7, 101, 0, 200, 7, 101, 200, 200, 7, 102};

    Ref<Texture> t = TextureCache::instance().load("two.png");
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->decodeAhead());
    EXPECT_FALSE(t->decodeAhead()) << "one decoding at a time";
    EXPECT_TRUE(t->pixels.empty()) << "the other thread's pixels are taken only when asked for";
    ASSERT_TRUE(t->ensurePixels());
    EXPECT_EQ(t->pixels, expected);
    EXPECT_FALSE(t->isDecodingAhead());
    EXPECT_FALSE(t->decodeAhead()) << "pixels held: nothing to decode";
    t->releasePixels();
    EXPECT_TRUE(t->decodeAhead()) << "let go, they can be decoded ahead again";
    ASSERT_TRUE(t->ensurePixels());
    EXPECT_EQ(t->pixels, expected);

    // A corrupt body found on the other thread is reported once, as decoding it here is.
    logs.lines.clear();
    Ref<Texture> truncated = TextureCache::instance().load("truncated.png");
    ASSERT_TRUE(truncated);
    EXPECT_TRUE(truncated->decodeAhead());
    EXPECT_FALSE(truncated->ensurePixels());
    EXPECT_FALSE(truncated->ensurePixels());
    EXPECT_TRUE(truncated->isBroken());
    EXPECT_EQ(logs.count({"truncated.png"}), 1) << logs.text();
    EXPECT_FALSE(truncated->decodeAhead()) << "a broken picture is not tried again";

    // A texture that goes while its pixels are still being made waits for them, then goes.
    TextureCache::instance().clear();
    t->releasePixels();
    EXPECT_TRUE(t->decodeAhead());
    t.reset();
    TextureCache::instance().setDecodeOnFirstUse(false);
}

TEST_F(ContentTextureTest, OnlyASourceSaidToBeThreadSafeIsRunAhead) {
    std::atomic<int> runs{0};
    const auto fill = [&runs](Texture& t) {
        ++runs;
        t.pixels.assign(4, 9);
    };
    auto plain = make<Texture>("glyphs", 1, 1);
    plain->setPixelSource(fill);
    EXPECT_FALSE(plain->decodeAhead()) << "a source that may share state with this thread stays here";
    ASSERT_TRUE(plain->ensurePixels());
    EXPECT_EQ(runs, 1);

    auto anywhere = make<Texture>("bytes", 1, 1);
    anywhere->setThreadSafePixelSource(fill);
    EXPECT_TRUE(anywhere->decodeAhead());
    ASSERT_TRUE(anywhere->ensurePixels());
    EXPECT_EQ(anywhere->pixels, (std::vector<uint8_t>{9, 9, 9, 9}));
    EXPECT_EQ(runs, 2) << "made once, on the other thread";

    auto byHand = make<Texture>("made", 1, 1);
    byHand->pixels = {1, 2, 3, 4};
    EXPECT_FALSE(byHand->decodeAhead());
}
