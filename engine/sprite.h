// Sprites and what they show: textures, named sprite frames, frame animations, blending.
#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <string>
#include <vector>

#include "engine/node.h"

namespace engine {

enum class BlendFactor { Zero, One, SrcColor, OneMinusSrcColor, SrcAlpha, OneMinusSrcAlpha, DstColor, OneMinusDstColor, DstAlpha, OneMinusDstAlpha };

struct BlendFunc {
    BlendFactor src = BlendFactor::SrcAlpha;
    BlendFactor dst = BlendFactor::OneMinusSrcAlpha;
    bool operator==(const BlendFunc&) const = default;
};
inline constexpr BlendFunc kBlendAlpha{BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha};
inline constexpr BlendFunc kBlendAdditive{BlendFactor::SrcAlpha, BlendFactor::One};

// An image in memory or on the GPU; the renderer owns the backend handle.
class Texture : public RefCounted {
public:
    Texture(std::string path, int width, int height) : path_(std::move(path)), width_(width), height_(height), serial_(nextSerial()) {}
    // RGBA, 8 bits a channel, rows from the top. Empty while a pixel source can make them
    // (not decoded yet, or let go once on the GPU): readers call ensurePixels() first.
    std::vector<uint8_t> pixels;
    const std::string& getPath() const { return path_; }
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    // Opaque slot for the renderer backend (e.g. a GL texture name).
    unsigned backendHandle = 0;

    // Makes the pixels from the source when they are not held. False when there are no
    // usable pixels.
    bool ensurePixels();
    // How to make the pixels whenever they are needed and not held: decode the file's bytes,
    // draw the glyphs. A source that gives no usable pixels is dropped, so a corrupt picture
    // is reported once rather than on every frame that wants it.
    void setPixelSource(std::function<void(Texture&)> make) {
        source_ = std::move(make);
        sourceRunsAnywhere_ = false;
    }
    // The same for a source that reads nothing but what it captured (a picture's encoded
    // bytes), so that decodeAhead may run it on another thread.
    void setThreadSafePixelSource(std::function<void(Texture&)> make) {
        source_ = std::move(make);
        sourceRunsAnywhere_ = true;
    }
    // Starts making the pixels on a thread of their own when they are not held and the
    // source is thread-safe; ensurePixels then takes them, waiting if they are not done yet.
    // False when nothing was started (pixels held, no such source, already under way).
    bool decodeAhead();
    // Pixels are being made by decodeAhead and are not done yet.
    bool isDecodingAhead() const;
    // The source was tried and gave no usable pixels (a picture whose body is corrupt): the
    // texture is as good as missing.
    bool isBroken() const { return broken_; }
    // For a renderer that has its own copy now: frees the pixels if the source can make them
    // again. Pixels set by hand, with no source, stay.
    void releasePixels();

    // Which texture this is, unique for the process (an address can be reused once a texture
    // is freed), and how often its content has changed: a frame that draws the same quads
    // with a changed texture is a different frame.
    uint64_t serial() const { return serial_; }
    uint64_t contentVersion() const { return contentVersion_; }
    // Says the pixels now differ from what a renderer may hold: it uploads them again.
    void markContentChanged() { ++contentVersion_; }

    // A backend that puts the picture into the bound GPU texture itself, without its pixels
    // passing through here (the browser decoded it). A renderer tries it once, on the first
    // upload; false, or any later upload, makes the pixels from the source as before.
    void setDirectUpload(std::function<bool(Texture&)> upload) { directUpload_ = std::move(upload); }
    bool hasDirectUpload() const { return static_cast<bool>(directUpload_); }
    // Runs and forgets the direct upload; false when there is none or it failed.
    bool uploadDirectly();

private:
    static uint64_t nextSerial();

    bool hasUsablePixels() const { return pixels.size() == static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4; }

    std::function<void(Texture&)> source_;
    bool sourceRunsAnywhere_ = false;
    std::future<std::vector<uint8_t>> ahead_;
    std::function<bool(Texture&)> directUpload_;
    bool broken_ = false;
    std::string path_;
    int width_, height_;
    uint64_t serial_;
    uint64_t contentVersion_ = 0;
};

// A region of a texture, as sprite-sheet tools describe it.
class SpriteFrame : public RefCounted {
public:
    SpriteFrame(std::string name, Ref<Texture> texture, Rect rect, bool rotated = false, Vec2 offset = {}, Size originalSize = {})
        : name_(std::move(name)), texture_(std::move(texture)), rect_(rect), rotated_(rotated), offset_(offset),
          originalSize_(originalSize.width > 0 ? originalSize : rect.size) {}
    const std::string& getName() const { return name_; }
    Texture* getTexture() const { return texture_.get(); }
    const Rect& getRect() const { return rect_; }
    bool isRotated() const { return rotated_; }
    const Vec2& getOffset() const { return offset_; }
    const Size& getOriginalSize() const { return originalSize_; }

private:
    std::string name_;
    Ref<Texture> texture_;
    Rect rect_;
    bool rotated_;
    Vec2 offset_;
    Size originalSize_;
};

class SpriteFrameCache {
public:
    static SpriteFrameCache& instance();
    void add(Ref<SpriteFrame> frame);
    SpriteFrame* find(const std::string& name) const;
    void clear();
    size_t size() const { return frames_.size(); }

private:
    std::map<std::string, Ref<SpriteFrame>> frames_;
};

class Animation : public RefCounted {
public:
    void addFrame(Ref<SpriteFrame> frame) { frames_.push_back(std::move(frame)); }
    const std::vector<Ref<SpriteFrame>>& getFrames() const { return frames_; }
    float getDelayPerUnit() const { return delay_; }
    void setDelayPerUnit(float d) { delay_ = d; }
    float getDuration() const { return delay_ * static_cast<float>(frames_.size()); }

private:
    std::vector<Ref<SpriteFrame>> frames_;
    float delay_ = 0;
};

class AnimationCache {
public:
    static AnimationCache& instance();
    void add(const std::string& name, Ref<Animation> animation) { animations_[name] = std::move(animation); }
    Animation* find(const std::string& name) const;
    void clear() { animations_.clear(); }

private:
    std::map<std::string, Ref<Animation>> animations_;
};

// A node that draws a sprite frame (or a texture region). Mirroring is a negative scale.
class Sprite : public Node {
public:
    Sprite();
    static Ref<Sprite> create() { return make<Sprite>(); }
    // A frame from the sprite-frame cache; an unknown name leaves the picture empty but
    // remembers the name, so the missing content can be reported and inspected.
    static Ref<Sprite> createWithSpriteFrameName(const std::string& name);
    static Ref<Sprite> createWithFrame(Ref<SpriteFrame> frame);

    void setSpriteFrame(Ref<SpriteFrame> frame);
    void setSpriteFrame(const std::string& name);
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    // Name of the picture asked for last, whether or not it was found.
    const std::string& getSpriteFrameName() const { return frameName_; }

    void setTexture(Ref<Texture> texture, Rect region);
    Texture* getTexture() const { return frame_ ? frame_->getTexture() : texture_.get(); }
    const Rect& getTextureRect() const { return frame_ ? frame_->getRect() : textureRect_; }

    void draw(DrawList& out, const DrawContext& context) const override;

    const BlendFunc& getBlendFunc() const { return blend_; }
    void setBlendFunc(BlendFunc b) { blend_ = b; }
    // Opacity darkens the colour too (for pictures with premultiplied alpha).
    bool isOpacityModifyRGB() const { return opacityModifyRGB_; }
    void setOpacityModifyRGB(bool on) { opacityModifyRGB_ = on; }

private:
    Ref<SpriteFrame> frame_;
    std::string frameName_;
    Ref<Texture> texture_;
    Rect textureRect_;
    BlendFunc blend_ = kBlendAlpha;
    bool opacityModifyRGB_ = false;
};

}  // namespace engine
