// A label that shows its text in a TrueType font, one quad per glyph from a glyph atlas.
#pragma once

#include <string>
#include <vector>

#include "engine/content/text_alignment.h"
#include "engine/content/truetype_font.h"
#include "engine/draw_list.h"
#include "engine/label.h"

namespace engine {

// The text is drawn in the node's displayed colour. Its content size is the text's box
// (widest line by the lines' height) unless dimensions are set.
class TextLabel : public Label {
public:
    TextLabel();
    static Ref<TextLabel> create(const std::string& text = {}, const std::string& fontFile = {}, float fontSize = 24);

    // The font used when a label names none or names one that cannot be found.
    static void setDefaultFontFile(const std::string& path);
    static const std::string& getDefaultFontFile();

    void setString(const std::string& text) override;
    // A TrueType file found through FileUtils; a name that is not a file (a system font
    // name from a layout) falls back to the default font.
    void setFontFile(const std::string& path);
    const std::string& getFontFile() const { return fontFile_; }
    void setFontSize(float size);
    float getFontSize() const { return fontSize_; }
    void setAlignment(TextAlignment a);
    TextAlignment getAlignment() const { return alignment_; }
    // A fixed box for the text (0 = follow the text on that axis); lines align inside it.
    void setDimensions(Size box);
    Size getDimensions() const { return dimensions_; }

    void draw(DrawList& out, const DrawContext& context) const override;

private:
    struct PlacedGlyph {
        Texture* page;
        Rect rect;    // node space
        Rect region;  // page pixels
    };
    void relayout();

    std::string fontFile_;
    float fontSize_ = 24;
    TextAlignment alignment_ = TextAlignment::Left;
    Size dimensions_;
    Ref<GlyphAtlas> atlas_;
    bool fontMissing_ = false;
    std::vector<PlacedGlyph> placed_;
};

}  // namespace engine
