// Offscreen screenshots for the runner: one GL context and renderer for the whole run.
#include "shot.h"

#include <memory>

#include "Classes/GameApp.h"
#include "Classes/GameIdentity.h"
#include "engine/backends/gl_offscreen.h"
#include "engine/backends/gles2_renderer.h"
#include "engine/director.h"
#include "engine/render/stand_in_look.h"
#include "engine/render/viewport_fit.h"

using namespace engine;

namespace {

struct Target {
    std::unique_ptr<OffscreenGl> gl;
    std::unique_ptr<Gles2Renderer> renderer;
    std::string error;  // why there is no target; kept so every shot says the same

    Target() {
        const int w = static_cast<int>(GameApp::kDesignWidth), h = static_cast<int>(GameApp::kDesignHeight);
        gl = OffscreenGl::create(w, h, GameIdentity::kOffscreenWindowTitle, error);
        if (!gl) return;
        gl->bind();
        renderer = Gles2Renderer::create(error);
        if (!renderer) gl.reset();
    }
    ~Target() {
        if (!gl) return;
        gl->bind();  // the renderer frees its GL objects in this context
        renderer.reset();
    }
};

// Made on the first shot, so runs without one never touch GL.
Target& target() {
    static Target t;
    return t;
}

}  // namespace

bool writeShot(const std::string& path, std::string& error) {
    Target& t = target();
    if (!t.renderer) {
        error = "shot: cannot render: " + t.error;
        return false;
    }
    setDrawMissingPicturesAsColour(true);
    DrawList list;
    Director& director = Director::instance();
    buildDrawList(director.getRunningScene(), list);
    const View& view = director.view();
    t.gl->bind();
    t.renderer->clearTarget(t.gl->width(), t.gl->height());
    t.renderer->render(list, fitViewport(t.gl->width(), t.gl->height(), Rect(view.getVisibleOrigin(), view.getVisibleSize())));
    std::string why;
    if (!writePng(path, t.gl->readPixels(), why)) {
        error = "shot: " + why;
        return false;
    }
    return true;
}
