// Every content loader against missing, empty, garbage and truncated files: an empty
// result and a log line naming the file, never a crash (the sanitizer build checks the
// "never"); and the good file of each kind loads.
#include <random>

#include "content_fixture.h"
#include "engine/content/bitmap_font.h"
#include "engine/content/layout_loader.h"
#include "engine/content/particle_system.h"
#include "engine/content/sprite_sheet.h"
#include "engine/content/truetype_font.h"

using namespace engine;

namespace {

struct Loader {
    const char* kind;
    const char* file;    // the name it is written under
    std::string good;    // bytes of a good file
    // Loads; true when something usable came back.
    std::function<bool(const std::string& name)> load;
};

std::string garbage(size_t n, uint32_t seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(gen() & 0xff);
    return s;
}

}  // namespace

class ContentBadFilesTest : public ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        // What the good files refer to.
        put("gray0.png", content_test::solidPng(64, 32));
        put("digits.png", content_test::solidPng(64, 32));
        put("spark.png", content_test::solidPng(8, 8));
        const std::string data = content_test::dataDir() + "/";
        loaders = {
            {"atlas", "atlas.plist", content_test::readFile(data + "atlas_v3.plist"),
             [](const std::string& n) { return loadSpriteFrames(n) > 0; }},
            {"particles", "sparks.plist", content_test::readFile(data + "sparks.plist"),
             [](const std::string& n) { return bool(ParticleSystem::create(n)); }},
            {"layout", "scene.csb", content_test::readFile(data + "bat.csb"), [](const std::string& n) { return bool(LayoutLoader::load(n).root); }},
            {"bitmap font", "digits.fnt", content_test::readFile(data + "digits.fnt"),
             [](const std::string& n) { return bool(BitmapFont::load(n)); }},
            {"texture", "picture.png", content_test::solidPng(16, 16), [](const std::string& n) { return bool(TextureCache::instance().load(n)); }},
            {"font", "face.ttf", content_test::readFile(std::string(TESSARY_SOURCE_DIR) + "/res/fonts/DejaVuSans.ttf"),
             [](const std::string& n) { return bool(GlyphAtlas::get(n, 12)); }},
        };
    }
    std::vector<Loader> loaders;
};

TEST_F(ContentBadFilesTest, GoodFilesLoadQuietly) {
    // The layout's sprite asks for an atlas frame; give it one so nothing is missing.
    putData("atlas_v3.plist", "ui.plist");
    ASSERT_GT(loadSpriteFrames("ui.plist"), 0u);
    for (auto& l : loaders) {
        logs.lines.clear();
        put(l.file, l.good);
        EXPECT_TRUE(l.load(l.file)) << l.kind << "\n" << logs.text();
        EXPECT_TRUE(logs.lines.empty()) << l.kind << "\n" << logs.text();
    }
}

TEST_F(ContentBadFilesTest, BadFilesGiveNothingAndOneLineNamesTheFile) {
    for (auto& l : loaders) {
        struct Case {
            const char* what;
            std::string bytes;
            bool write;
        } cases[] = {
            {"missing", "", false},
            {"empty", "", true},
            {"garbage", garbage(4096, 7), true},
            {"text garbage", "Lorem ipsum dolor sit amet\n{[<\"", true},
            {"truncated", l.good.substr(0, l.good.size() / 2 - 3), true},
        };
        for (auto& c : cases) {
            clearCaches();
            logs.lines.clear();
            const std::string name = std::string(c.what) + "-" + l.file;
            if (c.write) put(name, c.bytes);
            EXPECT_FALSE(l.load(name)) << l.kind << ", " << c.what;
            EXPECT_GE(logs.count({name}), 1) << l.kind << ", " << c.what << "\n" << logs.text();
        }
    }
}

TEST_F(ContentBadFilesTest, EveryTruncationIsSurvivedAndAFailureIsNamed) {
    for (auto& l : loaders) {
        std::vector<size_t> lengths;
        for (size_t n = 0; n < std::min<size_t>(l.good.size(), 96); ++n) lengths.push_back(n);
        for (size_t k = 1; k < 48; ++k) lengths.push_back(l.good.size() * k / 48);
        for (size_t n : lengths) {
            clearCaches();
            logs.lines.clear();
            put(l.file, l.good.substr(0, n));
            if (!l.load(l.file)) {
                EXPECT_GE(logs.count({l.file}), 1) << l.kind << " cut at " << n << "\n" << logs.text();
            }
        }
    }
}

TEST_F(ContentBadFilesTest, FlippedBytesAreSurvived) {
    std::mt19937 gen(99);
    for (auto& l : loaders) {
        if (std::string(l.kind) == "font") continue;  // fonts are trusted content (see truetype_font.h)
        for (int round = 0; round < 40; ++round) {
            std::string bytes = l.good;
            for (int k = 0; k < 8; ++k) bytes[gen() % bytes.size()] = static_cast<char>(gen() & 0xff);
            clearCaches();
            logs.lines.clear();
            put(l.file, bytes);
            l.load(l.file);  // whatever comes back, it must come back
        }
    }
}
