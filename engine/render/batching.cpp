// Planning draw calls: quads move earlier into a run of their state only past quads they
// cannot touch.
#include "engine/render/batching.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

// Quads nearer than this (design units) count as overlapping: the GPU rounds corners to its
// subpixel grid, so two quads that only touch, or nearly, might share a pixel's centre.
constexpr float kSeparation = 1.0f;
constexpr size_t kNone = std::numeric_limits<size_t>::max();

struct Bounds {
    float x0, y0, x1, y1;
};

Bounds boundsOf(const Quad& q) {
    Bounds b{q.corners[0].x, q.corners[0].y, q.corners[0].x, q.corners[0].y};
    for (const Vertex& v : q.corners) {
        // A corner that is not a number may land anywhere: the quad overlaps everything.
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) {
            constexpr float inf = std::numeric_limits<float>::infinity();
            return {-inf, -inf, inf, inf};
        }
        b.x0 = std::min(b.x0, v.x);
        b.y0 = std::min(b.y0, v.y);
        b.x1 = std::max(b.x1, v.x);
        b.y1 = std::max(b.y1, v.y);
    }
    return b;
}

bool overlap(const Bounds& a, const Bounds& b) {
    return a.x0 < b.x1 + kSeparation && b.x0 < a.x1 + kSeparation && a.y0 < b.y1 + kSeparation && b.y0 < a.y1 + kSeparation;
}

Bounds merged(const Bounds& a, const Bounds& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

bool sameState(const Quad& q, const DrawRun& run) {
    return q.texture == run.texture && q.blend == run.blend && q.clipped == run.clipped && (!q.clipped || q.clip == run.clip);
}

// A run while it is being gathered: its quads as a chain through `next`, and the bounds of
// them all, which settle most overlap questions without looking at each quad.
struct OpenRun {
    DrawRun state;
    Bounds bounds;
    size_t head, tail;
};

class Planner {
public:
    explicit Planner(const std::vector<Quad>& quads) : quads_(quads), bounds_(quads.size()), next_(quads.size(), kNone) {}

    DrawPlan plan() {
        for (size_t i = 0; i < quads_.size(); ++i) place(i);
        DrawPlan plan;
        plan.order.reserve(quads_.size());
        plan.runs.reserve(runs_.size());
        for (const OpenRun& run : runs_) {
            DrawRun drawn = run.state;
            drawn.first = plan.order.size();
            for (size_t q = run.head; q != kNone; q = next_[q]) plan.order.push_back(q);
            drawn.count = plan.order.size() - drawn.first;
            plan.runs.push_back(drawn);
        }
        return plan;
    }

private:
    void place(size_t i) {
        const Quad& q = quads_[i];
        bounds_[i] = boundsOf(q);
        for (size_t r = runs_.size(); r-- > 0;) {
            OpenRun& run = runs_[r];
            if (sameState(q, run.state)) {
                next_[run.tail] = i;
                run.tail = i;
                run.bounds = merged(run.bounds, bounds_[i]);
                return;
            }
            if (covers(run, bounds_[i])) break;  // it may not pass this run
        }
        runs_.push_back({{0, 0, q.texture, q.blend, q.clipped, q.clip}, bounds_[i], i, i});
    }

    bool covers(const OpenRun& run, const Bounds& b) const {
        if (!overlap(run.bounds, b)) return false;
        for (size_t q = run.head; q != kNone; q = next_[q])
            if (overlap(bounds_[q], b)) return true;
        return false;
    }

    const std::vector<Quad>& quads_;
    std::vector<Bounds> bounds_;
    std::vector<size_t> next_;
    std::vector<OpenRun> runs_;
};

}  // namespace

DrawPlan planDrawCalls(const DrawList& list) { return Planner(list.quads()).plan(); }

size_t countDrawRuns(const DrawList& list) { return planDrawCalls(list).runs.size(); }

}  // namespace engine
