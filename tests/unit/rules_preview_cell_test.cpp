// Preview cell packing: width, colour and break mark.
#include <gtest/gtest.h>

#include <climits>

#include "Classes/rules/preview_cell.h"
#include "Classes/rules/row_pattern.h"

namespace {

// A value is read by its decimal digits: the tens digit is the width, the ones digit the colour,
// and a leading 1 in the hundreds is the break mark. So 141 is width 4, colour 1 with a mark, and
// 115 is width 1, colour 5 with a mark.
TEST(RulesPreviewCell, Decoding) {
    struct Case {
        int value, width, colour;
        bool isBreak;
    };
    for (const Case tc : {Case{0, 0, 0, false}, Case{23, 2, 3, false}, Case{141, 4, 1, true}, Case{132, 3, 2, true},
                          Case{11, 1, 1, false}, Case{45, 4, 5, false}, Case{115, 1, 5, true}}) {
        EXPECT_EQ(rules::previewWidth(tc.value), tc.width) << tc.value;
        EXPECT_EQ(rules::previewColor(tc.value), tc.colour) << tc.value;
        EXPECT_EQ(rules::previewIsBreak(tc.value), tc.isBreak) << tc.value;
    }
}

TEST(RulesPreviewCell, AWidthIsTheTensDigitOfAnyValue) {
    // Looked up for the values a preview holds, worked out for the rest: the same digit.
    for (int v = -1000; v <= 1000; ++v) EXPECT_EQ(rules::previewWidth(v), (v / 10) % 10) << v;
    for (const int v : {INT_MIN, INT_MIN + 1, INT_MAX, INT_MAX - 1}) EXPECT_EQ(rules::previewWidth(v), (v / 10) % 10) << v;
}

TEST(RulesPreviewCell, EncodingRoundTrips) {
    for (int w = 1; w <= 4; ++w) {
        for (int colour = 1; colour <= 5; ++colour) {
            for (bool mark : {false, true}) {
                const int v = rules::encodePreviewCell(w, colour, mark);
                EXPECT_EQ(rules::previewWidth(v), w);
                EXPECT_EQ(rules::previewColor(v), colour);
                EXPECT_EQ(rules::previewIsBreak(v), mark);
            }
        }
    }
    // These fixed numbers pin the digit layout itself: the loop above would also pass if encoder
    // and decoder agreed on some other layout.
    EXPECT_EQ(rules::encodePreviewCell(2, 3, false), 23);
    EXPECT_EQ(rules::encodePreviewCell(4, 1, true), 141);
    // Width 0 means an empty cell, so the colour and the mark are dropped and the result is 0, not
    // 104.
    EXPECT_EQ(rules::encodePreviewCell(0, 4, true), 0);
}

TEST(RulesPreviewCell, WidthDigitsFormTheRowPattern) {
    const rules::RowPattern preview{{23, 21, 134, 31, 35, 0, 112, 0}};
    // The colour and the mark fall away: 134 becomes 3, 112 becomes 1, and 0 stays a gap.
    const rules::RowPattern widths = rules::previewWidthRow(preview);
    EXPECT_EQ(widths, (rules::RowPattern{{2, 2, 3, 3, 3, 0, 1, 0}}));
    EXPECT_TRUE(rules::isWellFormedRow(widths));
}

}  // namespace
