// A label drawn from a bitmap font (BMFont .fnt and its page images), a quad per glyph.
#pragma once

#include <string>
#include <vector>

#include "engine/content/bitmap_font.h"
#include "engine/content/text_alignment.h"
#include "engine/draw_list.h"
#include "engine/label.h"

namespace engine {

// Drawn in the node's displayed colour; content size is the text's box (widest line by
// the lines' height). Characters the font lacks are skipped.
class BitmapFontLabel : public Label {
public:
    static Ref<BitmapFontLabel> create(const std::string& text = {}, const std::string& fntFile = {});

    void setString(const std::string& text) override;
    // A missing or bad file is logged once (by the loader) and leaves the label empty.
    void setFntFile(const std::string& path);
    const std::string& getFntFile() const { return fntFile_; }
    BitmapFont* getFont() const { return font_.get(); }
    void setAlignment(TextAlignment a);
    TextAlignment getAlignment() const { return alignment_; }
    // 0 = no limit. Text whose widest line would be wider than `width` is scaled down, both
    // ways alike, until it fits, and the content size with it; narrower text keeps its size.
    void setFitWidth(float width);
    float getFitWidth() const { return fitWidth_; }

    void draw(DrawList& out, const DrawContext& context) const override;

private:
    struct PlacedGlyph {
        Texture* page;
        Rect rect;
        Rect region;
    };
    void relayout();

    std::string fntFile_;
    Ref<BitmapFont> font_;
    TextAlignment alignment_ = TextAlignment::Left;
    float fitWidth_ = 0;
    std::vector<PlacedGlyph> placed_;
};

}  // namespace engine
