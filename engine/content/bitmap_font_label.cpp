// Bitmap-font label layout: lines from the top, glyph offsets, kerning and alignment.
#include "engine/content/bitmap_font_label.h"

#include "engine/content/text_layout.h"

#include <algorithm>

#include "engine/content/utf8.h"

namespace engine {

// Lays out text as positioned glyph rectangles and draws one quad for each. Every setter that
// affects the layout stores its value and rebuilds the whole placed list at once, so drawing only
// walks that list. Creation loads the font before setting the text, which makes a single layout
// pass enough. Without a font the label is empty and has zero size.
Ref<BitmapFontLabel> BitmapFontLabel::create(const std::string& text, const std::string& fntFile) {
    auto l = make<BitmapFontLabel>();
    if (!fntFile.empty()) {
        l->fntFile_ = fntFile;
        l->font_ = BitmapFont::load(fntFile);
    }
    l->setString(text);
    return l;
}

void BitmapFontLabel::setString(const std::string& text) {
    Label::setString(text);
    relayout();
}

void BitmapFontLabel::setFntFile(const std::string& path) {
    fntFile_ = path;
    // The path is kept even when loading fails; the font is then null and relayout() empties the
    // label.
    font_ = path.empty() ? nullptr : BitmapFont::load(path);
    relayout();
}

void BitmapFontLabel::setAlignment(TextAlignment a) {
    alignment_ = a;
    relayout();
}

void BitmapFontLabel::setFitWidth(float width) {
    // Zero and negative widths both mean no limit.
    fitWidth_ = width > 0 ? width : 0;
    relayout();
}

void BitmapFontLabel::relayout() {
    // Entries hold plain texture pointers that font_ keeps alive, so the old ones must go whenever
    // the font changes, even to none.
    placed_.clear();
    if (!font_) {
        setContentSize(Size());
        return;
    }
    const std::u32string text = decodeUtf8(getString());
    const std::vector<std::u32string> lines = splitLines(text);
    const std::vector<float> widths = lineWidths(
        lines, [&](char32_t c) { const BitmapGlyph* g = font_->glyph(c); return g ? g->advance : 0.0f; },
        [&](char32_t a, char32_t b) { return font_->kerning(a, b); });
    const float widest = widestOf(widths);
    const float lineHeight = font_->getLineHeight();
    const float boxH = text.empty() ? 0 : lineHeight * static_cast<float>(lines.size());
    // Laid out at the font's size, then scaled as a whole to the fit width.
    const float k = fitScale(widest, fitWidth_);
    setContentSize(Size(widest * k, boxH * k));
    const auto& pages = font_->getPages();
    for (size_t li = 0; li < lines.size(); ++li) {
        const std::u32string& line = lines[li];
        float pen = alignedStart(alignment_, widest, widths[li]);
        // Node y runs upward, so lines step down from the box's top: with two lines of height 20,
        // the tops are 40 and 20.
        const float top = boxH - lineHeight * static_cast<float>(li);
        for (size_t i = 0; i < line.size(); ++i) {
            const BitmapGlyph* g = font_->glyph(line[i]);
            if (!g) continue;
            // Glyphs with an empty region, as a space may have, add no quad but still move the pen
            // below.
            if (g->region.size.width > 0 && g->region.size.height > 0 && static_cast<size_t>(g->page) < pages.size()) {
                // yOffset is measured down from the line's top, while a rect starts at its bottom
                // edge: top 40, offset 3 and height 10 put that edge at 27 before scaling.
                const Rect rect((pen + g->xOffset) * k, (top - g->yOffset - g->region.size.height) * k, g->region.size.width * k,
                                g->region.size.height * k);
                placed_.push_back({pages[static_cast<size_t>(g->page)].get(), rect, g->region});
            }
            pen += g->advance;
            // Kerning applies between neighbours only, never after the line's last character.
            if (i + 1 < line.size()) pen += font_->kerning(line[i], line[i + 1]);
        }
    }
}

void BitmapFontLabel::draw(DrawList& out, const DrawContext& ctx) const {
    for (auto& p : placed_) out.add(makeQuad(ctx, p.rect, p.page, p.region, false, kBlendAlpha, false));
}

}  // namespace engine
