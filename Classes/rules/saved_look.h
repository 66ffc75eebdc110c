// What a saved game keeps beyond the board's widths: each block's colour and break mark,
// and the preview row, in the preview-cell encoding; and how a stored value is judged.
#pragma once

#include <optional>
#include <string>

#include "Classes/rules/grid.h"

namespace rules {

// "savedlook" + row + column: the look of the block covering that cell, as a preview cell
// (width * 10 + colour, plus 100 for a break mark), 0 for an empty cell. Every cell of a
// block holds the same value.
std::string savedlookKey(int row, int col);
// "savedpreview" + column: one cell of the preview row, in the preview-cell encoding.
std::string savedpreviewKey(int col);

struct SavedBlockLook {
    int color;
    bool breakMark;
};

// The look a stored value gives a block of `width`: none when the value is missing or does
// not fit that block (another width, a colour outside 1..5, a stray value), so the block
// keeps the colour it was dealt.
std::optional<SavedBlockLook> lookFor(int stored, int width);

// A stored preview row is taken only whole: every cell empty or a block of width 1..4 and
// colour 1..5, the widths forming whole blocks, and at least one block.
bool isStorablePreviewRow(const RowPattern& preview);

}  // namespace rules
