// Cost of building a full board's draw list each frame, and the draw calls it makes.
// Goals: under 0.2 ms a frame and under 30 draw calls.
#include <benchmark/benchmark.h>

#include "engine/director.h"
#include "engine/label.h"
#include "engine/render/batching.h"
#include "engine/render/stand_in_look.h"

using namespace engine;

namespace {

// 80 blocks on a board node, about 30 HUD nodes, 70 idle particle-system stand-ins.
Ref<Scene> fullBoard() {
    auto scene = Scene::create();
    auto board = Node::create();
    board->setPosition(34.7f, 212.6f);
    scene->addChild(board.get());
    const float cell = 82.08f;
    for (int i = 0; i < 80; ++i) {
        // Widths cycle through 1 to 4 and colours through 1 to 5, so the 80 blocks ask for 20
        // different picture names, each used four times. Block 6, for example, has width 3 and
        // colour 2.
        const int width = 1 + i % 4, colour = 1 + i % 5;
        auto block = Sprite::createWithSpriteFrameName("cube_" + std::to_string(width) + "_" + std::to_string(colour) + ".png");
        block->setContentSize(Size(width * cell, cell));
        block->setAnchorPoint(Vec2(0, 0));
        // Eight columns by ten rows, stepped by one cell whatever the width, so wider blocks
        // overlap their neighbours.
        block->setPosition(static_cast<float>(i % 8) * cell, static_cast<float>(i / 8) * cell);
        // Three z values are interleaved, so blocks added one after another are not neighbours in
        // z order.
        board->addChild(block.get(), i % 3);
    }
    auto hud = Node::create();
    hud->setPosition(0, 1180);
    scene->addChild(hud.get(), 10);
    for (int i = 0; i < 30; ++i) {
        // Buttons, labels and bare nodes take turns, ten of each.
        if (i % 3 == 0) {
            auto button = Sprite::createWithSpriteFrameName("hud_button_" + std::to_string(i) + ".png");
            button->setContentSize(Size(80, 80));
            button->setPosition(static_cast<float>(i) * 24, 40);
            hud->addChild(button.get());
        } else if (i % 3 == 1) {
            hud->addChild(Label::create(std::to_string(i * 100)).get());
        } else {
            hud->addChild(Node::create().get());
        }
    }
    for (int i = 0; i < 70; ++i) {
        auto particles = Node::create();
        particles->setName("particle");
        particles->setVisible(false);
        scene->addChild(particles.get(), 100);
    }
    return scene;
}

void BM_DrawListFullBoard(benchmark::State& state) {
    setDrawMissingPicturesAsColour(true);
    Ref<Scene> scene = fullBoard();
    // Kept outside the loop so the counters can read the last pass; clear() stops quads piling up
    // from pass to pass.
    DrawList list;
    size_t drawCalls = 0;
    for (auto _ : state) {
        list.clear();
        buildDrawList(scene.get(), list);
        drawCalls = countDrawRuns(list);
        benchmark::DoNotOptimize(drawCalls);
    }
    state.counters["quads"] = static_cast<double>(list.size());
    state.counters["draw_calls"] = static_cast<double>(drawCalls);
    // The switch outlives this function, so it is turned off for benchmarks that run later in the
    // process.
    setDrawMissingPicturesAsColour(false);
}

}  // namespace

BENCHMARK(BM_DrawListFullBoard)->Unit(benchmark::kMicrosecond);
