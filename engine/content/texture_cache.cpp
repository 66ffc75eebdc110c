// Texture loading and sharing.
#include "engine/content/texture_cache.h"

#include "engine/content/file_utils.h"
#include "engine/content/image_codec.h"
#include "engine/log.h"

namespace engine {

TextureCache& TextureCache::instance() {
    static TextureCache* cache = new TextureCache();  // lives for the process
    return *cache;
}

Ref<Texture> TextureCache::load(const std::string& path) {
    FileUtils& files = FileUtils::instance();
    const std::string full = files.fullPath(path);
    if (full.empty()) {
        log("texture '%s': file not found", path.c_str());
        return nullptr;
    }
    if (auto it = textures_.find(full); it != textures_.end()) return it->second;
    auto bytes = files.readFile(full);
    if (!bytes) {
        log("texture '%s': cannot read %s", path.c_str(), full.c_str());
        return nullptr;
    }
    std::string error;
    Ref<Texture> texture = decodeImage(*bytes, full, &error);
    if (!texture) {
        log("texture '%s': %s", full.c_str(), error.c_str());
        return nullptr;
    }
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
