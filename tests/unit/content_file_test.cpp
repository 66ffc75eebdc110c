// Every loader finds and reads its file the same way, and logs a missing or unreadable one in
// its own words; loaders that keep what they built do not read a file they already hold.
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "content_fixture.h"
#include "engine/content/layout_loader.h"
#include "engine/content/sprite_sheet.h"

using namespace engine;

namespace {

struct LoaderCase {
    const char* name;
    std::function<bool(const std::string&)> load;  // true when something came back
    // The log line for a missing file named `asked`, and for an unreadable one found at `full`.
    std::function<std::string(const std::string& asked)> missing;
    std::function<std::string(const std::string& asked, const std::string& full)> unreadable;
};

const LoaderCase kLoaders[] = {
    {"layout", [](const std::string& p) { return LayoutLoader::load(p).root != nullptr; },
     [](const std::string& a) { return "layout '" + a + "': file not found"; },
     [](const std::string&, const std::string& f) { return "layout '" + f + "': cannot read the file"; }},
    {"atlas", [](const std::string& p) { return loadSpriteFrames(p) > 0; },
     [](const std::string& a) { return "atlas '" + a + "': file not found or unreadable"; },
     [](const std::string& a, const std::string&) { return "atlas '" + a + "': file not found or unreadable"; }},
    {"particles", [](const std::string& p) { return ParticleSystem::create(p) != nullptr; },
     [](const std::string& a) { return "particles '" + a + "': file not found"; },
     [](const std::string&, const std::string& f) { return "particles '" + f + "': cannot read the file"; }},
    {"bitmap font", [](const std::string& p) { return BitmapFont::load(p) != nullptr; },
     [](const std::string& a) { return "bitmap font '" + a + "': file not found"; },
     [](const std::string&, const std::string& f) { return "bitmap font '" + f + "': cannot read the file"; }},
    {"font", [](const std::string& p) { return GlyphAtlas::get(p, 24) != nullptr; },
     [](const std::string& a) { return "font '" + a + "': file not found"; },
     [](const std::string&, const std::string& f) { return "font '" + f + "': cannot read the file"; }},
    {"texture", [](const std::string& p) { return TextureCache::instance().load(p) != nullptr; },
     [](const std::string& a) { return "texture '" + a + "': file not found"; },
     [](const std::string& a, const std::string& f) { return "texture '" + a + "': cannot read " + f; }},
};

const LoaderCase& loader(const std::string& name) {
    for (const LoaderCase& c : kLoaders)
        if (name == c.name) return c;
    throw std::invalid_argument("no loader " + name);
}

}  // namespace

class ContentFileTest : public ContentTest {
protected:
    // A file one byte over the size limit, found like any other but refused when read
    // (sparse, so it costs no disk).
    std::string putOversized(const std::string& name) {
        const std::string path = put(name, "");
        std::filesystem::resize_file(path, FileUtils::kMaxFileBytes + 1);
        return path;
    }
};

TEST_F(ContentFileTest, EachLoaderLogsAMissingAndAnUnreadableFileInItsOwnWords) {
    for (const LoaderCase& c : kLoaders) {
        SCOPED_TRACE(c.name);
        logs.lines.clear();
        EXPECT_FALSE(c.load("nowhere/missing.file"));
        EXPECT_EQ(logs.lines, std::vector<std::string>{c.missing("nowhere/missing.file")});

        const std::string full = putOversized(std::string("big/") + c.name);
        logs.lines.clear();
        EXPECT_FALSE(c.load(std::string("big/") + c.name));
        ASSERT_FALSE(logs.lines.empty());
        EXPECT_EQ(logs.lines.front(), c.unreadable(std::string("big/") + c.name, full));
    }
}

TEST_F(ContentFileTest, LoadersThatKeepWhatTheyBuiltDoNotReadTheFileAgain) {
    putData("digits.fnt");
    put("digits.png", content_test::solidPng(64, 32));
    const struct {
        const char* loader;
        std::string file;
    } cases[] = {
        {"texture", put("pic.png", content_test::solidPng(2, 2))},
        {"font", put("f.ttf", content_test::readFile(std::string(TESSARY_SOURCE_DIR) + "/res/fonts/DejaVuSans.ttf"))},
        {"bitmap font", dir + "/digits.fnt"},
        {"particles", putData("sparks.plist")},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.loader);
        ASSERT_TRUE(loader(c.loader).load(c.file)) << logs.text();
        // The same path now names a file that cannot be read: only the kept copy can answer.
        std::filesystem::resize_file(c.file, FileUtils::kMaxFileBytes + 1);
        logs.lines.clear();
        EXPECT_TRUE(loader(c.loader).load(c.file));
        EXPECT_EQ(logs.text(), "");
    }
}
