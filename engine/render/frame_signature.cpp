// Building and comparing frame signatures.
#include "engine/render/frame_signature.h"

#include <utility>

namespace engine {

void FrameSignature::clear() {
    width_ = height_ = 0;
    passes_.clear();
    quads_.clear();
}

void FrameSignature::setTarget(int width, int height) {
    width_ = width;
    height_ = height;
}

void FrameSignature::addPass(const DrawList& list, const Viewport& viewport) {
    passes_.push_back(PassKey{viewport.x, viewport.y, viewport.width, viewport.height, viewport.area, list.size()});
    for (const Quad& q : list.quads()) {
        QuadKey& k = quads_.emplace_back();
        if (q.texture) {
            k.textureSerial = q.texture->serial();
            k.textureVersion = q.texture->contentVersion();
        }
        k.blend = q.blend;
        k.corners = q.corners;
        k.clipped = q.clipped;
        // The clip rectangle draws nothing when the quad is not clipped.
        if (q.clipped) k.clip = q.clip;
    }
}

bool FrameSignature::operator==(const FrameSignature& other) const {
    return width_ == other.width_ && height_ == other.height_ && passes_ == other.passes_ && quads_ == other.quads_;
}

bool PresentGate::mustDraw(FrameSignature& next) {
    if (known_ && next == presented_) return false;
    std::swap(presented_, next);
    known_ = true;
    return true;
}

}  // namespace engine
