// What the browser offers a host beyond the game's own backends: localStorage items, random
// bytes from crypto.getRandomValues, and sharing a line of text (the Web Share API where the
// browser has it, else the clipboard).
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace engine {

// nullopt when the item is absent or localStorage cannot be read (private modes may refuse).
std::optional<std::string> localStorageItem(const std::string& key);
// False when localStorage refused the write (full, or not offered); said in the console.
bool setLocalStorageItem(const std::string& key, const std::string& value);

// `bytes` random bytes as lowercase hex digits, from crypto.getRandomValues; empty when the
// browser has no crypto (every browser with WebGL has).
std::string randomHexFromCrypto(int bytes);

// The page's own address (location.href).
std::string pageAddress();

enum class ShareOutcome { SharedBySheet, Copied, Cancelled, Failed };
// Hands `text` to navigator.share where there is one, else to navigator.clipboard. `done`
// runs later, on the main thread, with what became of it.
void shareText(const std::string& text, std::function<void(ShareOutcome)> done);

}  // namespace engine
