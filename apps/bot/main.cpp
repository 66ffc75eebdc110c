// tessary-bot: plays whole games headless under the virtual clock, the same way a player
// would (touches and button taps only), and prints a summary with a fingerprint of the run.
// The same seed gives the same run on every platform: a determinism check and a soak test.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "apps/common/tap_target.h"
#include "Classes/GameApp.h"
#include "Classes/GameScene.h"
#include "Classes/HostBridge.h"
#include "Classes/NetLogTool.h"
#include "engine/content/file_utils.h"
#include "engine/content/texture_cache.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/recording_services.h"
#include "engine/settings_store.h"
#include "engine/wall_clock.h"
#include "host/ScriptedHost.h"

using namespace engine;

namespace {

// FNV-1a over everything that describes the run.
struct Fingerprint {
    uint64_t value = 1469598103934665603ull;
    void add(uint64_t x) {
        for (int i = 0; i < 8; ++i) {
            value ^= (x >> (8 * i)) & 0xff;
            value *= 1099511628211ull;
        }
    }
};

bool parseUnsigned(const char* text, unsigned long& out) {
    const char* end = text + std::strlen(text);
    auto [ptr, ec] = std::from_chars(text, end, out);
    return ec == std::errc() && ptr == end;
}

void frames(int n) {
    for (int i = 0; i < n; ++i) Director::instance().step(1.0 / 60);
}

void tap(GameScene& scene, const char* name) {
    Node* node = tools::findTapTarget(&scene, name);
    if (!node) return;
    const Vec2 at = tools::nodeCentre(node);
    auto& touch = Director::instance().touchDispatcher();
    touch.touchBegan(9, at);
    touch.touchEnded(9, at);
}

// One move: the hinted one when there is a hint, else a random block a random way.
void move(GameScene& scene) {
    if (scene.blocks.empty()) return;
    Block* block = nullptr;
    float cells = 0;
    if (scene.canTipUser()) {
        scene.tipUser();
        for (auto& b : scene.blocks)
            if (b->isHinting) block = b.get();
        if (block && scene.hintTarget) cells = (scene.hintTarget->getPositionX() - block->hintOrigin.x) / rules::kCellSize;
    }
    if (!block) {
        block = scene.blocks[static_cast<size_t>(randomInt(0, static_cast<int>(scene.blocks.size()) - 1))].get();
        cells = static_cast<float>(randomInt(-3, 3));
    }
    auto& touch = Director::instance().touchDispatcher();
    Vec2 at = block->getPosition();
    touch.touchBegan(1, at);
    const int steps = std::max(1, static_cast<int>(std::abs(cells) * 4));
    for (int i = 0; i < steps; ++i) {
        at.x += cells * rules::kCellSize / static_cast<float>(steps);
        touch.touchMoved(1, at);
    }
    touch.touchEnded(1, at);
}

}  // namespace

int main(int argc, char** argv) {
    unsigned long seed = 1, games = 3;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--seed") && i + 1 < argc && parseUnsigned(argv[i + 1], seed)) {
            ++i;
        } else if (!std::strcmp(argv[i], "--games") && i + 1 < argc && parseUnsigned(argv[i + 1], games) && games > 0) {
            ++i;
        } else {
            std::cerr << "usage: tessary-bot [--seed N] [--games N]\n";
            return 2;
        }
    }
    seedRandom(static_cast<uint32_t>(seed));
    int status = 0;
    char pattern[] = "/tmp/tessary-bot-XXXXXX";
    const char* folder = mkdtemp(pattern);
    if (!folder) {
        std::cerr << "tessary-bot: no temporary folder: " << std::strerror(errno) << "\n";
        return 1;
    }
    {
        // Content from the working folder when it has one, else the sources.
        std::error_code missing;
        if (!std::filesystem::is_directory("res", missing)) FileUtils::instance().setRoot(TESSARY_SOURCE_DIR);
        TextureCache::instance().setDecodeOnFirstUse(true);  // the bot never draws
        Services& services = Services::instance();
        auto store = std::make_shared<SettingsStore>(folder);
        store->setBool("tutorialFinished", true);
        services.setSettings(store);
        services.setAudio(std::make_shared<RecordingAudio>());
        services.setHttp(std::make_shared<RecordingHttp>());
        setenv("TESSARY_LOG_SERVER", "", 1);  // the bot sends no records
        setWallClock(std::make_shared<ManualWallClock>());
        auto host = std::make_shared<ScriptedHost>();
        setHost(host);
        setLogSink([](const std::string&) {});
        bool launched = GameApp::getInstance()->applicationDidFinishLaunching(Size(720, 1280));
        // The loading screen runs its frames before the play scene is on screen.
        for (int frame = 0; launched && frame < 600 && Director::instance().getRunningScene() != pGameScene; ++frame)
            Director::instance().step(Director::instance().getFrameInterval());
        if (!launched || !pGameScene || Director::instance().getRunningScene() != pGameScene) {
            std::cerr << "tessary-bot: the play scene could not be set up\n";
            return 1;
        }
        GameScene& scene = *pGameScene;
        Fingerprint print;
        unsigned long played = 0, moves = 0, continues = 0;
        long best = 0, total = 0;
        // A game that stops answering (no move possible, no result coming) must end the run,
        // not hang it: an hour of game time per game is far more than any game takes.
        long framesLeft = static_cast<long>(games) * 60 * 60 * 60;
        bool stuck = false;
        while (played < games && moves < 20000) {
            if (framesLeft <= 0) {
                stuck = true;
                break;
            }
            framesLeft -= 6;
            frames(6);
            if (scene.gameState == Over) {
                // A continue is on offer while its button is on screen.
                if (tools::findTapTarget(&scene, "Button_playad")) {
                    // Take the continue: the scripted host rewards it in the next frame.
                    tap(scene, "Button_playad");
                    ++continues;
                } else if (scene.resultLayer && scene.resultLayer->isVisible()) {
                    frames(60 * 6);  // the result comes in and counts up
                    ++played;
                    total += scene.score;
                    best = std::max<long>(best, scene.score);
                    print.add(static_cast<uint64_t>(scene.score));
                    tap(scene, "Button_play");
                }
                frames(90);
                framesLeft -= 90;
                continue;
            }
            if (scene.gameIsBusy() || scene.gameState != Playing) continue;
            move(scene);
            ++moves;
            for (const auto& row : scene.map)
                for (int v : row) print.add(static_cast<uint64_t>(v));
        }
        std::printf("games %lu  moves %lu  continues %lu  best %ld  average %.1f  fingerprint %016llx\n", played, moves,
                    continues, best, played ? static_cast<double>(total) / static_cast<double>(played) : 0.0,
                    static_cast<unsigned long long>(print.value));
        if (stuck) {
            std::cerr << "tessary-bot: the game stopped progressing (state " << scene.gameState << " after " << played
                      << " games and " << moves << " moves)\n";
            status = 1;
        }
        Director::instance().reset();
        setLogSink(nullptr);
        setHost(nullptr);
        setWallClock(nullptr);
        services.reset();
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return status;
}
