// Cost of one frame of the scheduler and actions with many nodes, reported per node.
#include <benchmark/benchmark.h>

#include "engine/action.h"
#include "engine/director.h"

using namespace engine;

static void BM_FrameWithActionsAndSchedules(benchmark::State& state) {
    Director& director = Director::instance();
    director.reset();
    auto scene = Scene::create();
    director.runWithScene(scene.get());
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        auto node = Node::create();
        scene->addChild(node.get(), i % 7);
        // The two moves cancel out, so nodes do not drift however long the run. A round lasts 0.4
        // s, about 24 steps of 1/60 s, and the easing and callback are exercised too.
        node->runAction(RepeatForever::create(sequence(EaseCubicOut(MoveBy::create(0.2f, {0, 82.08f})),
                                                       MoveBy::create(0.2f, {0, -82.08f}), CallFunc::create([] {}))));
        node->schedule([](float) {}, 0.1f, "tick");
    }
    for (auto _ : state) director.step(1.0 / 60);
    // The flags turn n into elapsed time / (iterations * n), in seconds per node and frame: 0.5 ms
    // a frame with 1000 nodes gives 500n.
    state.counters["ns_per_node"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    scene.reset();
    director.reset();
}
BENCHMARK(BM_FrameWithActionsAndSchedules)->Arg(1000)->Unit(benchmark::kMicrosecond);
