// Splitting a draw list into runs of one texture and blend.
#include "engine/render/batching.h"

namespace engine {
namespace {
bool sameClip(const Quad& a, bool clipped, const Rect& clip) { return a.clipped == clipped && (!clipped || a.clip == clip); }
bool sameState(const Quad& a, const DrawRun& run) {
    return a.texture == run.texture && a.blend == run.blend && sameClip(a, run.clipped, run.clip);
}
}  // namespace

std::vector<DrawRun> drawRuns(const DrawList& list) {
    std::vector<DrawRun> runs;
    const std::vector<Quad>& quads = list.quads();
    for (size_t i = 0; i < quads.size(); ++i) {
        if (!runs.empty() && sameState(quads[i], runs.back())) {
            ++runs.back().count;
            continue;
        }
        runs.push_back({i, 1, quads[i].texture, quads[i].blend, quads[i].clipped, quads[i].clip});
    }
    return runs;
}

size_t countDrawRuns(const DrawList& list) {
    size_t n = 0;
    const std::vector<Quad>& quads = list.quads();
    for (size_t i = 0; i < quads.size(); ++i)
        if (i == 0 || quads[i].texture != quads[i - 1].texture || !(quads[i].blend == quads[i - 1].blend) ||
            !sameClip(quads[i], quads[i - 1].clipped, quads[i - 1].clip))
            ++n;
    return n;
}

}  // namespace engine
