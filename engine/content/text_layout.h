// Line layout shared by the TrueType and bitmap-font labels: lines split at '\n' (and
// wrapped at spaces to a box's width), each line's width from its glyph advances and
// kerning, and where an aligned line starts.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/content/text_alignment.h"

namespace engine {

inline std::vector<std::u32string> splitLines(const std::u32string& text) {
    std::vector<std::u32string> lines(1);
    for (char32_t c : text) {
        if (c == U'\n') lines.emplace_back();
        else lines.back() += c;
    }
    return lines;
}

// Breaks lines longer than `maxWidth` at spaces (the space at a break is dropped); a word
// wider than `maxWidth` keeps a line of its own. `width(text)` measures one line.
template <class Width>
std::vector<std::u32string> wrapLines(const std::vector<std::u32string>& lines, float maxWidth, Width width) {
    std::vector<std::u32string> out;
    for (const auto& line : lines) {
        if (maxWidth <= 0 || width(line) <= maxWidth) {
            out.push_back(line);
            continue;
        }
        std::u32string current;
        size_t start = 0;
        while (start <= line.size()) {
            size_t end = line.find(U' ', start);
            if (end == std::u32string::npos) end = line.size();
            const std::u32string word = line.substr(start, end - start);
            std::u32string tried = current.empty() ? word : current + U' ' + word;
            if (!current.empty() && width(tried) > maxWidth) {
                out.push_back(current);
                current = word;
            } else {
                current = std::move(tried);
            }
            start = end + 1;
        }
        out.push_back(current);
    }
    return out;
}

// Width of each line: advance(c) for every character plus kerning(a, b) between neighbours.
template <class Advance, class Kerning>
std::vector<float> lineWidths(const std::vector<std::u32string>& lines, Advance advance, Kerning kerning) {
    std::vector<float> widths;
    widths.reserve(lines.size());
    for (const auto& line : lines) {
        float w = 0;
        for (size_t i = 0; i < line.size(); ++i) {
            w += advance(line[i]);
            if (i + 1 < line.size()) w += kerning(line[i], line[i + 1]);
        }
        widths.push_back(w);
    }
    return widths;
}

inline float widestOf(const std::vector<float>& widths) {
    return widths.empty() ? 0 : *std::max_element(widths.begin(), widths.end());
}

// The scale that brings text `width` wide within `fitWidth` (0 = no limit): below 1 only
// when the text is wider, never above.
inline float fitScale(float width, float fitWidth) {
    return fitWidth > 0 && width > fitWidth ? fitWidth / width : 1.0f;
}

// Where a line of `width` starts inside a box of `boxWidth`.
inline float alignedStart(TextAlignment alignment, float boxWidth, float width) {
    if (alignment == TextAlignment::Center) return (boxWidth - width) / 2;
    if (alignment == TextAlignment::Right) return boxWidth - width;
    return 0;
}

}  // namespace engine
