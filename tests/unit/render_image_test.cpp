// Screenshot pictures: PNG files written and read back, and comparison with a tolerance.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/render/image.h"

using namespace engine;

namespace {

// Tests Image as a top-down array of RGBA bytes, four to a pixel, through PNG files and through
// comparison. The helpers here make an opaque single-colour picture and change single pixels, so
// each test knows exactly which bytes should come back or differ.
Image filled(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    Image image;
    image.width = w;
    image.height = h;
    for (int i = 0; i < w * h; ++i) image.rgba.insert(image.rgba.end(), {r, g, b, 255});
    return image;
}

// Pixel (2, 1) of a picture 3 wide starts at byte (1 * 3 + 2) * 4 = 20. Alpha is left alone, and x
// and y must lie inside the picture, as nothing here checks them.
void set(Image& image, int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4;
    image.rgba[i] = r;
    image.rgba[i + 1] = g;
    image.rgba[i + 2] = b;
}

TEST(RenderImageTest, APngReadsBackAsWrittenRowsFromTheTop) {
    Image image = filled(3, 2, 10, 20, 30);
    set(image, 0, 0, 255, 0, 0);  // top-left
    set(image, 2, 1, 0, 0, 255);  // bottom-right
    image.rgba[3] = 7;            // alpha is not kept: screenshots are opaque
    const std::string path = (std::filesystem::temp_directory_path() / "tessary-render-image-test.png").string();
    std::string error;
    ASSERT_TRUE(writePng(path, image, error)) << error;
    Image back;
    ASSERT_TRUE(readPng(path, back, error)) << error;
    std::filesystem::remove(path);
    // The file was written with alpha 7 in the first pixel; the expected picture now takes the 255
    // that reading gives back.
    image.rgba[3] = 255;
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.rgba, image.rgba);
}

TEST(RenderImageTest, WritingWhereNoFileCanBeFailsWithAReason) {
    std::string error;
    EXPECT_FALSE(writePng("/nonexistent-folder/x.png", filled(2, 2, 0, 0, 0), error));
    EXPECT_NE(error.find("/nonexistent-folder/x.png"), std::string::npos);
    // An image without pixels is refused as well.
    EXPECT_FALSE(writePng("/tmp/x.png", Image{}, error));
}

// A screenshot replaces only a picture: whatever else is at the path is someone's file.
TEST(RenderImageTest, APngReplacesOnlyAPngOrGoesWhereNothingIs) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("tessary-png-target-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const auto put = [](const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; };
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "rest of an old picture";
    const struct {
        const char* what;
        std::function<void(const fs::path&)> make;  // what is at the path before the write
        bool written;
    } cases[] = {
        {"nothing", [](const fs::path&) {}, true},
        {"a PNG", [&](const fs::path& p) { put(p, png); }, true},
        {"a text file", [&](const fs::path& p) { put(p, "my notes\n"); }, false},
        {"an empty file", [&](const fs::path& p) { put(p, ""); }, false},
        {"a file shorter than the signature", [&](const fs::path& p) { put(p, png.substr(0, 5)); }, false},
        {"a link to a PNG", [&](const fs::path& p) { put(folder / "real.png", png); fs::create_symlink(folder / "real.png", p); }, false},
        {"a link to nowhere", [&](const fs::path& p) { fs::create_symlink(folder / "nowhere", p); }, false},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path path = folder / "shot.png";
        fs::remove_all(path);
        fs::remove_all(folder / "real.png");
        c.make(path);
        const bool wasThere = fs::exists(fs::symlink_status(path));
        const auto before = wasThere && fs::is_regular_file(fs::symlink_status(path)) ? fs::file_size(path) : 0;
        std::string reason;
        EXPECT_EQ(pngMayGoAt(path.string(), reason), c.written) << reason;
        std::string error;
        EXPECT_EQ(writePng(path.string(), filled(2, 2, 1, 2, 3), error), c.written) << error;
        Image back;
        if (c.written) {
            EXPECT_TRUE(readPng(path.string(), back, error)) << error;
            continue;
        }
        EXPECT_NE(error.find(path.string()), std::string::npos) << "the reason names the file: " << error;
        EXPECT_TRUE(fs::exists(fs::symlink_status(path)));
        if (fs::is_regular_file(fs::symlink_status(path))) {
            EXPECT_EQ(fs::file_size(path), before) << "left as it was";
        }
        if (fs::exists(folder / "real.png")) {
            EXPECT_EQ(fs::file_size(folder / "real.png"), png.size()) << "nothing written through the link";
        }
    }
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_NE(entry.path().filename().string()[0], '.') << "a temporary was left: " << entry.path();
    fs::remove_all(folder);
}

TEST(RenderImageTest, ComparisonCountsPixelsBeyondTheToleranceAndBoundsThem) {
    const Image base = filled(100, 50, 100, 100, 100);
    Image near = base;
    set(near, 5, 5, 104, 96, 100);
    // The largest channel change is 4, and a delta equal to the tolerance does not count as
    // differing.
    EXPECT_EQ(compareImages(base, near, 4).differing, 0u);
    EXPECT_EQ(compareImages(base, near, 3).differing, 1u);

    Image far = base;
    set(far, 10, 40, 100, 100, 160);
    set(far, 70, 3, 0, 100, 100);
    const ImageDiff d = compareImages(base, far, 8);
    EXPECT_TRUE(d.sameSize);
    EXPECT_EQ(d.differing, 2u);
    // The two changed pixels are off by 60 and 100 in one channel each; the larger is reported.
    EXPECT_EQ(d.maxDelta, 100);
    EXPECT_EQ(d.minX, 10);
    EXPECT_EQ(d.maxX, 70);
    EXPECT_EQ(d.minY, 3);
    EXPECT_EQ(d.maxY, 40);
    EXPECT_NE(describeDiff(d).find("x 10..70, y 3..40"), std::string::npos) << describeDiff(d);

    // Both pictures have 5000 pixels, so comparing the pixel count alone would miss the difference
    // in shape.
    EXPECT_FALSE(compareImages(base, filled(50, 100, 100, 100, 100), 8).sameSize);
}

}  // namespace
