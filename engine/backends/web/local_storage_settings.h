// The settings store on the web: the store's own file (settings.txt, in the in-memory file
// system) mirrored into localStorage under a key the app names, the same text, so the
// app's store works unchanged.
#pragma once

#include <string>

namespace engine {

// Call before the SettingsStore opens `folder`. Writes the saved text (if any) into the
// folder's settings.txt, then copies the file into localStorage synchronously every time the
// store replaces it (its write is a rename of a complete temporary), so a tab closed at any
// moment keeps everything written. A file the store sets aside as unreadable is kept under
// "KEY.aside" and the item removed, as the desktop moves the file away. A write that
// localStorage refuses (its quota full) fails the store's rename with ENOSPC. Once the page sets
// Module.engineStorageStopped (another tab took the game over) nothing is copied any more.
void mirrorSettingsToLocalStorage(const std::string& folder, const std::string& storageKey);

}  // namespace engine
