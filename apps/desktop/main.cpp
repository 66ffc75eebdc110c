// tessary: the game in a desktop window (SDL2 with GLES2), played with the mouse in real time.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "Classes/GameApp.h"
#include "Classes/HostBridge.h"
#include "engine/backends/desktop_window.h"
#include "engine/backends/gles2_renderer.h"
#include "engine/backends/sdl_mixer_audio.h"
#include "engine/backends/xdg_open_url_opener.h"
#include "engine/content/file_utils.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/net/curl_http_client.h"
#include "engine/recording_services.h"
#include "engine/render/stand_in_look.h"
#include "engine/render/viewport_fit.h"
#include "engine/services.h"
#include "engine/settings_store.h"
#include "host/ScriptedHost.h"
#include "selftest.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr int kTouchId = 0;
// How long the error screen of a launch that cannot go on stays up.
constexpr double kErrorScreenSeconds = 10;

int usage(std::ostream& out, int status) {
    out << "usage: tessary [--data-dir DIR] [--selftest]\n"
           "  --data-dir DIR  where the settings and the saved game live (default: the data folder,\n"
           "                  $TESSARY_DATA_DIR, $XDG_DATA_HOME/tessary or ~/.local/share/tessary)\n"
           "  --selftest      drag a block, minimise, restore and close by synthetic events; exit 0 if\n"
           "                  the game saw each of them (network requests are recorded, not sent)\n";
    return status;
}

// The folder that holds res/: the working directory, else the checkout this was built from,
// so the window finds the game's content wherever it is started.
std::string contentRoot() {
    std::error_code ec;
    if (std::filesystem::is_directory("res", ec)) return "";
#ifdef TESSARY_SOURCE_DIR
    if (std::filesystem::is_directory(std::filesystem::path(TESSARY_SOURCE_DIR) / "res", ec)) return TESSARY_SOURCE_DIR;
#endif
    return "";
}

class DesktopApp {
public:
    DesktopApp(DesktopWindow& window, Gles2Renderer& renderer) : window_(window), renderer_(renderer) {}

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
                break;
            case WindowEvent::Kind::Minimised:
                if (background_) break;
                background_ = true;
                // The game knows only ends, not cancels: a drag cut short lands where it was.
                if (touch.isTouchDown(kTouchId)) touch.touchEnded(kTouchId, lastTouch_);
                GameApp::getInstance()->applicationDidEnterBackground();
                break;
            case WindowEvent::Kind::Restored:
                if (!background_) break;
                background_ = false;
                GameApp::getInstance()->applicationWillEnterForeground();
                break;
            case WindowEvent::Kind::Resized:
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
        list_.clear();
        buildDrawList(director.getRunningScene(), list_);
        const Size drawable = window_.drawableSize();
        renderer_.clearTarget(static_cast<int>(drawable.width), static_cast<int>(drawable.height));
        renderer_.render(list_, viewport_);
        window_.present();
    }

    // Closing is the app going away: save as the phone would on its way to the background.
    void shutDown() {
        if (!background_) GameApp::getInstance()->applicationDidEnterBackground();
        if (SettingsStore* store = Services::instance().settings()) store->flush();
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
    void layOut() {
        const Size drawable = window_.drawableSize();
        viewport_ = fitViewport(static_cast<int>(drawable.width), static_cast<int>(drawable.height), launchArea_);
        // The view keeps its policy; its frame is the viewport, so touches map as drawing does.
        View& view = Director::instance().view();
        view.setFrameSize(Size(static_cast<float>(viewport_.width), static_cast<float>(viewport_.height)));
        viewport_.area = Rect(view.getVisibleOrigin(), view.getVisibleSize());
    }

    Vec2 toDesign(Vec2 drawablePixel) const {
        const Size drawable = window_.drawableSize();
        return Director::instance().view().frameToDesign(drawableToViewportFrame(drawablePixel, viewport_, static_cast<int>(drawable.height)));
    }

    DesktopWindow& window_;
    Gles2Renderer& renderer_;
    Rect launchArea_;
    Viewport viewport_;
    DrawList list_;
    Vec2 lastTouch_;
    bool background_ = false;
    bool quit_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    std::string dataDir;
    bool selfTest = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--data-dir" && i + 1 < argc) {
            dataDir = argv[++i];
        } else if (arg == "--selftest") {
            selfTest = true;
        } else if (arg == "-h" || arg == "--help") {
            return usage(std::cout, 0);
        } else {
            std::cerr << "tessary: unknown argument '" << arg << "'\n";
            return usage(std::cerr, 2);
        }
    }

    std::string error;
    GameApp::getInstance()->initGLContextAttrs();
    std::unique_ptr<DesktopWindow> window = DesktopWindow::open("Tessary", Size(GameApp::kDesignWidth, GameApp::kDesignHeight),
                                                                Director::instance().getSurfaceAttributes(), error);
    if (!window) {
        std::cerr << "tessary: " << error << "\n";
        return 1;
    }
    std::unique_ptr<Gles2Renderer> renderer = Gles2Renderer::create(error);
    if (!renderer) {
        std::cerr << "tessary: " << error << "\n";
        return 1;
    }

    // The window is the game's view.
    Director::instance().createView("Tessary");
    FileUtils::instance().setRoot(contentRoot());
    Services& services = Services::instance();
    auto settings = std::make_shared<SettingsStore>(resolveDataDir(dataDir));
    services.setSettings(settings);
    services.setAudio(std::make_shared<SdlMixerAudio>());
    services.setPlatform(std::make_shared<FixedPlatform>(Platform::Linux));
    // The self test is a test: it must not reach out to the network.
    if (!selfTest) services.setHttp(std::make_shared<CurlHttpClient>());
    // Store pages open in the desktop's browser (not from the self test, which must not).
    if (!selfTest) services.setUrlOpener(std::make_shared<XdgOpenUrlOpener>());
    auto host = std::make_shared<ScriptedHost>();
    setHost(host);
    // A picture missing from a damaged install shows as a coloured block, not a hole.
    setDrawMissingPicturesAsColour(true);

    int status = 0;
    {
        DesktopApp app(*window, *renderer);
        // A launch that cannot go on shows its error screen (set up by the game) for a while.
        const bool launched = app.launch();
        std::optional<SelfTest> test;
        if (selfTest && launched) test.emplace(*window, [&app](Vec2 p) { return app.designToWindow(p); });
        double last = window->seconds();
        double errorShownAt = -1;
        while (!app.quitting()) {
            WindowEvent e;
            // Minimised, nothing is drawn or stepped: wait for the window's events instead.
            while (window->pollEvent(e, app.inBackground() && !test ? 0.1 : 0)) {
                app.handle(e);
                if (app.quitting()) break;
            }
            if (test) test->afterEvents();
            if (app.quitting()) break;
            const double now = window->seconds();
            if (!GameApp::getInstance()->launchError().empty()) {
                if (errorShownAt < 0) {
                    errorShownAt = now;
                    std::cerr << "tessary: the game cannot start: " << GameApp::getInstance()->launchError() << "\n";
                    test.reset();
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
            if (test && !test->passed()) {
                std::cerr << "tessary: selftest failed: " << (test->finished() ? test->failure() : "the window closed early") << "\n";
                status = 1;
            } else if (test) {
                // What a fresh start would read must be everything the game had set.
                const SettingsStore reread(resolveDataDir(dataDir));
                if (reread.all() != settings->all()) {
                    std::cerr << "tessary: selftest failed: the settings file lacks values the game had set\n";
                    status = 1;
                } else {
                    std::printf("selftest: closing quit cleanly with every setting on disk\n");
                }
            }
        }
    }
    // Scenes first (their sprites hold textures the renderer may still hold), then GL, then SDL.
    Director::instance().reset();
    renderer.reset();
    setHost(nullptr);
    services.reset();
    window.reset();
    return status;
}
