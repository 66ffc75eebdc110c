// An offscreen GL ES context on SDL's offscreen video driver (EGL on Mesa, no display
// server needed), with a framebuffer of fixed size to draw frames into and read them back.
#pragma once

#include <memory>
#include <string>

#include "engine/render/image.h"

namespace engine {

// How the failure to get a context begins, so scripts can tell it from other failures.
inline constexpr const char* kNoGlContext = "no GL context";

class OffscreenGl {
public:
    // Null with `error` (starting with kNoGlContext when GL itself is missing) on failure.
    // The context lives in a hidden window of that title.
    static std::unique_ptr<OffscreenGl> create(int width, int height, const std::string& windowTitle, std::string& error);
    ~OffscreenGl();
    OffscreenGl(const OffscreenGl&) = delete;
    OffscreenGl& operator=(const OffscreenGl&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    // Makes the context current and its framebuffer the target of drawing.
    void bind();
    // What the framebuffer holds, rows from the top.
    Image readPixels();
    // The GL_RENDERER string, for messages.
    std::string rendererName() const;

private:
    OffscreenGl() = default;
    void* window_ = nullptr;
    void* context_ = nullptr;
    unsigned framebuffer_ = 0, colour_ = 0;
    int width_ = 0, height_ = 0;
    bool videoStarted_ = false;
};

}  // namespace engine
