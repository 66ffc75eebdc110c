// The page around the game: its query string, the console, the tab being hidden or shown,
// store pages opened in a new tab, and the canvas fitted to the window.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/math.h"
#include "engine/services.h"

namespace engine {

// The value of `name` in the page's query string (decoded); nullopt when it is absent, so an
// empty value can be told apart and turn a feature off.
std::optional<std::string> pageQueryValue(const std::string& name);

// The same for the address's fragment read as a query ("#replay=CODE"): decoded, nullopt
// when the name is absent.
std::optional<std::string> pageHashValue(const std::string& name);
// Drops the fragment from the address in the bar, without a reload or a history entry, so a
// reload no longer brings what it named.
void clearPageHash();

// The page's origin (scheme, host and port), as "https://example.org".
std::string pageOrigin();

// Log lines to console.log: the browser shows console.error as a fault, and normal play has none.
void logToConsole();

// Called with true when the tab is hidden (or the page is being left) and false when it is
// shown again; each change once.
void onPageVisibility(std::function<void(bool hidden)> handler);

// The canvas filled to the window in CSS pixels, with a backing store of device pixels so the
// picture is sharp. Returns the backing store's size in pixels.
Size fitCanvasToWindow(const char* canvasSelector);
// Device pixels per CSS pixel now.
double devicePixelRatio();

// The canvas's WebGL context lost (the browser dropped it: a GPU reset, too many contexts, a
// phone reclaiming memory) and restored; every GL object must then be made again. The loss
// is accepted (preventDefault), so the browser restores the context when it can.
void onWebGlContextLoss(const char* canvasSelector, std::function<void()> lost, std::function<void()> restored);

// Store pages open in a new tab; only web addresses are handed on.
class WindowOpenUrlOpener : public UrlOpener {
public:
    bool openUrl(const std::string& url) override;
};

}  // namespace engine
