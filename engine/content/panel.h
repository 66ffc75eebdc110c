// A panel: a container with an optional flat background colour and a clipping flag.
#pragma once

#include "engine/draw_list.h"
#include "engine/node.h"

namespace engine {

class Panel : public Node {
public:
    static Ref<Panel> create() { return make<Panel>(); }

    // Whether children should be cut to the panel's rectangle. The draw list has no clip
    // rectangles yet, so this is recorded for renderers and layouts, not applied.
    bool isClippingEnabled() const { return clipping_; }
    void setClippingEnabled(bool on) { clipping_ = on; }
    bool clipsChildren() const override { return clipping_; }

    // A flat rectangle over the content size, under the children.
    void setBackgroundColor(Color3B c) {
        background_ = c;
        hasBackground_ = true;
    }
    void setBackgroundColorEnabled(bool on) { hasBackground_ = on; }
    bool hasBackgroundColor() const { return hasBackground_; }
    Color3B getBackgroundColor() const { return background_; }
    void setBackgroundOpacity(uint8_t o) { backgroundOpacity_ = o; }
    uint8_t getBackgroundOpacity() const { return backgroundOpacity_; }

    void draw(DrawList& out, const DrawContext& context) const override;

private:
    bool clipping_ = false;
    bool hasBackground_ = false;
    Color3B background_ = kWhite;
    uint8_t backgroundOpacity_ = 255;
};

}  // namespace engine
