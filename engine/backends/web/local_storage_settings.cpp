// localStorage behind the settings file: FS.rename is wrapped, since every write of the store
// ends in a rename of its temporary onto settings.txt.
#include "engine/backends/web/local_storage_settings.h"

#include <cerrno>

#include <emscripten.h>

namespace engine {
namespace {

EM_JS(void, engineMirrorSettings, (const char* folderText, const char* keyText, int noSpace), {
    var folder = UTF8ToString(folderText);
    var file = folder + '/settings.txt';
    var key = UTF8ToString(keyText);
    var storage = null;
    try { storage = window.localStorage; } catch (e) {}
    if (!storage) { console.log('settings: no localStorage here; settings last only until the tab closes'); return; }
    try { FS.mkdirTree(folder); } catch (e) {}
    var saved = storage.getItem(key);
    if (saved !== null) FS.writeFile(file, saved);
    var rename = FS.rename;
    FS.rename = function(oldPath, newPath) {
        rename.call(FS, oldPath, newPath);
        // Another tab took the game over: it owns the store now, this tab never writes it again.
        if (Module.engineStorageStopped) return;
        try {
            if (newPath === file) {
                storage.setItem(key, FS.readFile(file, {encoding: 'utf8'}));
            } else if (oldPath === file) {
                storage.setItem(key + '.aside', FS.readFile(newPath, {encoding: 'utf8'}));
                storage.removeItem(key);
            }
        } catch (e) {
            // A full quota is a full disk: the store's rename fails with ENOSPC, so the store
            // keeps the values for its next write and the player is told, as on the desktop.
            console.log('settings: localStorage refused the write (' + e + '); it stays in memory');
            if (newPath === file) throw new FS.ErrnoError(noSpace);
        }
    };
});

}  // namespace

void mirrorSettingsToLocalStorage(const std::string& folder, const std::string& storageKey) {
    engineMirrorSettings(folder.c_str(), storageKey.c_str(), ENOSPC);
}

}  // namespace engine
