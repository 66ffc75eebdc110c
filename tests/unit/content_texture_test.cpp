// Textures from image files: pixels in RGBA rows from the top, shared by full path, and a
// single log line (and no texture) for a missing or bad file. Inflating embedded data.
#include "content_fixture.h"
#include "engine/content/image_codec.h"

using namespace engine;
using content_test::Rgba;

class ContentTextureTest : public ContentTest {};

TEST_F(ContentTextureTest, PixelsAreRgbaRowsFromTheTop) {
    // Left column red, right column green; the top row half transparent.
    put("img/two.png", content_test::pngBytes(2, 2, [](int x, int y) {
            return Rgba{static_cast<uint8_t>(x == 0 ? 255 : 0), static_cast<uint8_t>(x == 1 ? 255 : 0), 0, static_cast<uint8_t>(y == 0 ? 128 : 255)};
        }));
    Ref<Texture> t = TextureCache::instance().load("img/two.png");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->getWidth(), 2);
    EXPECT_EQ(t->getHeight(), 2);
    ASSERT_EQ(t->pixels.size(), 16u);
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
    EXPECT_EQ(byRoot.get(), bySearchPath.get());
    EXPECT_EQ(byRoot.get(), byAbsolute.get());
    EXPECT_EQ(TextureCache::instance().size(), 1u);
}

TEST_F(ContentTextureTest, MissingOrBadFilesLogOneLineNamingThemAndGiveNull) {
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
        logLines.clear();
        EXPECT_FALSE(TextureCache::instance().load(c.name)) << c.name;
        EXPECT_EQ(logLines.size(), 1u) << c.name << "\n" << logText();
        EXPECT_EQ(logged({c.name}), 1) << c.name << "\n" << logText();
    }
    EXPECT_EQ(TextureCache::instance().size(), 0u);
}

TEST_F(ContentTextureTest, DecodingOnFirstUseChecksTheHeaderAtOnceAndTheBodyWhenDrawn) {
    TextureCache::instance().setDecodeOnFirstUse(true);
    const std::string png = content_test::solidPng(8, 8);
    put("good.png", png);
    put("truncated.png", png.substr(0, png.size() / 2));
    put("garbage.png", "this is no picture at all");

    Ref<Texture> good = TextureCache::instance().load("good.png");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->getWidth(), 8);
    EXPECT_TRUE(good->pixels.empty()) << "nothing decoded yet";
    EXPECT_TRUE(good->ensurePixels());
    EXPECT_EQ(good->pixels.size(), 8u * 8u * 4u);
    EXPECT_TRUE(good->ensurePixels()) << "decoded once, then kept";

    logLines.clear();
    Ref<Texture> truncated = TextureCache::instance().load("truncated.png");
    ASSERT_TRUE(truncated) << "the header is sound";
    EXPECT_TRUE(logLines.empty());
    EXPECT_FALSE(truncated->ensurePixels());
    EXPECT_FALSE(truncated->ensurePixels());
    EXPECT_EQ(logged({"truncated.png"}), 1) << "the bad body is named once\n" << logText();
    EXPECT_TRUE(truncated->isBroken());
    EXPECT_FALSE(good->isBroken());

    EXPECT_FALSE(TextureCache::instance().load("garbage.png")) << "a bad header is refused at load";
    TextureCache::instance().setDecodeOnFirstUse(false);
}

TEST_F(ContentTextureTest, APicturesPixelsCanBeLetGoAndAreDecodedAgainTheSame) {
    put("two.png", content_test::pngBytes(2, 2, [](int x, int y) {
            return Rgba{static_cast<uint8_t>(x * 200), static_cast<uint8_t>(y * 200), 7, static_cast<uint8_t>(100 + x + y)};
        }));
    const std::vector<uint8_t> expected = {0, 0, 7, 100, 200, 0, 7, 101, 0, 200, 7, 101, 200, 200, 7, 102};
    for (const bool firstUse : {false, true}) {
        SCOPED_TRACE(firstUse ? "decoded on first use" : "decoded at load");
        TextureCache::instance().clear();
        TextureCache::instance().setDecodeOnFirstUse(firstUse);
        Ref<Texture> t = TextureCache::instance().load("two.png");
        ASSERT_TRUE(t);
        ASSERT_TRUE(t->ensurePixels());
        t->releasePixels();
        EXPECT_TRUE(t->pixels.empty());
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
    std::string png = content_test::solidPng(1, 1);
    // IHDR width at bytes 16..19: claim 100000 pixels wide.
    png[16] = 0, png[17] = 1, png[18] = static_cast<char>(0x86), png[19] = static_cast<char>(0xa0);
    std::string error;
    EXPECT_FALSE(decodeImage(png, "wide.png", &error));
    EXPECT_FALSE(error.empty());
}

// Files that made the decoder itself misbehave (the sanitizer build is what sees it).
TEST(ContentImageDecoder, FilesThatTrippedTheDecoderAreHandled) {
    const std::string dir = std::string(TESSARY_SOURCE_DIR) + "/tests/data/images/";
    int w = 0, h = 0;
    std::string error;
    // A Huffman table of 485 codes (the decoder keeps room for 256), in a 13-byte file.
    const std::string jpeg = content_test::readFile(dir + "huffman_table_overrun.jpg");
    ASSERT_EQ(jpeg.size(), 13u);
    EXPECT_FALSE(readImageHeader(jpeg, w, h, &error));
    EXPECT_NE(error.find("Huffman"), std::string::npos) << error;
    EXPECT_FALSE(decodeImage(jpeg, "overrun.jpg"));

    // A legal PNG whose first IDAT chunk is empty: it decodes to its 4 x 2 pixels.
    const std::string png = content_test::readFile(dir + "empty_first_idat.png");
    ASSERT_TRUE(readImageHeader(png, w, h, &error)) << error;
    Ref<Texture> t = decodeImage(png, "empty_idat.png", &error);
    ASSERT_TRUE(t) << error;
    const std::vector<uint8_t> expected = {255, 0, 0, 255, 170, 0, 85, 255, 85, 0, 170, 255, 0, 0, 255, 255,
                                           0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    EXPECT_EQ(t->pixels, expected);
}

// The Huffman check reads the JPEG's segments itself, so good files must still pass it.
TEST(ContentImageDecoder, JpegHuffmanTablesAreCheckedWherePresent) {
    const std::string dir = std::string(TESSARY_SOURCE_DIR) + "/res/";
    int w = 0, h = 0;
    std::string error;
    // A table of exactly 256 codes is the largest the format allows; 257 is one too many.
    const auto withTable = [](int codes) {
        std::string table(1, '\x00');  // class 0, slot 0
        std::string counts(16, '\x00');
        counts[15] = static_cast<char>(codes - 255 > 0 ? codes - 255 : 0);
        counts[7] = static_cast<char>(codes > 255 ? 255 : codes);
        table += counts + std::string(static_cast<size_t>(codes), '\x01');
        const size_t len = table.size() + 2;
        return std::string("\xff\xd8\xff\xc4", 4) + static_cast<char>(len >> 8) + static_cast<char>(len & 0xff) + table +
               std::string("\xff\xd9", 2);
    };
    for (int codes : {256, 257}) {
        // The decoder also takes fill bytes before the start marker.
        for (const std::string& fill : {std::string(), std::string("\xff\xff", 2)}) {
            error.clear();
            EXPECT_FALSE(readImageHeader(fill + withTable(codes), w, h, &error));  // no frame header either way
            EXPECT_EQ(error.find("Huffman") != std::string::npos, codes > 256) << codes << ": " << error;
        }
    }
    // A real picture: tables before and after other segments, entropy data after them.
    const std::string real = content_test::readFile(dir + "images/aniad_corvalin_108.jpg");
    ASSERT_FALSE(real.empty());
    EXPECT_TRUE(readImageHeader(real, w, h, &error)) << error;
    EXPECT_TRUE(decodeImage(real, "real.jpg", &error)) << error;
}

TEST(ContentInflate, GzipAndZlibRoundTripAndCorruptDataIsRefused) {
    std::string raw;
    for (int i = 0; i < 5000; ++i) raw += static_cast<char>(i * 7 % 251);
    const std::string gz = content_test::gzipBytes(raw);
    const std::string z = content_test::zlibBytes(raw);
    EXPECT_TRUE(looksGzip(gz));
    EXPECT_TRUE(looksZlib(z));
    EXPECT_FALSE(looksGzip(raw));
    // Compared as booleans: a failure must not print five thousand bytes.
    EXPECT_TRUE(inflateGzipOrZlib(gz) == raw);
    EXPECT_TRUE(inflateGzipOrZlib(z) == raw);

    std::string lying = gz;
    lying[lying.size() - 4] = static_cast<char>(lying[lying.size() - 4] + 1);  // size field one too many
    EXPECT_FALSE(inflateGzipOrZlib(lying));
    EXPECT_FALSE(inflateGzipOrZlib(gz.substr(0, gz.size() / 2)));
    std::string mangled = z;
    for (size_t i = 2; i < mangled.size(); i += 3) mangled[i] = static_cast<char>(0xff);
    EXPECT_FALSE(inflateGzipOrZlib(mangled));
    EXPECT_FALSE(inflateGzipOrZlib("plain text"));

    // A zlib stream says nothing of its size: one bigger than the first buffer still inflates.
    std::string big;
    for (int i = 0; i < 300000; ++i) big += static_cast<char>((i * 31) ^ (i >> 7));
    EXPECT_TRUE(inflateGzipOrZlib(content_test::zlibBytes(big)) == big);
}

// Deflate data of n zero bytes in stored blocks: quick to make, and as big as it inflates.
std::string storedZeros(size_t n) {
    std::string out;
    do {
        const size_t part = std::min<size_t>(n, 65535);
        n -= part;
        out += static_cast<char>(n == 0 ? 1 : 0);  // final block?
        for (uint16_t v : {static_cast<uint16_t>(part), static_cast<uint16_t>(~part)}) out += {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
        out.append(part, '\0');
    } while (n > 0);
    return out;
}

TEST(ContentInflate, BothFormsInflateUpToTheLimitAndNotAByteMore) {
    for (size_t size : {kMaxInflatedBytes, kMaxInflatedBytes + 1}) {
        const std::string deflate = storedZeros(size);
        // Adler-32 of n zero bytes: a = 1, b = n mod 65521.
        const uint32_t adler = (static_cast<uint32_t>(size % 65521) << 16) | 1u;
        std::string zlib = "\x78\x01" + deflate;
        for (int i = 3; i >= 0; --i) zlib += static_cast<char>((adler >> (8 * i)) & 0xff);
        std::string gzip = std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10) + deflate;
        const uint32_t crc = content_test::crc32(std::string(size, '\0'));
        for (uint32_t v : {crc, static_cast<uint32_t>(size)})
            for (int i = 0; i < 4; ++i) gzip += static_cast<char>((v >> (8 * i)) & 0xff);
        for (const std::string* form : {&zlib, &gzip}) {
            const std::optional<std::string> out = inflateGzipOrZlib(*form);
            const char* name = form == &zlib ? "zlib" : "gzip";
            if (size <= kMaxInflatedBytes) {
                ASSERT_TRUE(out) << name << " of " << size;
                EXPECT_EQ(out->size(), size) << name;
            } else {
                EXPECT_FALSE(out) << name << " of " << size;
            }
        }
    }
}
