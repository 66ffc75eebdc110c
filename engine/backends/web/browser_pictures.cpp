// Browser-decoded pictures (Module.tessaryPictures, filled by index.html) as direct uploads.
#include "engine/backends/web/browser_pictures.h"

#include <emscripten.h>

#include "engine/content/texture_cache.h"
#include "engine/sprite.h"

namespace engine {
namespace {

// The bitmap's width (axis 0) or height (1), 0 when the browser decoded no such picture.
EM_JS(int, engineBrowserPictureSide, (const char* path, int axis), {
    var pictures = Module.tessaryPictures;
    var key = UTF8ToString(path);
    if (key.substring(0, 2) === "./") key = key.substring(2);
    if (key.charAt(0) === "/") key = key.substring(1);
    var bitmap = pictures && pictures[key];
    if (!bitmap) return 0;
    return axis === 0 ? bitmap.width : bitmap.height;
});

// Puts the bitmap into the bound TEXTURE_2D and lets it go (a later upload, after a lost
// context, decodes the file's bytes instead). The bitmap was made with premultiplyAlpha and
// colorSpaceConversion "none", so the texels are the file's own values, as the game's decoder
// gives them. 0 when there is no bitmap or the upload failed.
EM_JS(int, engineBrowserPictureUpload, (const char* path), {
    var pictures = Module.tessaryPictures;
    var key = UTF8ToString(path);
    if (key.substring(0, 2) === "./") key = key.substring(2);
    if (key.charAt(0) === "/") key = key.substring(1);
    var bitmap = pictures && pictures[key];
    if (!bitmap || !GLctx) return 0;
    delete pictures[key];
    try {
        GLctx.texImage2D(GLctx.TEXTURE_2D, 0, GLctx.RGBA, GLctx.RGBA, GLctx.UNSIGNED_BYTE, bitmap);
    } catch (e) {
        console.log("tessary: " + key + " could not go to the GPU from the browser's decoding: " + e);
        return 0;
    } finally {
        if (bitmap.close) bitmap.close();
    }
    return GLctx.getError() === 0 ? 1 : 0;
});

}  // namespace

void useBrowserDecodedPictures() {
    TextureCache& cache = TextureCache::instance();
    cache.setDecodeOnFirstUse(true);
    cache.setLoadedHook([](Texture& texture) {
        const char* path = texture.getPath().c_str();
        if (engineBrowserPictureSide(path, 0) != texture.getWidth() || engineBrowserPictureSide(path, 1) != texture.getHeight()) return;
        texture.setDirectUpload([](Texture& t) { return engineBrowserPictureUpload(t.getPath().c_str()) != 0; });
    });
}

}  // namespace engine
