// Decoding pictures (files that tripped the decoder, JPEG Huffman tables) and inflating
// gzip and zlib data up to the limit.
#include "content_fixture.h"
#include "engine/content/image_codec.h"

using namespace engine;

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
