// tessary-loading-shot OUT.png [FRAMES]: the launch headless, stopped after FRAMES frames
// (default 12, on the loading screen; 21 and on show what follows it, such as the error
// screen of content that is missing), drawn offscreen. The runner's `start` always runs on
// to the play scene, so the loading screen has this picture-taker of its own.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Classes/GameApp.h"
#include "Classes/GameIdentity.h"
#include "Classes/HostBridge.h"
#include "apps/sim/shot.h"
#include "engine/content/file_utils.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/recording_services.h"
#include "engine/settings_store.h"
#include "host/ScriptedHost.h"

using namespace engine;

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: tessary-loading-shot OUT.png [FRAMES]\n");
        return 2;
    }
    const int frames = argc == 3 ? std::atoi(argv[2]) : 12;
    if (frames < 0 || frames > 30) {
        std::fprintf(stderr, "tessary-loading-shot: FRAMES must be 0 to 30 (21 and on: what follows the loading screen)\n");
        return 2;
    }
    std::error_code ec;
    if (!std::filesystem::is_directory("res", ec)) FileUtils::instance().setRoot(TESSARY_SOURCE_DIR);
    char pattern[] = "/tmp/tessary-loading-shot-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    Services& services = Services::instance();
    services.setSettings(std::make_shared<SettingsStore>(folder, GameIdentity::kAppName));
    services.setAudio(std::make_shared<RecordingAudio>());
    services.setHttp(std::make_shared<RecordingHttp>());
    setenv("TESSARY_LOG_SERVER", "", 1);
    setHost(std::make_shared<ScriptedHost>());
    setLogSink([](const std::string&) {});
    int status = 0;
    if (!GameApp::getInstance()->applicationDidFinishLaunching(Size(GameApp::kDesignWidth, GameApp::kDesignHeight))) {
        std::fprintf(stderr, "tessary-loading-shot: %s\n", GameApp::getInstance()->launchError().c_str());
        status = 1;
    } else {
        for (int i = 0; i < frames; ++i) Director::instance().step(Director::instance().getFrameInterval());
        std::string error;
        if (!writeShot(argv[1], error)) {
            std::fprintf(stderr, "tessary-loading-shot: %s\n", error.c_str());
            status = 1;
        }
    }
    Director::instance().reset();
    setHost(nullptr);
    setLogSink(nullptr);
    services.reset();
    std::filesystem::remove_all(folder, ec);
    return status;
}
