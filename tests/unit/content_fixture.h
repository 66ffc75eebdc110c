// Shared ground for the content tests: a scratch folder as the content root, pictures and
// compressed bytes made on the spot, captured log lines and the checked-in test data.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/content/bitmap_font.h"
#include "engine/content/file_utils.h"
#include "engine/content/particle_system.h"
#include "engine/content/text_label.h"
#include "engine/content/texture_cache.h"
#include "engine/content/truetype_font.h"
#include "engine/sprite.h"
#include "engine_fixture.h"
#include "log_capture.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace content_test {

inline std::string dataDir() { return std::string(TESSARY_SOURCE_DIR) + "/tests/data/content"; }

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Rgba {
    uint8_t r, g, b, a;
};

// PNG bytes of a w x h picture whose pixel (x, y), y from the top, is paint(x, y).
inline std::string pngBytes(int w, int h, const std::function<Rgba(int, int)>& paint) {
    std::vector<uint8_t> px(static_cast<size_t>(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgba c = paint(x, y);
            uint8_t* p = &px[static_cast<size_t>((y * w + x) * 4)];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    std::string out;
    stbi_write_png_to_func([](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), static_cast<size_t>(size)); },
                           &out, w, h, 4, px.data(), w * 4);
    return out;
}

inline std::string solidPng(int w, int h, Rgba c = {255, 255, 255, 255}) {
    return pngBytes(w, h, [c](int, int) { return c; });
}

inline uint32_t crc32(const std::string& s) {
    // A byte at a time through a table: the inflation tests check tens of megabytes.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
            t[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xffffffffu;
    for (unsigned char ch : s) crc = (crc >> 8) ^ table[(crc ^ ch) & 0xff];
    return ~crc;
}

// A zlib stream of the bytes (stb_image_write's deflate).
inline std::string zlibBytes(const std::string& raw) {
    int len = 0;
    unsigned char* z = stbi_zlib_compress(reinterpret_cast<unsigned char*>(const_cast<char*>(raw.data())), static_cast<int>(raw.size()), &len, 8);
    std::string out(reinterpret_cast<char*>(z), static_cast<size_t>(len));
    STBIW_FREE(z);
    return out;
}

// A gzip member of the bytes: the zlib stream's deflate data in gzip's wrapping.
inline std::string gzipBytes(const std::string& raw) {
    const std::string z = zlibBytes(raw);
    std::string out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    out += z.substr(2, z.size() - 6);
    const uint32_t crc = crc32(raw), size = static_cast<uint32_t>(raw.size());
    for (uint32_t v : {crc, size})
        for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
    return out;
}

inline std::string base64(const std::string& raw) {
    static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < raw.size(); i += 3) {
        const uint32_t v = (static_cast<uint8_t>(raw[i]) << 16) | (static_cast<uint8_t>(raw[i + 1]) << 8) | static_cast<uint8_t>(raw[i + 2]);
        for (int k = 3; k >= 0; --k) out += kAlphabet[(v >> (6 * k)) & 63];
    }
    if (i + 1 == raw.size()) {
        const uint32_t v = static_cast<uint8_t>(raw[i]) << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == raw.size()) {
        const uint32_t v = (static_cast<uint8_t>(raw[i]) << 16) | (static_cast<uint8_t>(raw[i + 1]) << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

}  // namespace content_test

// A running scene (from EngineTest), a fresh scratch folder as the content root with the
// repository as a second search path (for res/fonts, whose DejaVuSans is the labels' default
// font), empty content caches, and every log line captured.
class ContentTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        std::string pattern = (std::filesystem::temp_directory_path() / "tessary-content-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        engine::FileUtils::instance().setRoot(dir);
        engine::FileUtils::instance().addSearchPath(TESSARY_SOURCE_DIR);
        engine::TextLabel::setDefaultFontFile("res/fonts/DejaVuSans.ttf");
        clearCaches();
    }
    void TearDown() override {
        clearCaches();
        engine::FileUtils::instance().setRoot("");
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        EngineTest::TearDown();
    }
    static void clearCaches() {
        engine::SpriteFrameCache::instance().clear();
        engine::TextureCache::instance().clear();
        engine::clearFontCache();
        engine::clearBitmapFontCache();
        engine::ParticleSystem::clearCache();
    }
    // Writes into the scratch folder; returns the full path.
    std::string put(const std::string& name, const std::string& bytes) {
        const std::string path = dir + "/" + name;
        content_test::writeFile(path, bytes);
        return path;
    }
    // Copies a checked-in file from tests/data/content into the scratch folder.
    std::string putData(const std::string& name, const std::string& as = {}) {
        return put(as.empty() ? name : as, content_test::readFile(content_test::dataDir() + "/" + name));
    }
    std::string dir;
    LogCapture logs;
};
