// BMFont descriptions in the text form (.fnt) with their page images.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/sprite.h"

namespace engine {

struct BitmapGlyph {
    int page = 0;
    Rect region;  // page pixels, rows from the top
    float xOffset = 0, yOffset = 0;  // from the pen and the line's top, y down
    float advance = 0;
};

class BitmapFont : public RefCounted {
public:
    // Shared by full path; the pages are found beside the .fnt file. A missing or bad file
    // logs one line naming it and gives null.
    static Ref<BitmapFont> load(const std::string& fntPath);
    // The description alone (no pages loaded); null with `error` ("line N: what").
    static Ref<BitmapFont> parse(const std::string& text, std::string& error);

    float getLineHeight() const { return lineHeight_; }
    float getBase() const { return base_; }
    const std::vector<std::string>& getPageFiles() const { return pageFiles_; }
    const std::vector<Ref<Texture>>& getPages() const { return pages_; }
    const BitmapGlyph* glyph(char32_t codepoint) const;
    float kerning(char32_t left, char32_t right) const;
    size_t glyphCount() const { return glyphs_.size(); }

private:
    float lineHeight_ = 0, base_ = 0;
    std::vector<std::string> pageFiles_;
    std::vector<Ref<Texture>> pages_;
    std::map<char32_t, BitmapGlyph> glyphs_;
    std::map<std::pair<char32_t, char32_t>, float> kernings_;
};

void clearBitmapFontCache();

}  // namespace engine
