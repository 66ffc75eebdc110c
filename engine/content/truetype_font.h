// TrueType fonts rasterised with stb_truetype into glyph atlas textures, one atlas a size.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/sprite.h"

namespace engine {

// Where one glyph's picture lies and how it sits on the baseline.
struct Glyph {
    int page = -1;  // index into the atlas's pages; -1 for glyphs with no pixels (space)
    Rect region;    // pixels of the page, rows from the top
    float left = 0, bottom = 0;  // bitmap's lower-left from the pen on the baseline, y up
    float width = 0, height = 0;
    float advance = 0;
};

class TrueTypeFont;

// Fonts are trusted content shipped with the game: the table directory is checked so a
// truncated or garbage file is refused, but stb_truetype is not hardened against a font
// crafted to attack it.
//
// The glyphs of one font at one pixel size. The pixels of a page never change once the
// page exists, so a renderer may upload each page once; glyphs that are new to the atlas
// go into a new page (printable ASCII is all in the first). A page's pixels are drawn when
// first needed, and again after a renderer let them go (Texture::ensurePixels).
class GlyphAtlas : public RefCounted {
public:
    // The shared atlas for a font file found through FileUtils at `pixelSize` (1..512);
    // null (and one log line naming the file) when the font cannot be read.
    //
    // With an `outline` above 0 (pixels, at most kMaxOutline) every glyph is the glyph
    // grown by that much on all sides, with a soft rim: drawn under the plain glyph in
    // another colour it rings the text. Such glyphs are the plain ones' boxes widened by
    // the outline (left and bottom lower, width and height larger); advances and kerning
    // are the plain ones'.
    static Ref<GlyphAtlas> get(const std::string& fontPath, float pixelSize, float outline = 0);
    static constexpr float kMaxOutline = 16;

    // Makes sure every code point of `text` has a glyph, rasterising the missing ones.
    void prepare(const std::u32string& text);
    // The glyph of a code point already prepared; the font's missing-glyph shape otherwise.
    const Glyph& glyph(char32_t codepoint);
    float kerning(char32_t left, char32_t right) const;

    float getPixelSize() const { return pixelSize_; }
    float getOutline() const { return outline_; }
    float getAscent() const { return ascent_; }
    float getLineHeight() const { return lineHeight_; }
    const std::vector<Ref<Texture>>& getPages() const { return pages_; }
    const std::string& getFontPath() const;

    ~GlyphAtlas() override;

private:
    GlyphAtlas(Ref<TrueTypeFont> font, float pixelSize, float outline);
    void rasterise(const std::vector<char32_t>& codepoints);

    Ref<TrueTypeFont> font_;
    float pixelSize_;
    float outline_;
    int margin_ = 0;  // pixels added on each side of a glyph's box for the outline
    float scale_ = 1;
    float ascent_ = 0, lineHeight_ = 0;
    std::map<char32_t, Glyph> glyphs_;
    std::vector<Ref<Texture>> pages_;
    // Kerning of pairs asked before (left << 32 | right): the font's table lookup costs far
    // more than the layout around it, and a label's text (a score) is laid out again and again.
    static constexpr size_t kMaxKeptKernings = 4096;
    mutable std::unordered_map<uint64_t, float> kernings_;
};

// Drops every cached font and atlas (tests and tools that start over).
void clearFontCache();

}  // namespace engine
