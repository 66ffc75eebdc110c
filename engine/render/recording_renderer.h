// A renderer for tests: keeps what it was asked to draw instead of drawing it.
#pragma once

#include <vector>

#include "engine/render/renderer.h"

namespace engine {

class RecordingRenderer : public Renderer {
public:
    void render(const DrawList& list, const Viewport& viewport) override;
    size_t drawCallsLastFrame() const override { return drawCalls_; }

    // The last frame's quads and viewport, and how many frames were rendered.
    const std::vector<Quad>& quads() const { return quads_; }
    const Viewport& viewport() const { return viewport_; }
    int frames() const { return frames_; }

private:
    std::vector<Quad> quads_;
    Viewport viewport_;
    size_t drawCalls_ = 0;
    int frames_ = 0;
};

}  // namespace engine
