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
//
// Two aids for text over busy or narrow places: an outline in a colour of its own, drawn
// under the glyphs so that the text reads over any background, and a fit width that
// shrinks text which would be wider than its place instead of letting it spill over.
class TextLabel : public Label {
public:
    TextLabel();
    static Ref<TextLabel> create(const std::string& text = {}, const std::string& fontFile = {}, float fontSize = 24);

    // The font used when a label names none or names one that cannot be found. None until
    // the app names one: such labels then draw no text.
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

    // A ring of `width` pixels of the font size (0 = none, at most GlyphAtlas::kMaxOutline)
    // round every glyph, rasterised with the glyphs and drawn under all of them in `color`
    // (the node's colour does not tint it; its opacity does). It leaves the layout and the
    // content size alone: it reaches `width` past the glyphs.
    void setOutline(Color3B color, float width);
    Color3B getOutlineColor() const { return outlineColor_; }
    float getOutlineWidth() const { return outlineWidth_; }

    // 0 = no limit. Text whose widest line would be wider than `width` is scaled down, both
    // ways alike, until it fits; narrower text keeps its size (never scaled up). The content
    // size follows the scaled text, except on the axes that have a fixed box, where the
    // scaled text sits as lines do: aligned across, from the top down.
    void setFitWidth(float width);
    float getFitWidth() const { return fitWidth_; }

    void draw(DrawList& out, const DrawContext& context) const override;

private:
    struct PlacedGlyph {
        Texture* page;
        Rect rect;    // node space
        Rect region;  // page pixels
    };
    void relayout();
    void relayoutLines();

    std::string fontFile_;
    float fontSize_ = 24;
    TextAlignment alignment_ = TextAlignment::Left;
    Size dimensions_;
    Ref<GlyphAtlas> atlas_;
    Ref<GlyphAtlas> outlineAtlas_;  // the same glyphs grown by the outline; null without one
    bool fontMissing_ = false;
    Color3B outlineColor_{0, 0, 0};
    float outlineWidth_ = 0;
    float fitWidth_ = 0;
    std::vector<PlacedGlyph> placed_;
    std::vector<PlacedGlyph> outlines_;  // drawn before placed_
    bool laidOut_ = false;
    Size laidOutSize_;  // the content size the last layout set
};

}  // namespace engine
