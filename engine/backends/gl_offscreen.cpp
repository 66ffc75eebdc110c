// The offscreen GL target: SDL offscreen driver, a GLES2 context and a texture framebuffer.
#include "engine/backends/gl_offscreen.h"

#include <GLES2/gl2.h>
#include <SDL.h>

#include <algorithm>

#include "engine/backends/keep_drivers_loaded.h"

namespace engine {

// Builds a drawing target in stages: video driver, hidden window, context, then a texture attached
// to a framebuffer. Each handle is stored in the object as soon as it exists, so when a later
// stage fails, dropping the half-built object lets the destructor undo just the stages that took.
// A finished target comes back with its context current and its framebuffer bound. bind() restores
// both after other GL code has changed them, and readPixels() goes through bind() so that it reads
// this target whatever was current before.
std::unique_ptr<OffscreenGl> OffscreenGl::create(int width, int height, const std::string& windowTitle, std::string& error) {
    std::unique_ptr<OffscreenGl> gl(new OffscreenGl());
    gl->width_ = width;
    gl->height_ = height;
    if (width <= 0 || height <= 0) {
        error = "offscreen target needs a positive size";
        return nullptr;
    }
    // Forced over SDL_VIDEODRIVER: a screenshot never wants a window, even with a display.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (!started) {
        error = std::string(kNoGlContext) + ": SDL's offscreen video driver does not start (" + SDL_GetError() + ")";
        return nullptr;
    }
    // From here on each early return must give the subsystem back; the destructor does so only
    // when this flag is set.
    gl->videoStarted_ = true;
    // GL attributes are global to SDL and outlast a window, so settings left by an earlier one are
    // dropped before the context is described.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    // The picture lives in our own framebuffer; the window's surface only carries the context.
    SDL_Window* window = SDL_CreateWindow(windowTitle.c_str(), 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
        error = std::string(kNoGlContext) + ": " + SDL_GetError() + " (is Mesa's EGL installed? libegl-mesa0)";
        return nullptr;
    }
    gl->window_ = window;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        error = std::string(kNoGlContext) + ": " + SDL_GetError();
        return nullptr;
    }
    gl->context_ = context;
    // Comes after the context, because only drivers that are already mapped can be marked.
    keepGlDriversLoaded();

    glGenTextures(1, &gl->colour_);
    glBindTexture(GL_TEXTURE_2D, gl->colour_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The null pointer reserves storage without filling it, so the contents are undefined until
    // something clears or draws.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &gl->framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, gl->framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gl->colour_, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error = "the offscreen framebuffer of " + std::to_string(width) + " x " + std::to_string(height) + " is not usable";
        return nullptr;
    }
    return gl;
}

OffscreenGl::~OffscreenGl() {
    if (context_) {
        // GL deletes names in whichever context is current, so this one is made current before its
        // objects go.
        SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), static_cast<SDL_GLContext>(context_));
        if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
        if (colour_) glDeleteTextures(1, &colour_);
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    }
    if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void OffscreenGl::bind() {
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), static_cast<SDL_GLContext>(context_));
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
}

Image OffscreenGl::readPixels() {
    bind();
    Image image;
    image.width = width_;
    image.height = height_;
    const size_t row = static_cast<size_t>(width_) * 4;
    std::vector<uint8_t> bottomUp(row * static_cast<size_t>(height_));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    // GL's first row is the bottom one; pictures count rows from the top.
    image.rgba.resize(bottomUp.size());
    // With a height of 3, output row 0 comes from GL row 2, row 1 from row 1 and row 2 from row 0.
    for (int y = 0; y < height_; ++y)
        std::copy_n(&bottomUp[static_cast<size_t>(height_ - 1 - y) * row], row, &image.rgba[static_cast<size_t>(y) * row]);
    return image;
}

std::string OffscreenGl::rendererName() const {
    // Asks the current context, without bind(); glGetString gives null when there is none.
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return name ? name : "unknown";
}

}  // namespace engine
