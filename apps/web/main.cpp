// tessary on the web: the game on a WebGL1 canvas, played with the mouse or fingers, one frame
// per animation frame of the browser through the same frame function as the desktop window.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "Classes/GameApp.h"
#include "Classes/GameIdentity.h"
#include "Classes/GameScene.h"
#include "Classes/HostBridge.h"
#include "apps/common/tap_target.h"
#include "engine/backends/gles2_renderer.h"
#include "engine/backends/web/fetch_http_client.h"
#include "engine/backends/web/local_storage_settings.h"
#include "engine/backends/web/web_audio.h"
#include "engine/backends/web/web_input.h"
#include "engine/backends/web/web_page.h"
#include "engine/content/file_utils.h"
#include "engine/content/texture_cache.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/recording_services.h"
#include "engine/render/frame_signature.h"
#include "engine/render/stand_in_look.h"
#include "engine/render/viewport_fit.h"
#include "engine/services.h"
#include "engine/settings_store.h"
#include "host/ScriptedHost.h"

using namespace engine;

namespace {

constexpr const char* kCanvas = "#canvas";
constexpr const char* kDataFolder = "/data";

// The logging server and the probes come from the page's address (?log=…&probe1=…&probe2=…);
// an empty value turns one off. No records by default: 127.0.0.1 on a phone is the phone.
void takeAddressesFromPage() {
    const std::optional<std::string> logServer = pageQueryValue("log");
    setenv("TESSARY_LOG_SERVER", logServer ? logServer->c_str() : "", 1);
    if (const auto probe = pageQueryValue("probe1")) setenv("TESSARY_PROBE_URL1", probe->c_str(), 1);
    if (const auto probe = pageQueryValue("probe2")) setenv("TESSARY_PROBE_URL2", probe->c_str(), 1);
}

std::set<std::string> probeAddresses() {
    std::set<std::string> probes;
    for (const char* name : {"TESSARY_PROBE_URL1", "TESSARY_PROBE_URL2"}) {
        const char* value = std::getenv(name);
        if (value && *value) probes.insert(value);
    }
    probes.insert(TESSARY_PROBE_URL1);
    probes.insert(TESSARY_PROBE_URL2);
    return probes;
}

class WebApp {
public:
    bool launch(std::string& error) {
        EmscriptenWebGLContextAttributes attrs;
        emscripten_webgl_init_context_attributes(&attrs);
        attrs.majorVersion = 1;
        attrs.minorVersion = 0;
        attrs.alpha = EM_FALSE;
        attrs.antialias = EM_FALSE;
        attrs.depth = EM_FALSE;
        attrs.stencil = EM_FALSE;
        context_ = emscripten_webgl_create_context(kCanvas, &attrs);
        if (context_ <= 0) {
            error = "this browser could not make a WebGL context";
            return false;
        }
        emscripten_webgl_make_context_current(context_);
        renderer_ = Gles2Renderer::create(error);
        if (!renderer_) return false;
        input_ = std::make_unique<WebInput>(kCanvas);

        drawable_ = fitCanvasToWindow(kCanvas);
        if (!GameApp::getInstance()->applicationDidFinishLaunching(drawable_)) {
            error = "the game could not start";
            return false;
        }
        const View& view = Director::instance().view();
        launchArea_ = Rect(view.getVisibleOrigin(), view.getVisibleSize());
        layOut();
        onPageVisibility([this](bool hidden) { hidden ? toBackground() : toForeground(); });
        last_ = emscripten_get_now();
        return true;
    }

    void frame() {
        const double now = emscripten_get_now();
        const double elapsed = (now - last_) / 1000;
        last_ = now;
        const Size drawable = fitCanvasToWindow(kCanvas);
        if (drawable.width != drawable_.width || drawable.height != drawable_.height) {
            drawable_ = drawable;
            layOut();
            gate_.forget();
        }
        for (const PointerEvent& e : input_->take()) handle(e);
        if (background_) return;
        Director& director = Director::instance();
        director.tickRealTime(elapsed);
        list_.clear();
        buildDrawList(director.getRunningScene(), list_);
        // An animation frame that draws nothing leaves the canvas as it was presented: a
        // frame equal to the last one costs no drawing.
        signature_.clear();
        signature_.setTarget(static_cast<int>(drawable_.width), static_cast<int>(drawable_.height));
        signature_.addPass(list_, viewport_);
        uploadDecodedPictures();
        if (!gate_.mustDraw(signature_)) return;
        renderer_->clearTarget(static_cast<int>(drawable_.width), static_cast<int>(drawable_.height));
        renderer_->render(list_, viewport_);
        if (!firstFrameShown_) {
            firstFrameShown_ = true;
            EM_ASM({
                Module.tessaryFirstFrame = performance.now();
                console.log('tessary: first frame ' + Math.round(Module.tessaryFirstFrame) + ' ms after the page started loading');
                if (Module.tessaryFirstFrameShown) Module.tessaryFirstFrameShown();
            });
            if (audio_) audio_->allowMusicLoading();
        }
        if (!playSceneShown_ && pGameScene && director.getRunningScene() == pGameScene) {
            playSceneShown_ = true;
            // For the measures of a slow network (bench/web-slow-network.sh).
            EM_ASM({ Module.tessaryPlaySceneFrame = performance.now(); });
        }
    }

    void setAudio(std::shared_ptr<WebAudio> audio) { audio_ = std::move(audio); }
    // The canvas lost what it showed (a restored WebGL context): the next frame is drawn.
    void redrawNextFrame() { gate_.forget(); }

    // Design point to CSS pixels of the page; the browser tests aim their touches with it.
    Vec2 designToCss(Vec2 design) const {
        const Vec2 frame = Director::instance().view().designToFrame(design);
        const float top = drawable_.height - static_cast<float>(viewport_.y + viewport_.height);
        const double ratio = devicePixelRatio();
        return Vec2(static_cast<float>((frame.x + static_cast<float>(viewport_.x)) / ratio),
                    static_cast<float>((frame.y + top) / ratio));
    }

private:
    void handle(const PointerEvent& e) {
        TouchDispatcher& touch = Director::instance().touchDispatcher();
        const Vec2 at = toDesign(e.css);
        switch (e.kind) {
            case PointerEvent::Kind::Down:
                if (background_ || touch.isTouchDown(e.id)) break;
                touch.touchBegan(e.id, at);
                break;
            case PointerEvent::Kind::Move:
                if (touch.isTouchDown(e.id)) touch.touchMoved(e.id, at);
                break;
            case PointerEvent::Kind::Up:
                if (touch.isTouchDown(e.id)) touch.touchEnded(e.id, at);
                break;
            case PointerEvent::Kind::Cancel:
                if (touch.isTouchDown(e.id)) touch.touchCancelled(e.id, at);
                break;
        }
    }

    void toBackground() {
        if (background_) return;
        background_ = true;
        Director::instance().touchDispatcher().cancelAll();
        GameApp::getInstance()->applicationDidEnterBackground();
        Services::instance().settings().flush();
    }

    void toForeground() {
        gate_.forget();
        if (!background_) return;
        background_ = false;
        last_ = emscripten_get_now();  // hidden time is the wall clock's business, not frames'
        GameApp::getInstance()->applicationWillEnterForeground();
    }

    // Pictures are decoded while the loading screen runs, long before the play scene draws
    // them; each goes to the GPU as soon as it is decoded, so its pixels leave the wasm heap
    // at once instead of all of them waiting there together.
    void uploadDecodedPictures() {
        TextureCache::instance().forEach([this](Texture& t) {
            if (!t.pixels.empty() && !renderer_->isResident(&t)) renderer_->upload(&t);
        });
    }

    void layOut() {
        viewport_ = fitViewport(static_cast<int>(drawable_.width), static_cast<int>(drawable_.height), launchArea_);
        View& view = Director::instance().view();
        view.setFrameSize(Size(static_cast<float>(viewport_.width), static_cast<float>(viewport_.height)));
        viewport_.area = Rect(view.getVisibleOrigin(), view.getVisibleSize());
    }

    Vec2 toDesign(Vec2 css) const {
        const double ratio = devicePixelRatio();
        const Vec2 pixel(static_cast<float>(css.x * ratio), static_cast<float>(css.y * ratio));
        return Director::instance().view().frameToDesign(drawableToViewportFrame(pixel, viewport_, static_cast<int>(drawable_.height)));
    }

    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
    std::unique_ptr<Gles2Renderer> renderer_;
    std::unique_ptr<WebInput> input_;
    std::shared_ptr<WebAudio> audio_;
    Size drawable_;
    Rect launchArea_;
    Viewport viewport_;
    DrawList list_;
    FrameSignature signature_;
    PresentGate gate_;
    double last_ = 0;
    bool background_ = false;
    bool firstFrameShown_ = false;
    bool playSceneShown_ = false;
};

WebApp* gApp = nullptr;

void frame() { gApp->frame(); }

}  // namespace

// Small windows into the running game for the browser tests.
extern "C" {
EMSCRIPTEN_KEEPALIVE int tessary_game_state() { return pGameScene ? static_cast<int>(pGameScene->gameState) : -1; }
EMSCRIPTEN_KEEPALIVE int tessary_game_busy() { return pGameScene && pGameScene->gameIsBusy() ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE float tessary_cell_css(int row, int col, int axis) {
    if (!gApp || !pGameScene || row < 0 || row >= 10 || col < 0 || col >= 8) return -1;
    const Vec2 css = gApp->designToCss(pGameScene->geometry.cellPos[static_cast<size_t>(row)][static_cast<size_t>(col)]);
    return axis == 0 ? css.x : css.y;
}
// The centre of the first shown node of that name, as the runner's `tap` finds it; -1 if none.
EMSCRIPTEN_KEEPALIVE float tessary_node_css(const char* name, int axis) {
    Node* node = gApp ? tools::findTapTarget(Director::instance().getRunningScene(), name) : nullptr;
    if (!node) return -1;
    const Vec2 css = gApp->designToCss(tools::nodeCentre(node));
    return axis == 0 ? css.x : css.y;
}
EMSCRIPTEN_KEEPALIVE float tessary_design_to_css(float x, float y, int axis) {
    if (!gApp) return -1;
    const Vec2 css = gApp->designToCss(Vec2(x, y));
    return axis == 0 ? css.x : css.y;
}
}

int main() {
    logToConsole();
    takeAddressesFromPage();
    FileUtils::instance().setRoot("");
    Services& services = Services::instance();
    mirrorSettingsToLocalStorage(kDataFolder, GameIdentity::kWebSettingsKey);
    services.setSettings(std::make_shared<SettingsStore>(kDataFolder, GameIdentity::kAppName));
    auto audio = std::make_shared<WebAudio>();
    services.setAudio(audio);
    services.setPlatform(std::make_shared<FixedPlatform>(Platform::Web));
    services.setHttp(std::make_shared<FetchHttpClient>(probeAddresses()));
    services.setUrlOpener(std::make_shared<WindowOpenUrlOpener>());
    setHost(std::make_shared<ScriptedHost>());
    setDrawMissingPicturesAsColour(true);

    static WebApp app;
    gApp = &app;
    app.setAudio(audio);
    std::string error;
    if (!app.launch(error)) {
        log("tessary: %s", error.c_str());
        // Said on the page too: a player sees no console.
        EM_ASM({
            var status = document.getElementById('status') || document.body.appendChild(document.createElement('div'));
            status.id = 'status';
            status.textContent = 'Tessary cannot run here: ' + UTF8ToString($0) + '.';
        }, error.c_str());
        return 1;
    }
    emscripten_set_main_loop(frame, 0, 0);
    return 0;
}
