// Textures loaded from image files, shared by full path.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/sprite.h"

namespace engine {

class TextureCache {
public:
    static TextureCache& instance();

    // The texture of an image file found through FileUtils, shared. It keeps the file's
    // bytes as its pixel source, so its pixels can be let go and decoded again (Texture).
    // A missing or undecodable file logs one line naming it and gives null.
    Ref<Texture> load(const std::string& path);
    // A texture made elsewhere (an embedded image, a generated one), kept under `key`.
    void add(const std::string& key, Ref<Texture> texture);
    // Looks up by full path or key; no loading.
    Texture* find(const std::string& key) const;
    void remove(const std::string& key);
    void clear() { textures_.clear(); }
    size_t size() const { return textures_.size(); }
    // Every texture held, in key order.
    template <class Visit>
    void forEach(Visit visit) const {
        for (const auto& [key, texture] : textures_) visit(*texture);
    }

    // Off by default. On, load() reads the file and checks its header only; the pixels are
    // decoded when a renderer first asks for them (Texture::ensurePixels), and a body that
    // turns out corrupt is logged then. For runs that draw few or no pictures (headless),
    // and for the desktop, whose pictures are drawn once and then live on the GPU.
    void setDecodeOnFirstUse(bool on) { decodeOnFirstUse_ = on; }
    // Called with every texture load() makes, before it is kept (the web hands a picture the
    // browser decoded to the renderer this way: Texture::setDirectUpload). Empty for none.
    void setLoadedHook(std::function<void(Texture&)> hook) { loadedHook_ = std::move(hook); }
    bool isDecodeOnFirstUse() const { return decodeOnFirstUse_; }

private:
    TextureCache() = default;
    bool decodeOnFirstUse_ = false;
    std::function<void(Texture&)> loadedHook_;
    std::map<std::string, Ref<Texture>> textures_;
};

}  // namespace engine
