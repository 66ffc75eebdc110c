// tessary: the game in a desktop window (SDL2 with GLES2), played with the mouse in real time.
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "Classes/GameApp.h"
#include "Classes/GameIdentity.h"
#include "Classes/HostBridge.h"
#include "Classes/LoadingScene.h"
#include "Classes/ReplayViewer.h"
#include "engine/backends/desktop_window.h"
#include "engine/backends/gles2_renderer.h"
#include "engine/backends/sdl_mixer_audio.h"
#include "engine/backends/session_bus.h"
#include "engine/backends/xdg_open_url_opener.h"
#include "engine/content/file_utils.h"
#include "engine/content/texture_cache.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/net/curl_http_client.h"
#include "engine/recording_services.h"
#include "engine/render/frame_signature.h"
#include "engine/render/stand_in_look.h"
#include "engine/render/viewport_fit.h"
#include "engine/services.h"
#include "engine/data_folder_lock.h"
#include "engine/settings_store.h"
#include "apps/common/command_line.h"
#include "apps/common/content_root.h"
#include "apps/common/game_keys.h"
#include "apps/common/tap_target.h"
#include "Classes/GameScene.h"
#include "engine/render/image.h"
#include "host/DesktopHost.h"
#include "exit_signals.h"
#include "host_selftest.h"
#include "process_clock.h"
#include "selftest.h"
#include "window_memory.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr int kTouchId = 0;
constexpr int kKeyTouchId = 1;
// How long the error screen of a launch that cannot go on stays up.
constexpr double kErrorScreenSeconds = 10;

class DesktopApp {
public:
    DesktopApp(DesktopWindow& window, Gles2Renderer& renderer, DesktopHost& host) : window_(window), renderer_(renderer), host_(host) {}

    bool launch() {
        const Size drawable = window_.drawableSize();
        if (!GameApp::getInstance()->applicationDidFinishLaunching(drawable)) return false;
        const View& view = Director::instance().view();
        // The layout was made for this visible area; a resized window shows it whole, with bars.
        launchArea_ = Rect(view.getVisibleOrigin(), view.getVisibleSize());
        layOut();
        return true;
    }

    void handle(const WindowEvent& e) {
        TouchDispatcher& touch = Director::instance().touchDispatcher();
        switch (e.kind) {
            case WindowEvent::Kind::PointerDown:
                if (background_) break;
                // An ad or the leaderboard in front takes the pointer; the game sees none.
                if (host_.pointerDown(toDesign(e.pixel))) break;
                lastTouch_ = toDesign(e.pixel);
                touch.touchBegan(kTouchId, lastTouch_);
                break;
            case WindowEvent::Kind::PointerMove:
                if (!touch.isTouchDown(kTouchId)) break;
                lastTouch_ = toDesign(e.pixel);
                touch.touchMoved(kTouchId, lastTouch_);
                break;
            case WindowEvent::Kind::PointerUp:
                if (touch.isTouchDown(kTouchId)) touch.touchEnded(kTouchId, toDesign(e.pixel));
                else host_.pointerUp(toDesign(e.pixel));
                break;
            case WindowEvent::Kind::PointerCancel:
                // The window lost the pointer mid-drag: the held block goes back, no move.
                if (touch.isTouchDown(kTouchId)) touch.touchCancelled(kTouchId, lastTouch_);
                break;
            case WindowEvent::Kind::Key:
                if (!background_ && host_.card() == DesktopHost::Card::None) key(e.key);
                break;
            case WindowEvent::Kind::Minimised:
                if (background_) break;
                background_ = true;
                // Leaving the app cancels a drag (the block goes back to its pick-up cells),
                // as on the phone and in the browser; it never ends it where the pointer was.
                if (touch.isTouchDown(kTouchId)) touch.touchCancelled(kTouchId, lastTouch_);
                GameApp::getInstance()->applicationDidEnterBackground();
                break;
            case WindowEvent::Kind::Exposed:
                gate_.forget();
                break;
            case WindowEvent::Kind::Restored:
                gate_.forget();
                if (!background_) break;
                background_ = false;
                GameApp::getInstance()->applicationWillEnterForeground();
                break;
            case WindowEvent::Kind::Resized:
                gate_.forget();
                layOut();
                break;
            case WindowEvent::Kind::Quit:
                quit_ = true;
                break;
        }
    }

    void frame(double elapsed) {
        if (background_) return;
        Director& director = Director::instance();
        director.tickRealTime(elapsed);
        host_.update(std::min(elapsed, 0.25));
        if (host_.isBannerShown() != bannerLaidOut_) layOut();
        list_.clear();
        buildDrawList(director.getRunningScene(), list_);
        buildDrawList(host_.overlay(), list_);
        bannerList_.clear();
        if (bannerLaidOut_) buildDrawList(host_.banner(), bannerList_);
        const Size drawable = window_.drawableSize();
        const int width = static_cast<int>(drawable.width), height = static_cast<int>(drawable.height);
        // A frame that would show what is on screen already is neither drawn nor presented.
        if (!shotPath_.empty()) gate_.forget();
        signature_.clear();
        signature_.setTarget(width, height);
        signature_.addPass(list_, viewport_);
        if (bannerLaidOut_) signature_.addPass(bannerList_, bannerViewport_);
        if (!gate_.mustDraw(signature_)) return;
        prepareUpcomingScene();
        renderer_.clearTarget(width, height);
        renderer_.render(list_, viewport_);
        if (bannerLaidOut_) renderer_.render(bannerList_, bannerViewport_);
        if (!shotPath_.empty()) {
            std::string why;
            if (!writePng(shotPath_, renderer_.readTarget(width, height), why))
                std::cerr << "tessary: " << why << "\n";
            shotPath_.clear();
        }
        window_.present();
        if (reportFirstFrame_) {
            std::printf("first frame presented %.3f s after the process started (wall clock %.6f)\n", secondsSinceProcessStart(),
                        wallClockSeconds());
            std::fflush(stdout);
            reportFirstFrame_ = false;
        }
        if (reportPlayScene_) {
            // The longest wait between two frames presented while the loading screen is up,
            // its hitches: the first frame's own making counts in the launch's time.
            const double now = window_.seconds();
            if (lastPresented_ >= 0) longestLoadingFrame_ = std::max(longestLoadingFrame_, now - lastPresented_);
            lastPresented_ = now;
        }
        if (reportPlayScene_ && pGameScene && director.getRunningScene() == pGameScene) {
            std::printf("play scene's first frame presented %.3f s after the process started (wall clock %.6f)\n",
                        secondsSinceProcessStart(), wallClockSeconds());
            std::printf("the loading screen's longest frame %.3f s\n", longestLoadingFrame_);
            std::fflush(stdout);
            reportPlayScene_ = false;
        }
    }

    // Prints when the first frame, and the play scene's first frame, were presented, and the
    // longest frame in between.
    void reportFirstFrame() { reportFirstFrame_ = reportPlayScene_ = true; }

    // The next frame drawn is also written to a PNG.
    void shootNextFrame(const std::string& path) { shotPath_ = path; }

    // Closing is the app going away: save as the phone would on its way to the background.
    void shutDown() {
        if (!background_) GameApp::getInstance()->applicationDidEnterBackground();
        Services::instance().settings().flush();
    }

    Vec2 designToWindow(Vec2 design) const {
        const Vec2 frame = Director::instance().view().designToFrame(design);
        const Size drawable = window_.drawableSize(), window = window_.windowSize();
        const float top = drawable.height - static_cast<float>(viewport_.y + viewport_.height);
        const Vec2 pixel(frame.x + static_cast<float>(viewport_.x), frame.y + top);
        return {pixel.x * window.width / drawable.width, pixel.y * window.height / drawable.height};
    }

    bool quitting() const { return quit_; }
    bool inBackground() const { return background_; }

private:
    // Keys stand for the buttons on screen, so each follows that button's own rules.
    void key(WindowEvent::KeyCode k) {
        tools::GameKey key = tools::GameKey::PauseOrResume;
        switch (k) {
            case WindowEvent::KeyCode::Escape:
            case WindowEvent::KeyCode::P: key = tools::GameKey::PauseOrResume; break;
            case WindowEvent::KeyCode::Backspace: key = tools::GameKey::Undo; break;
            case WindowEvent::KeyCode::H: key = tools::GameKey::Hint; break;
        }
        tools::pressGameKey(key, kKeyTouchId);
    }

    void layOut() {
        const Size drawable = window_.drawableSize();
        bannerLaidOut_ = host_.isBannerShown();
        if (bannerLaidOut_) {
            const SimulatedHost::BannerLayout laidOut = SimulatedHost::layOutWithBanner(static_cast<int>(drawable.width), static_cast<int>(drawable.height), launchArea_);
            viewport_ = laidOut.game;
            bannerViewport_ = laidOut.banner;
        } else {
            viewport_ = fitViewport(static_cast<int>(drawable.width), static_cast<int>(drawable.height), launchArea_);
        }
        // The view keeps its policy; its frame is the viewport, so touches map as drawing does.
        View& view = Director::instance().view();
        view.setFrameSize(Size(static_cast<float>(viewport_.width), static_cast<float>(viewport_.height)));
        viewport_.area = Rect(view.getVisibleOrigin(), view.getVisibleSize());
        host_.layOut(view.getVisibleOrigin(), view.getVisibleSize());
    }

    // The scene that runs next (the play scene behind the loading screen) is made ready in
    // the frames before it shows: its pictures decoded on other threads and uploaded, the
    // driver's shaders for them built, so its first frame only draws. Before clearTarget: the
    // renderer draws a pixel of the target while it warms up.
    void prepareUpcomingScene() {
        Scene* upcoming = Director::instance().getUpcomingScene();
        if (!upcoming) {
            prepared_.reset();
            return;
        }
        if (upcoming == prepared_.get()) return;
        upcomingList_.clear();
        buildDrawList(upcoming, upcomingList_);
        if (renderer_.prepare(upcomingList_)) prepared_ = upcoming;
    }

    Vec2 toDesign(Vec2 drawablePixel) const {
        const Size drawable = window_.drawableSize();
        return Director::instance().view().frameToDesign(drawableToViewportFrame(drawablePixel, viewport_, static_cast<int>(drawable.height)));
    }

    DesktopWindow& window_;
    Gles2Renderer& renderer_;
    DesktopHost& host_;
    Rect launchArea_;
    Viewport viewport_;
    Viewport bannerViewport_;
    bool bannerLaidOut_ = false;
    std::string shotPath_;
    DrawList list_;
    DrawList bannerList_;
    DrawList upcomingList_;
    Ref<Scene> prepared_;
    FrameSignature signature_;
    PresentGate gate_;
    Vec2 lastTouch_;
    bool background_ = false;
    bool quit_ = false;
    bool reportFirstFrame_ = false;
    bool reportPlayScene_ = false;
    double lastPresented_ = -1;
    double longestLoadingFrame_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    // Before any thread starts: it sets the environment.
    session_bus::startNone();
#ifdef __GLIBC__
    // Pictures pass through buffers of megabytes while they are decoded and uploaded. glibc
    // raises its mmap threshold each time such a buffer is freed, so the next ones land on
    // the heap, whose holes stay resident; a fixed threshold hands each back when freed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    std::string dataDir, hostShots;
    std::optional<std::string> replayCode;
    bool selfTest = false, hostSelfTest = false, reportFirstFrame = false;
    AdReadiness interstitials = AdReadiness::Always, rewarded = AdReadiness::Always;
    double adSeconds = 5;
    const auto readiness = [](const char* what, AdReadiness& out) {
        return [what, &out](const char* text, std::string& why) {
            if (parseAdReadiness(text, out)) return true;
            why = std::string(what) + " must be always, never or alternate, not '" + text + "'";
            return false;
        };
    };
    const auto flag = [](bool& out) {
        return [&out](const char*, std::string&) {
            out = true;
            return true;
        };
    };
    const tools::CommandLine commandLine{
        .program = "tessary",
        .options =
            {
                {"data-dir", "DIR",
                 "where the settings, the saved game, the leaderboard and the device id\nlive (default: "
                 "$TESSARY_DATA_DIR, $XDG_DATA_HOME/tessary or\n~/.local/share/tessary)",
                 [&](const char* value, std::string&) {
                     dataDir = value;
                     return true;
                 }},
                {"interstitial-ads", "MODE",
                 "whether a simulated interstitial is ready: always (default), never or\nalternate (yes and no in "
                 "turn); also $TESSARY_INTERSTITIAL_ADS",
                 readiness("--interstitial-ads", interstitials)},
                {"rewarded-ads", "MODE", "the same for rewarded videos; also $TESSARY_REWARDED_ADS",
                 readiness("--rewarded-ads", rewarded)},
                {"ad-seconds", "S",
                 "how long a simulated rewarded video runs before it has earned its\nreward (default 5; an "
                 "interstitial may close after 3 s or S if shorter)",
                 [&](const char* value, std::string& why) {
                     char* end = nullptr;
                     adSeconds = std::strtod(value, &end);
                     if (end != value && !*end && adSeconds >= 0.5 && adSeconds <= 60) return true;
                     why = std::string("--ad-seconds takes 0.5 to 60, not '") + value + "'";
                     return false;
                 }},
                {"replay", "CODE",
                 "play a game's replay code back in the window (what Share's link\ncarries after #replay=); the "
                 "player's own data is not touched",
                 [&](const char* value, std::string&) {
                     replayCode = value;
                     return true;
                 }},
                {"selftest", nullptr,
                 "drag a block, minimise, restore and close by synthetic events; exit 0 if\nthe game saw each of "
                 "them (network requests are recorded, not sent)",
                 flag(selfTest)},
                {"selftest-host", "SHOTS",
                 "watch a rewarded video, click and close an interstitial, open the\nleaderboard and share, by "
                 "synthetic events; pictures go to SHOTS",
                 [&](const char* value, std::string&) {
                     hostSelfTest = true;
                     hostShots = value;
                     return true;
                 }},
                {"report-first-frame", nullptr,
                 "print when the first frame, and the play scene's first, were\npresented, in seconds since "
                 "the process started, and the loading\nscreen's longest frame (bench/desktop-process.sh reads it)",
                 flag(reportFirstFrame)},
            },
        .notes = "Keys: Esc or P pause and resume, Backspace undoes, H asks for a hint.\n",
    };
    // The environment first; a flag on the command line wins.
    for (const auto& [variable, out] : {std::pair{"TESSARY_INTERSTITIAL_ADS", &interstitials}, std::pair{"TESSARY_REWARDED_ADS", &rewarded}}) {
        const char* v = std::getenv(variable);
        std::string why;
        if (v && *v && !readiness(variable, *out)(v, why)) {
            std::cerr << "tessary: " << why << "\n";
            tools::printUsage(commandLine, std::cerr);
            return 2;
        }
    }
    std::vector<std::string> operands;
    if (const std::optional<int> status = tools::parseCommandLine(commandLine, argc, argv, operands)) return *status;
    if (selfTest && hostSelfTest) {
        std::cerr << "tessary: one self test at a time\n";
        tools::printUsage(commandLine, std::cerr);
        return 2;
    }
    const bool anySelfTest = selfTest || hostSelfTest;

    // One window per data folder: a second one would later put its own game over the first's.
    const DataFolderLock folderLock(GameIdentity::dataDir(dataDir));
    if (folderLock.state() == DataFolderLock::State::Busy) {
        std::cerr << "tessary: " << DataFolderLock::busyLine(GameIdentity::dataDir(dataDir)) << "\n";
        return 1;
    }

    // SDL_mixer loads on a thread of its own while the window opens; the loading screen's
    // sound is its first use.
    auto audio = std::make_shared<SdlMixerAudio>();
    // Pictures are decoded when first drawn, and the renderer lets their pixels go once GL
    // has them: memory holds the encoded files, not a second copy of every picture.
    FileUtils::instance().setRoot(tools::contentRoot());  // found wherever the window is started
    TextureCache::instance().setDecodeOnFirstUse(true);
    // Those of the first frame decode on other threads while the window and GL start.
    LoadingScene::decodePicturesAhead();

    std::string error;
    GameApp::getInstance()->initGLContextAttrs();
    std::unique_ptr<DesktopWindow> window = DesktopWindow::open("Tessary", Size(GameApp::kDesignWidth, GameApp::kDesignHeight),
                                                                Director::instance().getSurfaceAttributes(), error,
                                                                desktop::rememberedWindowSize(GameIdentity::dataDir(dataDir)));
    if (!window) {
        std::cerr << "tessary: " << error << "\n";
        return 1;
    }
    // A closed terminal or a kill quits through the same saving path as closing the window.
    exit_signals::installSignalHandlers();
    std::unique_ptr<Gles2Renderer> renderer = Gles2Renderer::create(error);
    if (!renderer) {
        std::cerr << "tessary: " << error << "\n";
        return 1;
    }

    // The window is the game's view.
    Director::instance().createView("Tessary");
    // The task bar's icon; a window without one is no reason to stop.
    if (Image icon; readPng(FileUtils::instance().fullPath("res/icon/window.png"), icon, error)) window->setIcon(icon.width, icon.height, icon.rgba);
    Services& services = Services::instance();
    auto settings = std::make_shared<SettingsStore>(GameIdentity::dataDir(dataDir), GameIdentity::kAppName);
    services.setSettings(settings);
    services.setAudio(audio);
    services.setPlatform(std::make_shared<FixedPlatform>(Platform::Linux));
    // The self tests are tests: they must not reach out to the network.
    if (!anySelfTest) services.setHttp(std::make_shared<CurlHttpClient>(CurlHttpOptions{.userAgent = GameIdentity::kUserAgent}));
    // Store pages open in the desktop's browser (not from the self tests, which must not).
    if (!anySelfTest) services.setUrlOpener(std::make_shared<XdgOpenUrlOpener>());
    DesktopHost::Options hostOptions;
    hostOptions.dataDir = GameIdentity::dataDir(dataDir);
    hostOptions.version = TESSARY_VERSION;
    hostOptions.interstitials = interstitials;
    hostOptions.rewarded = rewarded;
    hostOptions.rewardedSeconds = adSeconds;
    hostOptions.interstitialSeconds = std::min(3.0, adSeconds);
    hostOptions.copyToClipboard = [](const std::string& text) { return DesktopWindow::setClipboardText(text); };
    auto host = std::make_shared<DesktopHost>(hostOptions);
    setHost(host);
    // A picture missing from a damaged install shows as a coloured block, not a hole.
    setDrawMissingPicturesAsColour(true);

    if (replayCode) {
        ReplayViewer& viewer = ReplayViewer::instance();
        viewer.lineObserver = [](const std::string& line) {
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
        };
        std::string why;
        // Refused: the line here and over the player's own game, which starts as always.
        if (!viewer.open(*replayCode, why)) std::cerr << "tessary: " << why << "\n";
    }

    int status = 0;
    {
        DesktopApp app(*window, *renderer, *host);
        exit_signals::onLostDisplay([&app] { app.shutDown(); });
        if (reportFirstFrame) app.reportFirstFrame();
        // A launch that cannot go on shows its error screen (set up by the game) for a while.
        const bool launched = app.launch();
        std::optional<SelfTest> test;
        if (selfTest && launched) test.emplace(*window, [&app](Vec2 p) { return app.designToWindow(p); });
        std::optional<HostSelfTest> hostTest;
        if (hostSelfTest && launched)
            hostTest.emplace(*window, *host, hostShots, [&app](Vec2 p) { return app.designToWindow(p); },
                             [&app](const std::string& path) { app.shootNextFrame(path); });
        double last = window->seconds();
        double errorShownAt = -1;
        while (!app.quitting() && !exit_signals::pending()) {
            WindowEvent e;
            // Minimised, nothing is drawn or stepped: wait for the window's events instead.
            while (window->pollEvent(e, app.inBackground() && !test ? 0.1 : 0)) {
                app.handle(e);
                if (app.quitting()) break;
            }
            if (test) test->afterEvents();
            if (hostTest) hostTest->afterEvents();
            if (app.quitting()) break;
            const double now = window->seconds();
            if (!GameApp::getInstance()->launchError().empty()) {
                if (errorShownAt < 0) {
                    errorShownAt = now;
                    std::cerr << "tessary: the game cannot start: " << GameApp::getInstance()->launchError() << "\n";
                    test.reset();
                    hostTest.reset();
                } else if (now - errorShownAt > (selfTest ? 0.5 : kErrorScreenSeconds)) {
                    break;
                }
            }
            app.frame(now - last);
            last = now;
            // Paced even with vsync on: some drivers accept a swap interval and ignore it.
            // The margin keeps a real vsync wait from being overslept into the next one.
            const double spare = kFrame - (window->seconds() - now) - (window->hasVsync() ? 0.002 : 0);
            if (spare > 0) DesktopWindow::sleep(spare);
        }
        if (!GameApp::getInstance()->launchError().empty()) {
            status = 1;
        } else {
            app.shutDown();
            desktop::rememberWindowSize(GameIdentity::dataDir(dataDir), window->windowedSize());
            if (hostTest && !hostTest->passed()) {
                std::cerr << "tessary: selftest-host failed: " << (hostTest->finished() ? hostTest->failure() : "the window closed early") << "\n";
                status = 1;
            } else if (hostTest) {
                std::printf("selftest-host: passed\n");
            }
            if (test && !test->passed()) {
                std::cerr << "tessary: selftest failed: " << (test->finished() ? test->failure() : "the window closed early") << "\n";
                status = 1;
            } else if (test) {
                // What a fresh start would read must be everything the game had set.
                const SettingsStore reread(GameIdentity::dataDir(dataDir), GameIdentity::kAppName);
                if (reread.all() != settings->all() || reread.texts() != settings->texts()) {
                    std::cerr << "tessary: selftest failed: the settings file lacks values the game had set\n";
                    status = 1;
                } else {
                    std::printf("selftest: closing quit cleanly with every setting on disk\n");
                }
            }
        }
    }
    exit_signals::onLostDisplay(nullptr);
    // Scenes first (their sprites hold textures the renderer may still hold), then GL, then SDL.
    Director::instance().reset();
    renderer.reset();
    setHost(nullptr);
    services.reset();
    window.reset();
    if (const int signal = exit_signals::pending()) exit_signals::endBy(signal, status);
    return status;
}
