// Draw calls: runs of consecutive quads sharing texture and blend, in list order.
#include <gtest/gtest.h>

#include "engine/render/batching.h"
#include "engine/render/recording_renderer.h"

using namespace engine;

namespace {

TEST(RenderBatchingTest, RunsFollowTextureAndBlendInListOrder) {
    auto a = make<Texture>("a", 1, 1), b = make<Texture>("b", 1, 1);
    constexpr BlendFunc glow{BlendFactor::OneMinusDstColor, BlendFactor::One};
    struct Item {
        Texture* texture;
        BlendFunc blend;
    };
    struct Case {
        const char* what;
        std::vector<Item> quads;
        std::vector<size_t> runLengths;
    };
    const Case cases[] = {
        {"nothing", {}, {}},
        {"one texture", {{a.get(), kBlendAlpha}, {a.get(), kBlendAlpha}, {a.get(), kBlendAlpha}}, {3}},
        {"flat quads share the null texture", {{nullptr, kBlendAlpha}, {nullptr, kBlendAlpha}}, {2}},
        {"order is kept: a b a is three", {{a.get(), kBlendAlpha}, {b.get(), kBlendAlpha}, {a.get(), kBlendAlpha}}, {1, 1, 1}},
        {"a blend change splits a texture", {{a.get(), kBlendAlpha}, {a.get(), glow}, {a.get(), glow}, {a.get(), kBlendAdditive}}, {1, 2, 1}},
        {"flat between textured", {{a.get(), kBlendAlpha}, {nullptr, kBlendAlpha}, {nullptr, kBlendAlpha}, {a.get(), kBlendAlpha}}, {1, 2, 1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        DrawList list;
        for (const Item& item : k.quads) {
            Quad q;
            q.texture = item.texture;
            q.blend = item.blend;
            list.add(q);
        }
        const std::vector<DrawRun> runs = drawRuns(list);
        ASSERT_EQ(runs.size(), k.runLengths.size());
        size_t next = 0;
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].first, next);
            EXPECT_EQ(runs[i].count, k.runLengths[i]);
            EXPECT_EQ(runs[i].texture, list.quads()[next].texture);
            EXPECT_EQ(runs[i].blend, list.quads()[next].blend);
            next += runs[i].count;
        }
        EXPECT_EQ(countDrawRuns(list), runs.size());
        RecordingRenderer recorder;
        recorder.render(list, Viewport{});
        EXPECT_EQ(recorder.drawCallsLastFrame(), runs.size());
    }
}

}  // namespace
