// The page around the game, through html5.h and small pieces of JavaScript.
#include "engine/backends/web/web_page.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdlib>

#include "engine/log.h"

namespace engine {
namespace {

// Returns a malloc'd copy of the value, or null when the name is absent.
EM_JS(char*, engineQueryValue, (const char* name), {
    var params = new URLSearchParams(window.location.search);
    var key = UTF8ToString(name);
    if (!params.has(key)) return 0;
    var value = params.get(key);
    var size = lengthBytesUTF8(value) + 1;
    var out = _malloc(size);
    stringToUTF8(value, out, size);
    return out;
});

EM_JS(char*, engineHashValue, (const char* name), {
    var params = new URLSearchParams(window.location.hash.substring(1));
    var key = UTF8ToString(name);
    if (!params.has(key)) return 0;
    var value = params.get(key);
    var size = lengthBytesUTF8(value) + 1;
    var out = _malloc(size);
    stringToUTF8(value, out, size);
    return out;
});

EM_JS(void, engineClearHash, (), {
    if (!window.location.hash) return;
    history.replaceState(history.state, "", window.location.pathname + window.location.search);
});

EM_JS(char*, enginePageOrigin, (), {
    var value = window.location.origin;
    var size = lengthBytesUTF8(value) + 1;
    var out = _malloc(size);
    stringToUTF8(value, out, size);
    return out;
});

EM_JS(void, engineConsoleLog, (const char* line), { console.log(UTF8ToString(line)); });

// A pageshow counts only when the page was restored from the back-forward cache; on an ordinary
// load persisted is false. Hiding may be reported twice, by visibilitychange and by pagehide, and
// engine_page_visibility drops the repeat.
EM_JS(void, engineWatchVisibility, (), {
    // pagehide also covers a tab closed or navigated away from while visible.
    var report = function(hidden) { _engine_page_visibility(hidden ? 1 : 0); };
    document.addEventListener('visibilitychange', function() { report(document.visibilityState === 'hidden'); });
    window.addEventListener('pagehide', function() { report(true); });
    window.addEventListener('pageshow', function(e) { if (e.persisted) report(false); });
});

EM_JS(int, engineOpenWindow, (const char* url), {
    // With noopener the browser returns null even when the tab opened, so null tells nothing.
    window.open(UTF8ToString(url), '_blank', 'noopener');
    return 1;
});

// Held in a function-local static, so it is constructed on first use, whatever the order of static
// initialization.
std::function<void(bool)>& visibilityHandler() {
    static std::function<void(bool)> handler;
    return handler;
}

bool gHidden = false;

struct ContextLossHandlers {
    std::function<void()> lost, restored;
};

EM_BOOL onContextEvent(int type, const void*, void* user) {
    auto* handlers = static_cast<ContextLossHandlers*>(user);
    if (type == EMSCRIPTEN_EVENT_WEBGLCONTEXTLOST && handlers->lost) handlers->lost();
    if (type == EMSCRIPTEN_EVENT_WEBGLCONTEXTRESTORED && handlers->restored) handlers->restored();
    return EM_TRUE;  // preventDefault: without it a lost context is never restored
}

}  // namespace

// The JavaScript side allocates the copy with malloc, so it is freed here once the string has its
// own. "?x=" gives an empty string for x, and a query without x gives nullopt.
std::optional<std::string> pageQueryValue(const std::string& name) {
    char* value = engineQueryValue(name.c_str());
    if (value == nullptr) return std::nullopt;
    std::string out(value);
    std::free(value);
    return out;
}

std::optional<std::string> pageHashValue(const std::string& name) {
    char* value = engineHashValue(name.c_str());
    if (value == nullptr) return std::nullopt;
    std::string out(value);
    std::free(value);
    return out;
}

void clearPageHash() { engineClearHash(); }

std::string pageOrigin() {
    char* value = enginePageOrigin();
    std::string out(value ? value : "");
    std::free(value);
    return out;
}

void logToConsole() {
    setLogSink([](const std::string& line) { engineConsoleLog(line.c_str()); });
}

// The handler is stored before the listeners are added, so the first report already finds it.
void onPageVisibility(std::function<void(bool hidden)> handler) {
    visibilityHandler() = std::move(handler);
    engineWatchVisibility();
}

Size fitCanvasToWindow(const char* canvasSelector) {
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size(canvasSelector, &cssWidth, &cssHeight);
    const double ratio = devicePixelRatio();
    // Rounded to the nearest pixel and at least 1: 801 CSS pixels at ratio 1.5 make 1201.5, stored
    // as 1202, and a collapsed canvas of width 0 gives 1.
    const int width = cssWidth * ratio > 1 ? static_cast<int>(cssWidth * ratio + 0.5) : 1;
    const int height = cssHeight * ratio > 1 ? static_cast<int>(cssHeight * ratio + 0.5) : 1;
    int currentWidth = 0, currentHeight = 0;
    emscripten_get_canvas_element_size(canvasSelector, &currentWidth, &currentHeight);
    // Setting a canvas size clears its picture and resets its drawing buffer even when the size is
    // the same, so it is set only on a change.
    if (currentWidth != width || currentHeight != height) emscripten_set_canvas_element_size(canvasSelector, width, height);
    return Size(static_cast<float>(width), static_cast<float>(height));
}

// Falls back to 1 when the browser reports no usable ratio, so the canvas size is never multiplied
// by zero.
double devicePixelRatio() {
    const double ratio = emscripten_get_device_pixel_ratio();
    return ratio > 0 ? ratio : 1;
}

void onWebGlContextLoss(const char* canvasSelector, std::function<void()> lost, std::function<void()> restored) {
    static ContextLossHandlers handlers;
    handlers = {std::move(lost), std::move(restored)};
    emscripten_set_webglcontextlost_callback(canvasSelector, &handlers, EM_FALSE, onContextEvent);
    emscripten_set_webglcontextrestored_callback(canvasSelector, &handlers, EM_FALSE, onContextEvent);
}

bool WindowOpenUrlOpener::openUrl(const std::string& url) {
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
        log("open url: refused '%s': not a web address", url.c_str());
        return false;
    }
    // True means the address was passed to the browser, not that a tab is known to have opened.
    return engineOpenWindow(url.c_str()) != 0;
}

}  // namespace engine

// Called from the page's listeners by its C name, hence extern "C" and the keep-alive mark,
// without which the linker could drop it.
extern "C" EMSCRIPTEN_KEEPALIVE void engine_page_visibility(int hidden) {
    // Only a change from the last known state goes on; the state starts as shown, so an initial
    // "shown" report is ignored.
    if (engine::gHidden == (hidden != 0)) return;
    engine::gHidden = hidden != 0;
    if (engine::visibilityHandler()) engine::visibilityHandler()(engine::gHidden);
}
