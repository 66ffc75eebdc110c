// TrueType label layout: lines, kerning, alignment, and the glyph quads.
#include "engine/content/text_label.h"

#include "engine/content/text_layout.h"

#include <algorithm>
#include <set>

#include "engine/content/file_utils.h"
#include "engine/content/utf8.h"
#include "engine/log.h"

namespace engine {
namespace {
std::string& defaultFont() {
    static auto* path = new std::string("res/fonts/DejaVuSans.ttf");
    return *path;
}
}  // namespace

TextLabel::TextLabel() = default;

Ref<TextLabel> TextLabel::create(const std::string& text, const std::string& fontFile, float fontSize) {
    auto l = make<TextLabel>();
    l->fontFile_ = fontFile;
    l->fontSize_ = fontSize;
    l->setString(text);  // lays out once with everything in place
    return l;
}

void TextLabel::setDefaultFontFile(const std::string& path) { defaultFont() = path; }
const std::string& TextLabel::getDefaultFontFile() { return defaultFont(); }

void TextLabel::setString(const std::string& text) {
    Label::setString(text);
    relayout();
}

void TextLabel::setFontFile(const std::string& path) {
    fontFile_ = path;
    atlas_.reset();
    fontMissing_ = false;
    relayout();
}

void TextLabel::setFontSize(float size) {
    fontSize_ = size;
    atlas_.reset();
    fontMissing_ = false;
    relayout();
}

void TextLabel::setAlignment(TextAlignment a) {
    alignment_ = a;
    relayout();
}

void TextLabel::setDimensions(Size box) {
    dimensions_ = box;
    relayout();
}

void TextLabel::relayout() {
    placed_.clear();
    if (getString().empty()) {
        // Nothing to show needs no font yet: a title made empty and filled later loads once.
        setContentSize(dimensions_);
        return;
    }
    if (!atlas_ && !fontMissing_) {
        std::string file = fontFile_.empty() ? defaultFont() : fontFile_;
        if (!FileUtils::instance().exists(file) && file != defaultFont()) {
            // Layouts often name system fonts ("Arial"); say so once per name.
            static auto* reported = new std::set<std::string>();
            if (reported->insert(file).second) log("text label: font '%s' not found; using '%s'", file.c_str(), defaultFont().c_str());
            file = defaultFont();
        }
        atlas_ = GlyphAtlas::get(file, fontSize_);
        fontMissing_ = !atlas_;  // logged once; not again on every new string
    }
    const std::u32string text = decodeUtf8(getString());
    if (!atlas_) {
        setContentSize(dimensions_);
        return;
    }
    atlas_->prepare(text);

    auto advance = [&](char32_t c) { return atlas_->glyph(c).advance; };
    auto kerning = [&](char32_t a, char32_t b) { return atlas_->kerning(a, b); };
    // A fixed box width wraps the text at spaces to fit it.
    const std::vector<std::u32string> lines = wrapLines(splitLines(text), dimensions_.width, [&](const std::u32string& line) {
        return lineWidths(std::vector<std::u32string>{line}, advance, kerning).front();
    });
    const std::vector<float> widths = lineWidths(lines, advance, kerning);
    const float widest = widestOf(widths);
    const float lineHeight = atlas_->getLineHeight();
    const float boxW = dimensions_.width > 0 ? dimensions_.width : widest;
    const float boxH = dimensions_.height > 0 ? dimensions_.height : lineHeight * static_cast<float>(text.empty() ? 0 : lines.size());
    setContentSize(Size(boxW, boxH));

    const auto& pages = atlas_->getPages();
    for (size_t li = 0; li < lines.size(); ++li) {
        const std::u32string& line = lines[li];
        float pen = alignedStart(alignment_, boxW, widths[li]);
        const float baseline = boxH - atlas_->getAscent() - lineHeight * static_cast<float>(li);
        for (size_t i = 0; i < line.size(); ++i) {
            const Glyph& g = atlas_->glyph(line[i]);
            if (g.page >= 0 && static_cast<size_t>(g.page) < pages.size())
                placed_.push_back({pages[static_cast<size_t>(g.page)].get(), Rect(pen + g.left, baseline + g.bottom, g.width, g.height), g.region});
            pen += g.advance;
            if (i + 1 < line.size()) pen += atlas_->kerning(line[i], line[i + 1]);
        }
    }
}

void TextLabel::draw(DrawList& out, const DrawContext& ctx) const {
    for (auto& p : placed_) out.add(makeQuad(ctx, p.rect, p.page, p.region, false, kBlendAlpha, false));
}

}  // namespace engine
