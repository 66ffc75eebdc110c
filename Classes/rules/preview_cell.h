// Encoding of one preview-row cell: width, colour and break mark packed in one int.
#pragma once

#include <array>
#include <cstddef>

#include "Classes/rules/grid.h"

namespace rules {

// 0 is an empty cell; otherwise width * 10 + colour (1..5), plus 100 when marked as a break block.
// A cell's width is its tens digit: (v / 10) % 10 for any int, looked up for 0..199 (every
// cell a preview row holds), as a re-play reads every dealt row's widths several times.
constexpr int previewWidthByDivision(int v) { return (v / 10) % 10; }
inline constexpr std::array<signed char, 200> kPreviewWidths = [] {
    std::array<signed char, 200> widths{};
    for (int v = 0; v < 200; ++v) widths[static_cast<std::size_t>(v)] = static_cast<signed char>(previewWidthByDivision(v));
    return widths;
}();
constexpr int previewWidth(int v) {
    return static_cast<unsigned>(v) < kPreviewWidths.size() ? kPreviewWidths[static_cast<std::size_t>(v)] : previewWidthByDivision(v);
}
constexpr int previewColor(int v) { return v % 10; }
constexpr bool previewIsBreak(int v) { return v >= 100; }

// Width 0 is an empty cell and encodes as 0 whatever the colour and mark.
constexpr int encodePreviewCell(int width, int colour, bool breakMark) {
    if (width == 0) return 0;
    return width * 10 + colour + (breakMark ? 100 : 0);
}

// The width digits of a preview row: the row pattern it will put on the board.
constexpr RowPattern previewWidthRow(const RowPattern& preview) {
    RowPattern widths{};
    for (int c = 0; c < kCols; ++c) widths[c] = previewWidth(preview[c]);
    return widths;
}

}  // namespace rules
