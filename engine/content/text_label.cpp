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
    static auto* path = new std::string();  // the app names its font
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
    // The same text again lays out as it did (a glyph's page and place never change once
    // made), unless the content size was changed since: the layout sets that too.
    if (laidOut_ && text == getString() && getContentSize() == laidOutSize_) return;
    Label::setString(text);
    relayout();
}

void TextLabel::setFontFile(const std::string& path) {
    fontFile_ = path;
    atlas_.reset();
    outlineAtlas_.reset();
    fontMissing_ = false;
    relayout();
}

void TextLabel::setFontSize(float size) {
    fontSize_ = size;
    atlas_.reset();
    outlineAtlas_.reset();
    fontMissing_ = false;
    relayout();
}

void TextLabel::setOutline(Color3B color, float width) {
    outlineColor_ = color;
    if (!(width > 0)) width = 0;
    width = std::min(width, GlyphAtlas::kMaxOutline);
    if (width != outlineWidth_) outlineAtlas_.reset();
    outlineWidth_ = width;
    relayout();
}

void TextLabel::setFitWidth(float width) {
    fitWidth_ = width > 0 ? width : 0;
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
    relayoutLines();
    laidOut_ = true;
    laidOutSize_ = getContentSize();
}

void TextLabel::relayoutLines() {
    placed_.clear();
    outlines_.clear();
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
    if (outlineWidth_ > 0 && !outlineAtlas_) outlineAtlas_ = GlyphAtlas::get(atlas_->getFontPath(), fontSize_, outlineWidth_);
    if (outlineAtlas_) outlineAtlas_->prepare(text);

    auto advance = [&](char32_t c) { return atlas_->glyph(c).advance; };
    auto kerning = [&](char32_t a, char32_t b) { return atlas_->kerning(a, b); };
    // A fixed box width wraps the text at spaces to fit it.
    const std::vector<std::u32string> lines = wrapLines(splitLines(text), dimensions_.width, [&](const std::u32string& line) {
        return lineWidths(std::vector<std::u32string>{line}, advance, kerning).front();
    });
    const std::vector<float> widths = lineWidths(lines, advance, kerning);
    const float widest = widestOf(widths);
    const float lineHeight = atlas_->getLineHeight();
    // Lines are laid out at the font's size in a block `boxW` wide and as high as they are;
    // that block is scaled to the fit width and hangs from the top of the content, aligned
    // across it.
    const float boxW = dimensions_.width > 0 ? dimensions_.width : widest;
    const float linesH = lineHeight * static_cast<float>(lines.size());
    const float k = fitScale(widest, fitWidth_);
    const Size content(dimensions_.width > 0 ? dimensions_.width : boxW * k, dimensions_.height > 0 ? dimensions_.height : linesH * k);
    setContentSize(content);
    const Vec2 corner(alignedStart(alignment_, content.width, boxW * k), content.height - linesH * k);
    auto fitted = [&](Rect r) { return Rect(corner.x + r.minX() * k, corner.y + r.minY() * k, r.size.width * k, r.size.height * k); };

    auto place = [&](GlyphAtlas& atlas, std::vector<PlacedGlyph>& into) {
        const auto& pages = atlas.getPages();
        for (size_t li = 0; li < lines.size(); ++li) {
            const std::u32string& line = lines[li];
            float pen = alignedStart(alignment_, boxW, widths[li]);
            const float baseline = linesH - atlas_->getAscent() - lineHeight * static_cast<float>(li);
            for (size_t i = 0; i < line.size(); ++i) {
                const Glyph& g = atlas.glyph(line[i]);
                if (g.page >= 0 && static_cast<size_t>(g.page) < pages.size())
                    into.push_back({pages[static_cast<size_t>(g.page)].get(), fitted(Rect(pen + g.left, baseline + g.bottom, g.width, g.height)), g.region});
                pen += advance(line[i]);
                if (i + 1 < line.size()) pen += kerning(line[i], line[i + 1]);
            }
        }
    };
    place(*atlas_, placed_);
    if (outlineAtlas_) place(*outlineAtlas_, outlines_);
}

void TextLabel::draw(DrawList& out, const DrawContext& ctx) const {
    // Every ring first, so that no glyph's outline covers its neighbour.
    if (!outlines_.empty()) {
        DrawContext ring = ctx;
        ring.color = outlineColor_;
        for (auto& p : outlines_) out.add(makeQuad(ring, p.rect, p.page, p.region, false, kBlendAlpha, false));
    }
    for (auto& p : placed_) out.add(makeQuad(ctx, p.rect, p.page, p.region, false, kBlendAlpha, false));
}

}  // namespace engine
