// The recording renderer.
#include "engine/render/recording_renderer.h"

#include "engine/render/batching.h"

namespace engine {

// Keeps copies of the quads and viewport, so they outlast the list; each call replaces the last.
void RecordingRenderer::render(const DrawList& list, const Viewport& viewport) {
    quads_ = list.quads();
    viewport_ = viewport;
    drawCalls_ = countDrawRuns(list);
    ++frames_;
}

}  // namespace engine
