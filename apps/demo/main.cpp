// A short headless demo of the engine: a few nodes move, fade and fire keyed one-shots
// under the virtual clock, and the frame-by-frame story is printed.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "apps/common/command_line.h"
#include "engine/action.h"
#include "engine/director.h"

using namespace engine;

int main(int argc, char** argv) {
    const tools::CommandLine commandLine{
        .program = "tessary-demo",
        .options = {},
        .notes = "Moves, fades and one-shots of a few nodes under the virtual clock, printed frame by frame.\n",
    };
    std::vector<std::string> operands;
    if (const std::optional<int> status = tools::parseCommandLine(commandLine, argc, argv, operands)) return *status;

    Director& director = Director::instance();
    auto scene = Scene::create();
    director.runWithScene(scene.get());

    auto block = Node::create();
    block->setName("block");
    block->setPosition(100, 500);
    scene->addChild(block.get());

    block->runAction(sequence(EaseCubicOut(MoveBy::create(4.0f / 15, {0, -82.08f})),
                              CallFunc::create([&] { std::printf("t=%.3f s: block landed at y=%.2f\n", director.getTime(), block->getPositionY()); })));
    block->scheduleOnce([&](float) { std::printf("t=%.3f s: one-shot 'chime' fired\n", director.getTime()); }, 0.2f, "chime");
    // Scheduling a pending key again keeps the first callback and restarts its timer.
    block->scheduleOnce([&](float) { std::printf("never printed\n"); }, 0.3f, "chime");
    block->runAction(sequence(DelayTime::create(0.6f), FadeOut(0.2f),
                              CallFunc::create([&] { std::printf("t=%.3f s: faded to %d\n", director.getTime(), block->getOpacity()); }),
                              RemoveSelf::create()));

    for (int i = 0; i < 6; ++i) {
        director.advance(0.1);
        std::printf("t=%.3f s  y=%.2f  opacity=%d  in scene=%s\n", director.getTime(), block->getPositionY(),
                    block->getOpacity(), block->getParent() ? "yes" : "no");
    }
    director.advance(0.4);
    std::printf("t=%.3f s  block %s the scene\n", director.getTime(), block->getParent() ? "is still in" : "has left");
    director.reset();
    return 0;
}
