// Line layout shared by both label kinds: wrapping at spaces and the fit scale.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/text_layout.h"

using namespace engine;

TEST(TextLayout, LinesWrapAtSpacesToTheWidth) {
    // One unit a character, so widths are lengths.
    auto width = [](const std::u32string& s) { return static_cast<float>(s.size()); };
    struct Case {
        std::u32string text;
        float maxWidth;
        std::vector<std::u32string> lines;
    };
    const Case cases[] = {
        {U"aa bb cc", 5, {U"aa bb", U"cc"}},
        {U"aa bb cc", 8, {U"aa bb cc"}},
        {U"aa bb cc", 0, {U"aa bb cc"}},                    // no box: no wrapping
        {U"aaaaaaa bb", 4, {U"aaaaaaa", U"bb"}},            // a long word keeps a line of its own
        {U"aa\nbb cc dd", 5, {U"aa", U"bb cc", U"dd"}},     // breaks in the text stay
        {U"a b", 1, {U"a", U"b"}},
        {U"", 5, {U""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wrapLines(splitLines(c.text), c.maxWidth, width), c.lines) << c.maxWidth;
    }
}

TEST(TextLayout, TheFitScaleOnlyEverShrinks) {
    EXPECT_FLOAT_EQ(fitScale(100, 0), 1) << "no limit";
    EXPECT_FLOAT_EQ(fitScale(100, 200), 1) << "never up";
    EXPECT_FLOAT_EQ(fitScale(100, 100), 1);
    EXPECT_FLOAT_EQ(fitScale(200, 100), 0.5f);
    EXPECT_FLOAT_EQ(fitScale(0, 100), 1);
}
