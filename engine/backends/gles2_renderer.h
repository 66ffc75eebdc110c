// The GLES2 renderer: draws a draw list with one draw call per run of the batching plan.
// Works on any current OpenGL ES 2 (or later) context; WebGL1 takes the same calls.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/batching.h"
#include "engine/render/image.h"
#include "engine/render/renderer.h"

namespace engine {

class Gles2Renderer : public Renderer {
public:
    // Needs the context current; null with `error` set when the shaders cannot be built.
    static std::unique_ptr<Gles2Renderer> create(std::string& error);
    // Frees its GL objects, so the context must still be current.
    ~Gles2Renderer() override;
    Gles2Renderer(const Gles2Renderer&) = delete;
    Gles2Renderer& operator=(const Gles2Renderer&) = delete;

    // Clears the whole target, bars around the viewport included, to black. A later render
    // into a viewport of that whole size clears it to the background; one into part of it
    // fills that part with a quad (no scissored clear, which Mesa draws with shaders of its own).
    void clearTarget(int width, int height);
    // What the target holds now (before it is presented), rows from the top.
    Image readTarget(int width, int height);
    void render(const DrawList& list, const Viewport& viewport) override;
    // Draws the list's quads as `plan` orders and groups them (render plans them itself).
    void renderPlan(const DrawList& list, const DrawPlan& plan, const Viewport& viewport);
    size_t drawCallsLastFrame() const override { return drawCalls_; }
    // Uploads the texture now if it is not on the GPU yet (or changed), as drawing it would;
    // its pixels are then let go. False when it has no usable pixels.
    bool upload(Texture* texture) { return texture && textureFor(texture) != 0; }
    // Gets ready to draw `list` in a later frame, a frame or two at a time: starts decoding
    // its pictures on other threads (Texture::decodeAhead), uploads those that are done, and
    // draws one pixel of each run of the ready ones, so that the driver builds its shaders for
    // them now (llvmpipe compiles one for each kind of texture and blend) rather than in the
    // frame that first shows them. That pixel lands in the target's lower-left corner: call it
    // before clearTarget. True once every quad of the list is ready.
    bool prepare(const DrawList& list);
    bool isResident(const Texture* texture) const { return resident_.count(const_cast<Texture*>(texture)) != 0; }
    // Textures on the GPU now; one is let go once nothing but the renderer holds it.
    size_t residentTextures() const { return resident_.size(); }
    // The context was lost (a browser may drop WebGL's at any time): every GL object is gone.
    // Lets go of them without a GL call; each texture is uploaded again, from its pixel
    // source, by the next renderer that draws it.
    void forgetLostContext();

private:
    Gles2Renderer() = default;
    bool build(std::string& error);
    unsigned textureFor(Texture* texture);
    void releaseUnused();

    unsigned textured_ = 0, flat_ = 0;  // programs
    int texturedProjection_ = -1, flatProjection_ = -1, sampler_ = -1;
    unsigned vertexBuffer_ = 0, indexBuffer_ = 0;
    std::vector<unsigned char> vertices_;
    // The renderer keeps each uploaded texture alive, so a handle never outlives its texture.
    // Once uploaded, a texture with a pixel source lets its pixels go (Texture::releasePixels).
    // A texture whose content changed since (Texture::markContentChanged) is uploaded again.
    struct Resident {
        Ref<Texture> keep;
        uint64_t uploadedVersion = 0;
    };
    std::unordered_map<Texture*, Resident> resident_;
    size_t drawCalls_ = 0;
    int targetWidth_ = 0, targetHeight_ = 0;  // as clearTarget last saw it
    bool warnedBadTexture_ = false;
};

}  // namespace engine
