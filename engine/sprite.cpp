// Textures' pixels, sprites, the sprite-frame cache and the animation cache.
#include "engine/sprite.h"

#include <atomic>
#include <chrono>
#include <system_error>

namespace engine {

uint64_t Texture::nextSerial() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

bool Texture::ensurePixels() {
    if (!hasUsablePixels() && ahead_.valid()) {
        pixels = ahead_.get();  // leaves ahead_ empty
        // A source that gave nothing there gives nothing here either (and said why once).
        if (!hasUsablePixels()) {
            source_ = nullptr;
            broken_ = true;
        }
    }
    if (!hasUsablePixels() && source_) {
        source_(*this);
        if (!hasUsablePixels()) {
            source_ = nullptr;
            broken_ = true;
        }
    }
    return hasUsablePixels();
}

bool Texture::decodeAhead() {
    if (hasUsablePixels() || !source_ || !sourceRunsAnywhere_ || ahead_.valid()) return false;
    try {
        ahead_ = std::async(std::launch::async, [source = source_, path = path_, w = width_, h = height_] {
            // The source writes into a texture of its own there; this one is the main thread's.
            Texture scratch(path, w, h);
            source(scratch);
            return std::move(scratch.pixels);
        });
    } catch (const std::system_error&) {
        return false;  // no thread to be had: ensurePixels decodes here, as without this
    }
    return true;
}

bool Texture::isDecodingAhead() const {
    return ahead_.valid() && ahead_.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

bool Texture::uploadDirectly() {
    if (!directUpload_) return false;
    const std::function<bool(Texture&)> upload = std::move(directUpload_);
    directUpload_ = nullptr;
    return upload(*this);
}

void Texture::releasePixels() {
    if (source_) std::vector<uint8_t>().swap(pixels);  // clear() would keep the capacity
}

SpriteFrameCache& SpriteFrameCache::instance() {
    static SpriteFrameCache* cache = new SpriteFrameCache();  // lives for the process
    return *cache;
}

void SpriteFrameCache::add(Ref<SpriteFrame> frame) {
    if (!frame) return;
    const std::string name = frame->getName();  // read before the move below
    // A second frame of the same name replaces the first; sprites showing the old one keep it
    // through their own Ref.
    frames_[name] = std::move(frame);
}

// The pointer is borrowed: hold a Ref to keep the frame past clear() or a replacement.
SpriteFrame* SpriteFrameCache::find(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second.get();
}

void SpriteFrameCache::clear() { frames_.clear(); }

AnimationCache& AnimationCache::instance() {
    static AnimationCache* cache = new AnimationCache();
    return *cache;
}

// Null for an unknown name, and also for one added with a null animation, since add() does not
// check.
Animation* AnimationCache::find(const std::string& name) const {
    auto it = animations_.find(name);
    return it == animations_.end() ? nullptr : it->second.get();
}

Sprite::Sprite() { setAnchorPoint({0.5f, 0.5f}); }

Ref<Sprite> Sprite::createWithSpriteFrameName(const std::string& name) {
    auto s = make<Sprite>();
    s->setSpriteFrame(name);
    return s;
}

Ref<Sprite> Sprite::createWithFrame(Ref<SpriteFrame> frame) {
    auto s = make<Sprite>();
    s->setSpriteFrame(std::move(frame));
    return s;
}

void Sprite::setSpriteFrame(Ref<SpriteFrame> frame) {
    frame_ = std::move(frame);
    // A null frame leaves the previous name and content size in place.
    if (frame_) {
        frameName_ = frame_->getName();
        setContentSize(frame_->getOriginalSize());
    }
}

void Sprite::setSpriteFrame(const std::string& name) {
    frameName_ = name;
    SpriteFrame* f = SpriteFrameCache::instance().find(name);
    // An unknown name drops the old frame here, while the content size stays as it was.
    frame_ = f;
    if (f) setContentSize(f->getOriginalSize());
}

void Sprite::setTexture(Ref<Texture> texture, Rect region) {
    // getTexture() and getTextureRect() prefer the frame, so one left here would hide the new
    // texture.
    frame_.reset();
    texture_ = std::move(texture);
    textureRect_ = region;
    frameName_ = texture_ ? texture_->getPath() : std::string();
    setContentSize(region.size);
}

}  // namespace engine
