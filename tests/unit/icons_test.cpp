// The icons tools/art draws: each desktop size is what its name says, a tile on a clear
// ground; the web's maskable icon fills its square and keeps everything but its ground inside
// the safe circle, so a launcher's round or squircle mask cuts no block.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/render/image.h"

namespace {

const std::string kRoot = TESSARY_SOURCE_DIR;

engine::Image load(const std::string& path) {
    engine::Image image;
    std::string error;
    EXPECT_TRUE(engine::readPng(path, image, error)) << error;
    return image;
}

const uint8_t* pixel(const engine::Image& im, int x, int y) { return &im.rgba[(static_cast<size_t>(y) * static_cast<size_t>(im.width) + static_cast<size_t>(x)) * 4]; }

}  // namespace

TEST(Icons, EachDesktopSizeIsATileOnAClearGround) {
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        SCOPED_TRACE(size);
        const engine::Image im = load(kRoot + "/packaging/icons/" + std::to_string(size) + ".png");
        ASSERT_EQ(im.width, size);
        ASSERT_EQ(im.height, size);
        EXPECT_EQ(pixel(im, 0, 0)[3], 0) << "the corner is clear";
        EXPECT_EQ(pixel(im, size - 1, size - 1)[3], 0) << "the corner is clear";
        EXPECT_EQ(pixel(im, size / 2, size / 2)[3], 255) << "the middle is drawn";
    }
    const engine::Image window = load(kRoot + "/res/icon/window.png");
    EXPECT_EQ(window.width, 64);
    EXPECT_EQ(window.height, 64);
}

TEST(Icons, TheMaskableIconKeepsItsBlocksInsideTheSafeCircle) {
    const engine::Image im = load(kRoot + "/apps/web/site/icon-maskable-512.png");
    ASSERT_EQ(im.width, 512);
    ASSERT_EQ(im.height, 512);
    // The ground is a vertical gradient: one colour a row. Outside the safe circle (radius 40 %
    // of the side) every pixel is its row's ground; inside, the blocks differ from it.
    const double centre = 256, safe = 0.40 * 512;
    int outsideDiffering = 0, insideDiffering = 0;
    for (int y = 0; y < 512; ++y) {
        const uint8_t* ground = pixel(im, 0, y);
        for (int x = 0; x < 512; ++x) {
            const uint8_t* p = pixel(im, x, y);
            ASSERT_EQ(p[3], 255) << "opaque everywhere, at " << x << "," << y;
            const bool differs = std::abs(p[0] - ground[0]) > 1 || std::abs(p[1] - ground[1]) > 1 || std::abs(p[2] - ground[2]) > 1;
            const bool outside = std::hypot(x + 0.5 - centre, y + 0.5 - centre) > safe;
            (outside ? outsideDiffering : insideDiffering) += differs;
        }
    }
    EXPECT_EQ(outsideDiffering, 0) << "pixels other than the ground outside the safe circle";
    EXPECT_GT(insideDiffering, 512 * 512 / 10) << "the blocks are there";
}

TEST(Icons, TheScalableIconIsAnSvgOfTheSameDrawing) {
    std::ifstream in(kRoot + "/packaging/icons/tessary.svg");
    std::stringstream text;
    text << in.rdbuf();
    const std::string svg = text.str();
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("viewBox=\"0 0 512 512\""), std::string::npos);
    // The tile and two shapes for each of the seven blocks, as in the PNGs.
    size_t rects = 0;
    for (size_t at = svg.find("<rect"); at != std::string::npos; at = svg.find("<rect", at + 1)) ++rects;
    EXPECT_EQ(rects, 15u);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
}
