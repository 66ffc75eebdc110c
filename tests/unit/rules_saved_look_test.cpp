// The saved look of blocks and the saved preview row: key names, and which stored values a
// start takes (anything else leaves the block's dealt colour, or deals a new preview row).
#include <gtest/gtest.h>

#include <set>

#include "Classes/rules/saved_look.h"
#include "Classes/rules/settings_keys.h"

namespace {

TEST(RulesSavedLook, KeysAreDistinctFromEachOtherAndFromTheBoard) {
    EXPECT_EQ(rules::savedlookKey(0, 0), "savedlook00");
    EXPECT_EQ(rules::savedlookKey(9, 7), "savedlook97");
    EXPECT_EQ(rules::savedpreviewKey(0), "savedpreview0");
    EXPECT_EQ(rules::savedpreviewKey(7), "savedpreview7");
    std::set<std::string> all;
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 8; ++c) {
            all.insert(rules::savedlookKey(r, c));
            all.insert(rules::savedataKey(r, c));
        }
    for (int c = 0; c < 8; ++c) all.insert(rules::savedpreviewKey(c));
    EXPECT_EQ(all.size(), 168u);
}

TEST(RulesSavedLook, AStoredLookIsTakenOnlyWhenItFitsTheBlock) {
    struct Case {
        int stored, width;
        bool taken;
        int color;
        bool breakMark;
    };
    const Case cases[] = {
        {0, 2, false, 0, false},     // missing (a file from before looks were kept)
        {23, 2, true, 3, false},     // width 2, colour 3
        {135, 3, true, 5, true},     // width 3, colour 5, break mark
        {11, 1, true, 1, false},
        {41, 4, true, 1, false},
        {23, 3, false, 0, false},    // another width: the look of another block
        {20, 2, false, 0, false},    // colour 0
        {26, 2, false, 0, false},    // colour 6
        {223, 2, false, 0, false},   // a mark other than 100
        {-123, 2, false, 0, false},  // negative
        {53, 5, false, 0, false},    // width 5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + " on width " + std::to_string(c.width));
        const auto look = rules::lookFor(c.stored, c.width);
        ASSERT_EQ(look.has_value(), c.taken);
        if (!look) continue;
        EXPECT_EQ(look->color, c.color);
        EXPECT_EQ(look->breakMark, c.breakMark);
    }
}

TEST(RulesSavedLook, APreviewRowIsTakenOnlyWhole) {
    struct Case {
        rules::RowPattern row;
        bool taken;
    };
    const Case cases[] = {
        {{131, 131, 131, 0, 21, 21, 21, 21}, true},
        {{14, 15, 22, 23, 11, 0, 25, 23}, true},   // as dealt: each cell has a colour of its own
        {{21, 0, 0, 0, 0, 0, 0, 11}, false},        // a width-2 block cut short
        {{0, 0, 0, 0, 0, 0, 0, 0}, false},          // missing keys: a new row is dealt
        {{41, 41, 41, 0, 0, 0, 0, 0}, false},       // a width-4 block of three cells
        {{11, 0, 0, 0, 0, 0, 0, 19}, false},        // colour 9
        {{11, 0, 0, 0, 0, 0, 0, -11}, false},
    };
    for (const Case& c : cases) {
        std::string text;
        for (int v : c.row) text += std::to_string(v) + " ";
        EXPECT_EQ(rules::isStorablePreviewRow(c.row), c.taken) << text;
    }
}

}  // namespace
