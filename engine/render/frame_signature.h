// What a frame would put on screen, kept so that a frame equal to the last one presented is
// neither drawn nor presented: an unchanged board costs no fill at rest.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/draw_list.h"
#include "engine/render/renderer.h"

namespace engine {

// Everything that decides a presented frame's pixels: the target's size and, per pass, the
// viewport and the quads in order, each with its texture's identity and content version (a
// glyph page drawn again or a picture uploaded anew changes the frame with the same quads).
// Compared exactly, float for float.
class FrameSignature {
public:
    void clear();
    void setTarget(int width, int height);
    // One list drawn into one viewport, after the passes added before it.
    void addPass(const DrawList& list, const Viewport& viewport);
    bool operator==(const FrameSignature& other) const;

private:
    struct QuadKey {
        uint64_t textureSerial = 0;  // 0: no texture
        uint64_t textureVersion = 0;
        BlendFunc blend;
        std::array<Vertex, 4> corners;
        bool clipped = false;
        Rect clip;
        bool operator==(const QuadKey&) const = default;
    };
    struct PassKey {
        int x = 0, y = 0, width = 0, height = 0;
        Rect area;
        size_t quads = 0;  // how many of quads_ belong to this pass
        bool operator==(const PassKey&) const = default;
    };
    int width_ = 0, height_ = 0;
    std::vector<PassKey> passes_;
    std::vector<QuadKey> quads_;
};

// Holds the last presented frame's signature and says whether the next one must be drawn.
class PresentGate {
public:
    // True when `next` differs from what was last presented (or nothing is known to be on
    // screen); it is then taken as presented. `next` gets the old signature back, to reuse
    // its memory.
    bool mustDraw(FrameSignature& next);
    // What is on screen is no longer known (the window was exposed or resized, the context
    // was lost, a picture of the frame is wanted): the next frame is drawn whatever it is.
    void forget() { known_ = false; }

private:
    FrameSignature presented_;
    bool known_ = false;
};

}  // namespace engine
