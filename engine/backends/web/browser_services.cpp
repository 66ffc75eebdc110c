// localStorage, crypto and sharing through small pieces of JavaScript.
#include "engine/backends/web/browser_services.h"

#include <emscripten.h>

#include <cstdlib>
#include <map>

namespace engine {
namespace {

EM_JS(char*, engineStorageGet, (const char* keyText), {
    try {
        var value = window.localStorage.getItem(UTF8ToString(keyText));
        if (value === null) return 0;
        var size = lengthBytesUTF8(value) + 1;
        var out = _malloc(size);
        stringToUTF8(value, out, size);
        return out;
    } catch (e) {
        return 0;
    }
});

EM_JS(int, engineStorageSet, (const char* keyText, const char* valueText), {
    try {
        window.localStorage.setItem(UTF8ToString(keyText), UTF8ToString(valueText));
        return 1;
    } catch (e) {
        console.log('localStorage refused ' + UTF8ToString(keyText) + ' (' + e + '); it lasts until the tab closes');
        return 0;
    }
});

EM_JS(char*, engineRandomHex, (int bytes), {
    if (!window.crypto || !window.crypto.getRandomValues) return 0;
    var values = window.crypto.getRandomValues(new Uint8Array(bytes));
    var hex = "";
    for (var i = 0; i < values.length; ++i) hex += (values[i] < 16 ? "0" : "") + values[i].toString(16);
    var out = _malloc(hex.length + 1);
    stringToUTF8(hex, out, hex.length + 1);
    return out;
});

EM_JS(char*, enginePageAddress, (), {
    var href = String(window.location.href);
    var out = _malloc(lengthBytesUTF8(href) + 1);
    stringToUTF8(href, out, lengthBytesUTF8(href) + 1);
    return out;
});

// Outcomes: 0 shared by the sheet, 1 copied, 2 cancelled, 3 failed.
EM_JS(void, engineShare, (const char* textValue, int ticket), {
    var text = UTF8ToString(textValue);
    var done = function(outcome) { _engine_share_done(ticket, outcome); };
    var copy = function() {
        if (!navigator.clipboard || !navigator.clipboard.writeText) { done(3); return; }
        navigator.clipboard.writeText(text).then(function() { done(1); }, function(e) {
            console.log('share: the clipboard refused the text (' + e + ')');
            done(3);
        });
    };
    if (navigator.share && (!navigator.canShare || navigator.canShare({text: text}))) {
        navigator.share({text: text}).then(function() { done(0); }, function(e) {
            // Dismissed by the player: nothing to do. Refused otherwise: the clipboard instead.
            if (e && e.name === 'AbortError') done(2); else copy();
        });
    } else {
        copy();
    }
});

std::map<int, std::function<void(ShareOutcome)>>& pendingShares() {
    static std::map<int, std::function<void(ShareOutcome)>> pending;
    return pending;
}

std::string takeString(char* text) {
    std::string out = text ? text : "";
    std::free(text);
    return out;
}

}  // namespace

std::optional<std::string> localStorageItem(const std::string& key) {
    char* value = engineStorageGet(key.c_str());
    if (!value) return std::nullopt;
    return takeString(value);
}

bool setLocalStorageItem(const std::string& key, const std::string& value) { return engineStorageSet(key.c_str(), value.c_str()) != 0; }

std::string randomHexFromCrypto(int bytes) { return takeString(engineRandomHex(bytes)); }

std::string pageAddress() { return takeString(enginePageAddress()); }

void shareText(const std::string& text, std::function<void(ShareOutcome)> done) {
    static int nextTicket = 1;
    const int ticket = nextTicket++;
    pendingShares()[ticket] = std::move(done);
    engineShare(text.c_str(), ticket);
}

}  // namespace engine

// The page's promise settled: called from a browser task, between frames, on the main thread.
extern "C" EMSCRIPTEN_KEEPALIVE void engine_share_done(int ticket, int outcome) {
    auto& pending = engine::pendingShares();
    const auto it = pending.find(ticket);
    if (it == pending.end()) return;
    auto done = std::move(it->second);
    pending.erase(it);
    if (done) done(static_cast<engine::ShareOutcome>(outcome));
}
