// tessary on the web: the game on a WebGL1 canvas, played with the mouse or fingers, one frame
// per animation frame of the browser through the same frame function as the desktop window.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "Classes/GameApp.h"
#include "Classes/GameIdentity.h"
#include "Classes/GameScene.h"
#include "Classes/HostBridge.h"
#include "Classes/ReplayViewer.h"
#include "apps/common/in_view.h"
#include "apps/common/game_keys.h"
#include "apps/common/tap_target.h"
#include "engine/backends/gles2_renderer.h"
#include "engine/backends/web/browser_pictures.h"
#include "engine/backends/web/browser_services.h"
#include "engine/backends/web/web_content_stages.h"
#include "engine/backends/web/fetch_http_client.h"
#include "engine/backends/web/local_storage_settings.h"
#include "engine/backends/web/web_audio.h"
#include "engine/backends/web/web_input.h"
#include "engine/backends/web/web_page.h"
#include "engine/content/file_utils.h"
#include "engine/content/image_codec.h"
#include "engine/content/texture_cache.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/recording_services.h"
#include "engine/render/frame_signature.h"
#include "engine/render/stand_in_look.h"
#include "engine/render/viewport_fit.h"
#include "engine/services.h"
#include "engine/settings_store.h"
#include "host/WebHost.h"

using namespace engine;

namespace {

constexpr const char* kCanvas = "#canvas";
constexpr const char* kDataFolder = "/data";
constexpr int kKeyTouchId = -1;  // fingers are 1 and up, the mouse 0

// The logging server and the probes come from the page's address (?log=…&probe1=…&probe2=…);
// an empty value turns one off. No records by default: 127.0.0.1 on a phone is the phone. A
// probe the build gives as a path ("/") is that page of the site itself, so a page opened
// with nothing in its address asks no host but its own.
void takeAddressesFromPage() {
    const std::optional<std::string> logServer = pageQueryValue("log");
    setenv("TESSARY_LOG_SERVER", logServer ? logServer->c_str() : "", 1);
    const std::pair<const char*, const char*> probes[] = {{"probe1", TESSARY_PROBE_URL1}, {"probe2", TESSARY_PROBE_URL2}};
    const char* variables[] = {"TESSARY_PROBE_URL1", "TESSARY_PROBE_URL2"};
    for (size_t i = 0; i < 2; ++i) {
        const std::string built = probes[i].second;
        if (const auto probe = pageQueryValue(probes[i].first)) setenv(variables[i], probe->c_str(), 1);
        else if (!built.empty() && built[0] == '/') setenv(variables[i], (pageOrigin() + built).c_str(), 1);
    }
}

// Gathers the addresses the HTTP client is given: the two built in, plus the non-empty ones from
// the environment, with duplicates merged by the set. It has to run after takeAddressesFromPage,
// or the page's own probes would be absent.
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

// The page's host, set up from the address (?interstitial-ads=…&rewarded-ads=…&ad-seconds=…)
// as the desktop's from its flags.
std::shared_ptr<WebHost> makeHost() {
    WebHost::Options options;
    options.version = TESSARY_VERSION;
    std::string problems;
    WebHost::readAdSettings([](const std::string& name) { return pageQueryValue(name); }, options, problems);
    if (!problems.empty()) log("tessary: %s(left at the defaults)", problems.c_str());
    options.page.load = [](const std::string& key) { return localStorageItem(key); };
    options.page.store = [](const std::string& key, const std::string& value) { return setLocalStorageItem(key, value); };
    options.page.randomId = [] { return randomHexFromCrypto(16); };
    options.page.address = [] { return pageAddress(); };
    options.page.share = [](const std::string& text, std::function<void(WebHost::ShareOutcome)> done) {
        shareText(text, [done = std::move(done)](ShareOutcome outcome) { done(static_cast<WebHost::ShareOutcome>(outcome)); });
    };
    return std::make_shared<WebHost>(std::move(options));
}

class WebApp {
public:
    explicit WebApp(WebHost& host) : host_(host) {}

    bool launch(std::string& error) {
        EmscriptenWebGLContextAttributes attrs;
        emscripten_webgl_init_context_attributes(&attrs);
        attrs.majorVersion = 1;
        attrs.minorVersion = 0;
        attrs.alpha = EM_FALSE;
        attrs.antialias = EM_FALSE;
        attrs.depth = EM_FALSE;
        attrs.stencil = EM_FALSE;
        // The renderer is plain WebGL1: turning on each of the browser's extensions (the
        // runtime's default) is a long piece of main-thread work before the first frame.
        attrs.enableExtensionsByDefault = EM_FALSE;
        context_ = emscripten_webgl_create_context(kCanvas, &attrs);
        if (context_ <= 0) {
            error = "this browser could not make a WebGL context";
            return false;
        }
        emscripten_webgl_make_context_current(context_);
        renderer_ = Gles2Renderer::create(error);
        if (!renderer_) return false;
        input_ = std::make_unique<WebInput>(kCanvas);
        input_->claimKeys({"Escape", "p", "P", "Backspace", "h", "H"});

        drawable_ = fitCanvasToWindow(kCanvas);
        if (!GameApp::getInstance()->applicationDidFinishLaunching(drawable_)) {
            error = "the game could not start";
            return false;
        }
        const View& view = Director::instance().view();
        launchArea_ = Rect(view.getVisibleOrigin(), view.getVisibleSize());
        layOut();
        onPageVisibility([this](bool hidden) { hidden ? toBackground() : toForeground(); });
        onWebGlContextLoss(kCanvas, [this] { contextLost(); }, [this] { contextRestored(); });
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
        for (const std::string& key : input_->takeKeys()) {
            tools::GameKey gameKey;
            // A card in front takes no keys, as it takes the pointer.
            if (!background_ && host_.card() == SimulatedHost::Card::None && tools::gameKeyFromName(key, gameKey))
                tools::pressGameKey(gameKey, kKeyTouchId);
        }
        if (background_) return;
        // Content arriving in stages: what waited for it runs before this frame's logic.
        if (!allStagesIn_) allStagesIn_ = takeStageArrivals();
        if (allStagesIn_ && playSceneShown_) allContentIn();
        Director& director = Director::instance();
        director.tickRealTime(elapsed);
        host_.update(std::min(elapsed, 0.25));
        if (!renderer_) return;  // the context is lost: play goes on, drawing waits for it
        if (host_.isBannerShown() != bannerLaidOut_) layOut();
        list_.clear();
        buildDrawList(director.getRunningScene(), list_);
        buildDrawList(host_.overlay(), list_);
        bannerList_.clear();
        if (bannerLaidOut_) buildDrawList(host_.banner(), bannerList_);
        // An animation frame that draws nothing leaves the canvas as it was presented: a
        // frame equal to the last one costs no drawing.
        signature_.clear();
        signature_.setTarget(static_cast<int>(drawable_.width), static_cast<int>(drawable_.height));
        signature_.addPass(list_, viewport_);
        if (bannerLaidOut_) signature_.addPass(bannerList_, bannerViewport_);
        uploadDecodedPictures();
        if (!gate_.mustDraw(signature_)) return;
        renderer_->clearTarget(static_cast<int>(drawable_.width), static_cast<int>(drawable_.height));
        renderer_->render(list_, viewport_);
        if (bannerLaidOut_) renderer_->render(bannerList_, bannerViewport_);
        if (!firstFrameShown_) {
            firstFrameShown_ = true;
            EM_ASM({
                Module.tessaryFirstFrame = performance.now();
                console.log('tessary: first frame ' + Math.round(Module.tessaryFirstFrame) + ' ms after the page started loading');
            });
            // Sound's context is made after this frame, which would otherwise wait for it.
            if (audio_) audio_->startAfterThisFrame();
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

    size_t residentTextures() const { return renderer_ ? renderer_->residentTextures() : 0; }
    int contextRestores() const { return restores_; }
    // The host's banner strip below the game, in CSS pixels (0 while none shows).
    double bannerCssHeight() const { return bannerLaidOut_ ? bannerViewport_.height / devicePixelRatio() : 0.0; }

    // Design point to CSS pixels of the page; the browser tests aim their touches with it.
    Vec2 designToCss(Vec2 design) const {
        const Vec2 frame = Director::instance().view().designToFrame(design);
        // Viewport y counts from the bottom of the canvas and page y from the top, hence the flip.
        // With a drawable height of 1600, viewport x 40, y 100 and height 1400, top is 100; at a
        // pixel ratio of 2, frame point (10, 20) becomes CSS (25, 60).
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
                // An ad or the leaderboard in front takes the pointer; the game sees none.
                if (host_.pointerDown(at)) break;
                touch.touchBegan(e.id, at);
                break;
            case PointerEvent::Kind::Move:
                if (touch.isTouchDown(e.id)) touch.touchMoved(e.id, at);
                break;
            case PointerEvent::Kind::Up:
                if (touch.isTouchDown(e.id)) touch.touchEnded(e.id, at);
                else host_.pointerUp(at);
                break;
            case PointerEvent::Kind::Cancel:
                if (touch.isTouchDown(e.id)) touch.touchCancelled(e.id, at);
                break;
        }
    }

    void contextLost() {
        log("tessary: the WebGL context was lost; drawing waits for it to come back");
        if (!renderer_) return;
        renderer_->forgetLostContext();
        renderer_.reset();
    }

    // A new renderer on the restored context; every texture is uploaded again on first use,
    // from its pixel source (the picture's encoded bytes, a glyph page's glyphs).
    void contextRestored() {
        emscripten_webgl_make_context_current(context_);
        std::string error;
        renderer_ = Gles2Renderer::create(error);
        if (!renderer_) {
            log("tessary: the restored WebGL context cannot draw: %s", error.c_str());
            return;
        }
        ++restores_;
        gate_.forget();  // the new context's canvas holds nothing of the last frame
        log("tessary: the WebGL context is back; textures are uploaded again");
    }

    // The play scene is up (so the loading screen has asked for the music) and every content
    // stage is in: the music may load now (it would have slowed the stages), and once it has,
    // the page registers its worker, whose install then finds in the browser's cache all the
    // page fetched.
    void allContentIn() {
        if (contentAnnounced_) return;
        contentAnnounced_ = true;
        if (audio_) audio_->allowMusicLoading();
        EM_ASM({ if (Module.tessaryContentIn) Module.tessaryContentIn(); });
    }

    // A repeated notice does nothing. The order matters: held touches are cancelled before the
    // game is told, and the settings are flushed last so that they include what the game stores on
    // its way out. A hidden page may be closed without another notice.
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

    // Pictures are loaded while the loading screen runs, long before the play scene draws
    // them; each goes to the GPU as soon as it is there (decoded by the browser, or holding
    // pixels), so no pixels wait in the wasm heap or bitmaps in the page's memory together.
    void uploadDecodedPictures() {
        TextureCache::instance().forEach([this](Texture& t) {
            if ((!t.pixels.empty() || t.hasDirectUpload()) && !renderer_->isResident(&t)) renderer_->upload(&t);
        });
    }

    void layOut() {
        const int width = static_cast<int>(drawable_.width), height = static_cast<int>(drawable_.height);
        bannerLaidOut_ = host_.isBannerShown();
        if (bannerLaidOut_) {
            const SimulatedHost::BannerLayout laidOut = SimulatedHost::layOutWithBanner(width, height, launchArea_);
            viewport_ = laidOut.game;
            bannerViewport_ = laidOut.banner;
        } else {
            viewport_ = fitViewport(width, height, launchArea_);
        }
        View& view = Director::instance().view();
        view.setFrameSize(Size(static_cast<float>(viewport_.width), static_cast<float>(viewport_.height)));
        viewport_.area = Rect(view.getVisibleOrigin(), view.getVisibleSize());
        host_.layOut(view.getVisibleOrigin(), view.getVisibleSize());
    }

    // The reverse of designToCss: CSS pixels times the pixel ratio give canvas pixels, which are
    // moved into the viewport and then into design units. At a ratio of 2, CSS (25, 60) is canvas
    // pixel (50, 120).
    Vec2 toDesign(Vec2 css) const {
        const double ratio = devicePixelRatio();
        const Vec2 pixel(static_cast<float>(css.x * ratio), static_cast<float>(css.y * ratio));
        return Director::instance().view().frameToDesign(drawableToViewportFrame(pixel, viewport_, static_cast<int>(drawable_.height)));
    }

    WebHost& host_;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
    std::unique_ptr<Gles2Renderer> renderer_;
    std::unique_ptr<WebInput> input_;
    std::shared_ptr<WebAudio> audio_;
    Size drawable_;
    Rect launchArea_;
    Viewport viewport_;
    Viewport bannerViewport_;
    bool bannerLaidOut_ = false;
    DrawList list_;
    DrawList bannerList_;
    FrameSignature signature_;
    PresentGate gate_;
    double last_ = 0;
    bool background_ = false;
    bool firstFrameShown_ = false;
    bool allStagesIn_ = false;
    bool contentAnnounced_ = false;
    int restores_ = 0;
    bool playSceneShown_ = false;
};

WebApp* gApp = nullptr;
WebHost* gHost = nullptr;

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
EMSCRIPTEN_KEEPALIVE int tessary_map_cell(int row, int col) {
    if (!pGameScene || row < 0 || row >= 10 || col < 0 || col >= 8) return -1;
    return pGameScene->map[static_cast<size_t>(row)][static_cast<size_t>(col)];
}
// Whether a block is held by a finger (picked up and not yet let go or put back).
EMSCRIPTEN_KEEPALIVE int tessary_holding() { return pGameScene && pGameScene->pressingBlock ? 1 : 0; }
// The cards and bars with something in the visible area, by name, joined by spaces.
// The banner strip's height in CSS pixels: the game's own area ends above it.
EMSCRIPTEN_KEEPALIVE double tessary_banner_css_height() { return gApp ? gApp->bannerCssHeight() : 0.0; }
EMSCRIPTEN_KEEPALIVE const char* tessary_layers_in_view() {
    static std::string names;
    names.clear();
    if (pGameScene)
        for (const std::string& n : tools::layersInView(*pGameScene)) names += (names.empty() ? "" : " ") + n;
    return names.c_str();
}
// The host's card and list, the hint and undo counts, the pause, and the renderer, as JSON.
EMSCRIPTEN_KEEPALIVE const char* tessary_host_status() {
    static std::string out;
    if (!gHost || !gApp) return "{}";
    const auto css = [](Vec2 design) {
        const Vec2 c = gApp->designToCss(design);
        return "[" + std::to_string(c.x) + "," + std::to_string(c.y) + "]";
    };
    const auto centre = [](const Rect& r) { return Vec2(r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2); };
    std::string board;
    for (const LeaderboardEntry& e : gHost->leaderboard()) board += (board.empty() ? "" : ",") + std::to_string(e.score);
    const auto quoted = [](const std::string& text) {
        std::string q = "\"";
        for (char ch : text) q += ch == '"' || ch == '\\' || ch == '\n' ? ' ' : ch;
        return q + "\"";
    };
    out = "{\"card\":" + std::to_string(static_cast<int>(gHost->card())) + ",\"mayClose\":" + (gHost->mayClose() ? "true" : "false") +
          ",\"earned\":" + (gHost->hasEarned() ? "true" : "false") + ",\"close\":" + css(centre(gHost->closeButtonRect())) +
          ",\"art\":" + css(centre(gHost->clickAreaRect())) + ",\"board\":[" + board + "],\"toast\":" + quoted(gHost->toast()) + ",\"countdown\":" + quoted(gHost->countdown()) +
          ",\"deviceId\":\"" + gHost->getDeviceID() + "\",\"tips\":" + std::to_string(pGameScene ? pGameScene->tipsNum : -1) +
          ",\"backs\":" + std::to_string(pGameScene ? pGameScene->backNum : -1) +
          ",\"paused\":" + (pGameScene && pGameScene->isPaused ? "true" : "false") +
          ",\"hint\":" + (pGameScene && pGameScene->hintShown ? "true" : "false") +
          ",\"textures\":" + std::to_string(gApp->residentTextures()) + ",\"restores\":" + std::to_string(gApp->contextRestores()) + "}";
    return out.c_str();
}
// The game's own decoding of a picture file (RGBA, rows from the top), for the browser test
// to compare with the browser's; null when it does not decode. Its side: tessary_decoded_side.
EMSCRIPTEN_KEEPALIVE const unsigned char* tessary_decode_picture(const char* path) {
    static Ref<Texture> decoded;
    const std::optional<std::string> bytes = FileUtils::instance().readFile(path);
    decoded = bytes ? decodeImage(*bytes, path) : nullptr;
    return decoded ? decoded->pixels.data() : nullptr;
}
EMSCRIPTEN_KEEPALIVE int tessary_decoded_side(const char* path, int axis) {
    const std::optional<std::string> bytes = FileUtils::instance().readFile(path);
    int width = 0, height = 0;
    if (!bytes || !readImageHeader(*bytes, width, height)) return 0;
    return axis == 0 ? width : height;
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
    auto host = makeHost();
    setHost(host);
    setDrawMissingPicturesAsColour(true);
    expectStagesOfPage();
    useBrowserDecodedPictures();

    gHost = host.get();
    // A replay in the address (#replay=CODE) is played instead of the player's game; a refused
    // one is said in one line over the player's own game.
    if (const std::optional<std::string> code = pageHashValue("replay")) {
        ReplayViewer& viewer = ReplayViewer::instance();
        viewer.leftObserver = [] { clearPageHash(); };
        std::string why;
        if (!viewer.open(*code, why)) clearPageHash();
    }
    static WebApp app(*host);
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
