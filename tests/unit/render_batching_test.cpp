// Draw calls: quads that cannot change a pixel never enter the list, and a quad joins an
// earlier run of its texture, blend and clip only past quads it does not overlap, so
// whatever overlaps is drawn in list order.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "engine/render/batching.h"
#include "engine/render/recording_renderer.h"
#include "engine/render/renderer.h"

using namespace engine;

namespace {

// Tests the path from quads to draw calls: DrawList::add filters out quads that draw nothing,
// planDrawCalls groups the rest into runs over a reordered index list, and RecordingRenderer
// reports the calls made. The helpers build axis-aligned quads and restate the state and overlap
// rules independently of the planner, so that its plans can be judged from outside. Fixed cases
// pin exact plans, and seeded random lists check the ordering rule on larger inputs.
constexpr BlendFunc kGlow{BlendFactor::OneMinusDstColor, BlendFactor::One};

// Corners go bottom-left, bottom-right, top-left, top-right, so index 3 is the corner diagonal to
// index 0. Colours and texture coordinates keep the defaults of Quad.
Quad quadAt(Rect r, Texture* texture, BlendFunc blend = kBlendAlpha) {
    Quad q;
    q.texture = texture;
    q.blend = blend;
    const float xs[4] = {r.minX(), r.maxX(), r.minX(), r.maxX()}, ys[4] = {r.minY(), r.minY(), r.maxY(), r.maxY()};
    for (size_t i = 0; i < 4; ++i) {
        q.corners[i].x = xs[i];
        q.corners[i].y = ys[i];
    }
    return q;
}

// The clip rectangle counts only when clipping is on, so two unclipped quads match whatever their
// clip fields hold.
bool sameState(const Quad& q, const DrawRun& run) {
    return q.texture == run.texture && q.blend == run.blend && q.clipped == run.clipped && (!q.clipped || q.clip == run.clip);
}

// Compares the bounding boxes of the corners on both axes. The comparisons include equality, so
// boxes that merely touch overlap. There is no extra slack here, while the planner also treats a
// gap under one unit as an overlap; the random test therefore demands order only for pairs that
// touch or overlap outright.
bool boundsOverlap(const Quad& a, const Quad& b) {
    auto lo = [](const Quad& q, float Vertex::*axis) {
        return std::min({q.corners[0].*axis, q.corners[1].*axis, q.corners[2].*axis, q.corners[3].*axis});
    };
    auto hi = [](const Quad& q, float Vertex::*axis) {
        return std::max({q.corners[0].*axis, q.corners[1].*axis, q.corners[2].*axis, q.corners[3].*axis});
    };
    return lo(a, &Vertex::x) <= hi(b, &Vertex::x) && lo(b, &Vertex::x) <= hi(a, &Vertex::x) && lo(a, &Vertex::y) <= hi(b, &Vertex::y) &&
           lo(b, &Vertex::y) <= hi(a, &Vertex::y);
}

// What every plan must be: each quad once, runs back to back over the order, one state a run.
void expectWellFormed(const DrawList& list, const DrawPlan& plan) {
    // With the sizes equal, every index in range and none repeated, the order is a permutation of
    // the list. A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_EQ(plan.order.size(), list.size());
    std::vector<bool> seen(list.size(), false);
    for (size_t i : plan.order) {
        // Must come before seen is indexed, as a bad index would read past its end.
        ASSERT_LT(i, list.size());
        EXPECT_FALSE(seen[i]) << "quad " << i << " drawn twice";
        seen[i] = true;
    }
    // Position in plan.order where the coming run has to begin. Runs of 2 and 1 quads must start
    // at 0 and 2, and the final value 3 must equal the list size, which rules out gaps and
    // leftovers.
    size_t next = 0;
    for (const DrawRun& run : plan.runs) {
        EXPECT_EQ(run.first, next);
        EXPECT_GT(run.count, 0u);
        // The second bound keeps a run with too large a count from reading past the order; the
        // total checked after the loop still reports it.
        for (size_t k = run.first; k < run.first + run.count && k < plan.order.size(); ++k)
            EXPECT_TRUE(sameState(list.quads()[plan.order[k]], run)) << "quad " << plan.order[k] << " in a run of another state";
        next += run.count;
    }
    EXPECT_EQ(next, list.size());
}

TEST(RenderBatchingTest, QuadsThatCannotChangeAPixelNeverEnterTheList) {
    auto a = make<Texture>("a", 1, 1);
    constexpr BlendFunc kPremultiplied{BlendFactor::One, BlendFactor::OneMinusSrcAlpha};
    // Takes the quad by value, so box stays unchanged for the other cases.
    auto tinted = [](Quad q, Rgba c) {
        for (Vertex& v : q.corners) {
            v.r = c.r;
            v.g = c.g;
            v.b = c.b;
            v.a = c.a;
        }
        return q;
    };
    const Quad box = quadAt(Rect(0, 0, 10, 10), a.get());
    Quad oneCornerShows = tinted(box, {255, 255, 255, 0});
    // An alpha of 1 out of 255 at a single corner is enough to keep the quad, because
    // interpolation spreads it over part of the face.
    oneCornerShows.corners[2].a = 1;
    Quad point = box, flatX = box, sliver = box;
    // All four corners meet at (5, 5), so neither axis has any extent. The next line collapses
    // only x and leaves the height at 10, which must be dropped just the same.
    for (Vertex& v : point.corners) v.x = v.y = 5;
    for (Vertex& v : flatX.corners) v.x = 5;
    // Moves both right-hand corners to x = 0.01. The quad still has an area of 0.01 by 10, so a
    // tolerance in the filter that is too generous would show up here.
    sliver.corners[1].x = sliver.corners[3].x = 0.01f;
    struct Case {
        const char* what;
        Quad quad;
        BlendFunc blend;
        bool dropped;
    };
    const Case cases[] = {
        {"opaque", box, kBlendAlpha, false},
        {"clear under alpha blending", tinted(box, {255, 255, 255, 0}), kBlendAlpha, true},
        {"clear and additive", tinted(box, {255, 255, 255, 0}), kBlendAdditive, true},
        {"clear, premultiplied and black", tinted(box, {0, 0, 0, 0}), kPremultiplied, true},
        {"clear, premultiplied, still coloured: adds light", tinted(box, {40, 0, 0, 0}), kPremultiplied, false},
        {"clear under the glow, whose source ignores alpha", tinted(box, {255, 255, 255, 0}), kGlow, false},
        {"one corner not quite clear", oneCornerShows, kBlendAlpha, false},
        {"scaled to a point", point, kBlendAlpha, true},
        {"scaled to nothing across", flatX, kBlendAlpha, true},
        {"a sliver a hundredth of a unit wide", sliver, kBlendAlpha, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Quad q = k.quad;
        q.blend = k.blend;
        // The predicate is checked on its own and then through the list, so that add is known to
        // apply the same rule.
        EXPECT_EQ(drawsNothing(q), k.dropped);
        DrawList list;
        list.add(q);
        EXPECT_EQ(list.size(), k.dropped ? 0u : 1u);
    }
}

TEST(RenderBatchingTest, AQuadJoinsAnEarlierRunOnlyPastQuadsItDoesNotOverlap) {
    auto a = make<Texture>("a", 1, 1), b = make<Texture>("b", 1, 1), c = make<Texture>("c", 1, 1);
    const Rect left(0, 0, 10, 10), right(100, 0, 10, 10), far(300, 300, 10, 10);
    Quad clipped = quadAt(far, a.get());
    clipped.clipped = true;
    clipped.clip = Rect(0, 0, 50, 50);
    // Copied from clipped and given only another clip rectangle, so nothing but the clip can keep
    // the two apart.
    Quad otherClip = clipped;
    otherClip.clip = Rect(0, 0, 60, 60);
    Quad lost = quadAt(far, a.get());
    // Comparisons with a NaN are false, so an overlap test written as a search for a separating
    // gap finds none. The planner has to treat such a quad as overlapping, and the list has to
    // keep it.
    lost.corners[3].x = std::nanf("");
    struct Case {
        const char* what;
        std::vector<Quad> quads;
        // The quads (by list index) of each draw call, in drawing order.
        std::vector<std::vector<size_t>> runs;
    };
    // Indices in runs refer to the quads as listed. {{0, 2}, {1}} means that quads 0 and 2 go out
    // in the first call and quad 1 in the second, so quad 2 has moved ahead of quad 1.
    const Case cases[] = {
        {"nothing", {}, {}},
        {"one texture on one spot", {quadAt(left, a.get()), quadAt(left, a.get()), quadAt(left, a.get())}, {{0, 1, 2}}},
        {"a b a: the last a passes b, which it does not overlap",
         {quadAt(left, a.get()), quadAt(right, b.get()), quadAt(far, a.get())},
         {{0, 2}, {1}}},
        {"a b a: b covers the last a, which stays behind it",
         {quadAt(left, a.get()), quadAt(far, b.get()), quadAt(far, a.get())},
         {{0}, {1}, {2}}},
        {"b overlapping the first a only does not stop the last",
         {quadAt(left, a.get()), quadAt(left, b.get()), quadAt(far, a.get())},
         {{0, 2}, {1}}},
        {"touching edges count as overlapping",
         {quadAt(left, a.get()), quadAt(Rect(110, 0, 10, 10), b.get()), quadAt(right, a.get())},
         {{0}, {1}, {2}}},
        {"a gap under one unit counts as overlapping",
         {quadAt(left, a.get()), quadAt(Rect(110.5f, 0, 10, 10), b.get()), quadAt(right, a.get())},
         {{0}, {1}, {2}}},
        {"a gap of two units is apart",
         {quadAt(left, a.get()), quadAt(Rect(112, 0, 10, 10), b.get()), quadAt(right, a.get())},
         {{0, 2}, {1}}},
        {"a quad passes several runs", {quadAt(left, a.get()), quadAt(right, b.get()), quadAt(Rect(200, 0, 10, 10), c.get()), quadAt(far, a.get())},
         {{0, 3}, {1}, {2}}},
        {"passing one run does not pass the next, which overlaps",
         {quadAt(left, a.get()), quadAt(far, b.get()), quadAt(right, c.get()), quadAt(far, a.get())},
         {{0}, {1}, {2}, {3}}},
        {"overlap is judged quad by quad, not by a run's outline",
         {quadAt(Rect(50, 0, 10, 10), a.get()), quadAt(left, b.get()), quadAt(right, b.get()), quadAt(Rect(45, 2, 10, 6), a.get())},
         {{0, 3}, {1, 2}}},
        {"a blend is part of the state",
         {quadAt(left, a.get()), quadAt(right, a.get(), kGlow), quadAt(far, a.get()), quadAt(Rect(200, 0, 10, 10), a.get(), kBlendAdditive)},
         {{0, 2}, {1}, {3}}},
        {"flat quads batch as one more texture", {quadAt(left, nullptr), quadAt(right, a.get()), quadAt(far, nullptr)}, {{0, 2}, {1}}},
        {"a clip is part of the state: the same clip joins, another does not",
         {quadAt(left, a.get()), clipped, quadAt(right, b.get()), clipped, otherClip},
         {{0}, {1, 3}, {2}, {4}}},
        {"a corner that is not a number overlaps everything", {quadAt(left, a.get()), quadAt(right, b.get()), lost}, {{0}, {1}, {2}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        DrawList list;
        for (const Quad& q : k.quads) list.add(q);
        // A quad dropped by add would shift the indices of those after it, and the expected runs
        // would then name the wrong quads.
        ASSERT_EQ(list.size(), k.quads.size()) << "a quad of the case draws nothing";
        const DrawPlan plan = planDrawCalls(list);
        expectWellFormed(list, plan);
        std::vector<std::vector<size_t>> runs;
        // Cuts the order into one index list per run. With the order 0, 2, 1 and run counts 2 and
        // 1, this gives {0, 2} and {1}.
        for (const DrawRun& run : plan.runs) runs.emplace_back(plan.order.begin() + run.first, plan.order.begin() + run.first + run.count);
        EXPECT_EQ(runs, k.runs);
        // The count-only function and the recorder must both agree with the full plan, so that a
        // reported number of draw calls can stand for the plan itself.
        EXPECT_EQ(countDrawRuns(list), plan.runs.size());
        RecordingRenderer recorder;
        recorder.render(list, Viewport{});
        EXPECT_EQ(recorder.drawCallsLastFrame(), plan.runs.size());
    }
}

// Many random lists: every pair of overlapping quads is drawn in list order.
TEST(RenderBatchingTest, OverlappingQuadsKeepTheirOrderInRandomLists) {
    auto a = make<Texture>("a", 1, 1), b = make<Texture>("b", 1, 1), c = make<Texture>("c", 1, 1);
    Texture* textures[] = {a.get(), b.get(), c.get(), nullptr};
    // Alpha blending is listed twice, so about two quads in three use it and equal states turn up
    // often enough to merge.
    const BlendFunc blends[] = {kBlendAlpha, kBlendAlpha, kBlendAdditive};
    // The fixed seed makes a failing round come up again on the next run of the same build.
    std::mt19937 random(7);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    size_t merged = 0;
    for (int round = 0; round < 200; ++round) {
        DrawList list;
        const int n = 1 + static_cast<int>(random() % 60);
        for (int i = 0; i < n; ++i) {
            // Sides of at least 1 keep the quads from being dropped as flat, and a 300-unit field
            // leaves room for both overlapping and separate pairs.
            const Rect r(uniform(0, 300), uniform(0, 300), uniform(1, 60), uniform(1, 60));
            list.add(quadAt(r, textures[random() % 4], blends[random() % 3]));
        }
        const DrawPlan plan = planDrawCalls(list);
        expectWellFormed(list, plan);
        // Inverts the order: drawnAt[i] is the position at which quad i is drawn. For the order 0,
        // 3, 1, 2 it holds 0, 2, 3, 1, so quad 3 is drawn second.
        std::vector<size_t> drawnAt(list.size());
        for (size_t k = 0; k < plan.order.size(); ++k) drawnAt[plan.order[k]] = k;
        for (size_t i = 0; i < list.size(); ++i)
            for (size_t j = i + 1; j < list.size(); ++j) {
                // Pairs that do not overlap may swap freely, so only overlapping ones are held to
                // list order.
                if (!boundsOverlap(list.quads()[i], list.quads()[j])) continue;
                ASSERT_LT(drawnAt[i], drawnAt[j]) << "round " << round << ": quads " << i << " and " << j << " overlap";
            }
        // Counts the calls needed without any reordering: a new one starts at the first quad and
        // at each change of state. Textures a, a, b, a in one blend need 3; if the last a may pass
        // b, the plan needs 2 and merged grows by 1. The comparison run is unclipped because no
        // quad here has a clip.
        size_t inListOrder = 0;
        for (size_t i = 0; i < list.size(); ++i)
            if (i == 0 || !sameState(list.quads()[i], DrawRun{0, 0, list.quads()[i - 1].texture, list.quads()[i - 1].blend, false, {}}))
                ++inListOrder;
        ASSERT_LE(plan.runs.size(), inListOrder) << "never more calls than runs of consecutive quads";
        // The assertion before this keeps the unsigned subtraction from wrapping.
        merged += inListOrder - plan.runs.size();
    }
    // Without this, a planner that never reordered anything would pass every round.
    EXPECT_GT(merged, 0u) << "the lists never gave the planner a merge to make";
}

}  // namespace
