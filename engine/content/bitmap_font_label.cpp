// Bitmap-font label layout: lines from the top, glyph offsets, kerning and alignment.
#include "engine/content/bitmap_font_label.h"

#include <algorithm>

#include "engine/content/utf8.h"

namespace engine {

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
    font_ = path.empty() ? nullptr : BitmapFont::load(path);
    relayout();
}

void BitmapFontLabel::setAlignment(TextAlignment a) {
    alignment_ = a;
    relayout();
}

void BitmapFontLabel::relayout() {
    placed_.clear();
    if (!font_) {
        setContentSize(Size());
        return;
    }
    const std::u32string text = decodeUtf8(getString());
    std::vector<std::u32string> lines(1);
    for (char32_t c : text) {
        if (c == U'\n') lines.emplace_back();
        else lines.back() += c;
    }
    std::vector<float> widths;
    float widest = 0;
    for (auto& line : lines) {
        float w = 0;
        for (size_t i = 0; i < line.size(); ++i) {
            if (const BitmapGlyph* g = font_->glyph(line[i])) w += g->advance;
            if (i + 1 < line.size()) w += font_->kerning(line[i], line[i + 1]);
        }
        widths.push_back(w);
        widest = std::max(widest, w);
    }
    const float lineHeight = font_->getLineHeight();
    const float boxH = text.empty() ? 0 : lineHeight * static_cast<float>(lines.size());
    setContentSize(Size(widest, boxH));
    const auto& pages = font_->getPages();
    for (size_t li = 0; li < lines.size(); ++li) {
        const std::u32string& line = lines[li];
        float pen = 0;
        if (alignment_ == TextAlignment::Center) pen = (widest - widths[li]) / 2;
        else if (alignment_ == TextAlignment::Right) pen = widest - widths[li];
        const float top = boxH - lineHeight * static_cast<float>(li);
        for (size_t i = 0; i < line.size(); ++i) {
            const BitmapGlyph* g = font_->glyph(line[i]);
            if (!g) continue;
            if (g->region.size.width > 0 && g->region.size.height > 0 && static_cast<size_t>(g->page) < pages.size()) {
                const Rect rect(pen + g->xOffset, top - g->yOffset - g->region.size.height, g->region.size.width, g->region.size.height);
                placed_.push_back({pages[static_cast<size_t>(g->page)].get(), rect, g->region});
            }
            pen += g->advance;
            if (i + 1 < line.size()) pen += font_->kerning(line[i], line[i + 1]);
        }
    }
}

void BitmapFontLabel::draw(DrawList& out, const DrawContext& ctx) const {
    for (auto& p : placed_) out.add(makeQuad(ctx, p.rect, p.page, p.region, false, kBlendAlpha, false));
}

}  // namespace engine
