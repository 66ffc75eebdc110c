// Texture loading and sharing.
#include "engine/content/texture_cache.h"

#include <memory>

#include "engine/content/content_file.h"
#include "engine/content/image_codec.h"
#include "engine/log.h"

namespace engine {

TextureCache& TextureCache::instance() {
    static TextureCache* cache = new TextureCache();  // lives for the process
    return *cache;
}

Ref<Texture> TextureCache::load(const std::string& path) {
    const std::string full = findContent(ContentKind::Texture, path);
    if (full.empty()) return nullptr;
    if (auto it = textures_.find(full); it != textures_.end()) return it->second;
    auto bytes = readFoundContent(ContentKind::Texture, path, full);
    if (!bytes) return nullptr;
    std::string error;
    int w = 0, h = 0;
    if (!readImageHeader(*bytes, w, h, &error)) {
        log("texture '%s': %s", full.c_str(), error.c_str());
        return nullptr;
    }
    auto texture = make<Texture>(full, w, h);
    // The encoded bytes are kept (a fraction of the pixels' size), so the pixels can go once
    // a renderer has its own copy and come back when something needs them again.
    auto encoded = std::make_shared<std::string>(std::move(*bytes));
    // Reads only the bytes it holds: it may decode on another thread (Texture::decodeAhead).
    texture->setThreadSafePixelSource([encoded](Texture& t) {
        std::string why;
        Ref<Texture> decoded = decodeImage(*encoded, t.getPath(), &why);
        if (!decoded) log("texture '%s': %s", t.getPath().c_str(), why.c_str());
        else t.pixels = std::move(decoded->pixels);
    });
    if (loadedHook_) loadedHook_(*texture);
    if (!decodeOnFirstUse_ && !texture->ensurePixels()) return nullptr;
    textures_[full] = texture;
    return texture;
}

void TextureCache::add(const std::string& key, Ref<Texture> texture) {
    if (texture) textures_[key] = std::move(texture);
}

Texture* TextureCache::find(const std::string& key) const {
    auto it = textures_.find(key);
    return it == textures_.end() ? nullptr : it->second.get();
}

void TextureCache::remove(const std::string& key) { textures_.erase(key); }

}  // namespace engine
