// Atlas plist reading: frame rectangles, rotation, trim offsets and original sizes.
#include "engine/content/sprite_sheet.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "engine/content/content_file.h"
#include "engine/content/file_utils.h"
#include "engine/content/texture_cache.h"
#include "engine/log.h"

namespace engine {
namespace {

// Numbers of a brace expression in order; braces and commas are checked to balance.
bool braceNumbers(const std::string& text, float* out, int count) {
    // Commas and whitespace only separate numbers. "{{1,2},{30,40}}" with count 4 fills out with
    // 1, 2, 30, 40 and ends at depth 0.
    int found = 0, depth = 0;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '{') {
            ++depth;
            ++i;
        } else if (c == '}') {
            if (--depth < 0) return false;
            ++i;
        } else if (c == ',' || std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else {
            // Refuses one number too many before it could be written past out, and any number
            // outside braces.
            if (found == count || depth == 0) return false;
            double v = 0;
            auto [p, ec] = std::from_chars(text.data() + i, text.data() + text.size(), v);
            // from_chars stops at the first character that is not part of the number, and the loop
            // goes on from there. The bound of 1e7 also keeps the cast to float in range.
            if (ec != std::errc() || p == text.data() + i || !std::isfinite(v) || std::abs(v) > 1e7) return false;
            out[found++] = static_cast<float>(v);
            i = static_cast<size_t>(p - text.data());
        }
    }
    return depth == 0 && found == count;
}

std::optional<std::string> textOf(const PlistValue& dict, const char* key) {
    const PlistValue* v = dict.find(key);
    return v ? v->asString() : std::nullopt;
}

// Returns false and leaves out untouched when the key is absent, not numeric or beyond 1e7, so a
// caller can preset a default.
bool numberOf(const PlistValue& dict, const char* key, float& out) {
    const PlistValue* v = dict.find(key);
    if (!v) return false;
    auto n = v->asNumber();
    if (!n || std::abs(*n) > 1e7) return false;
    out = static_cast<float>(*n);
    return true;
}

// As written: a number far out of int range must be refused before it is converted.
double formatOf(const PlistValue& atlas, const PlistValue& frames) {
    // find returns null on anything but a dict, so malformed metadata falls through to the guess
    // below.
    if (const PlistValue* meta = atlas.find("metadata"))
        if (const PlistValue* f = meta->find("format"))
            if (auto n = f->asNumber()) return *n;
    // No metadata: tell the format by the first frame's keys.
    for (auto& [name, frame] : frames.entries) {
        if (frame.find("textureRect")) return 3;
        if (frame.find("frame")) return 2;
        if (frame.find("x")) return 0;
        // Only the first entry is examined; one without a telling key gets the default of 2.
        break;
    }
    return 2;
}

// One frame entry; false with `why` set when it cannot be used.
bool readFrame(const std::string& name, const PlistValue& f, int format, const Ref<Texture>& texture,
               std::vector<Ref<SpriteFrame>>& out, std::string& why) {
    if (!f.isDict()) {
        why = "not a dict";
        return false;
    }
    Rect rect;
    Vec2 offset;
    Size original;
    bool rotated = false;
    if (format == 0) {
        // The four required values are set by numberOf or the frame is refused; the optional ones
        // start at 0 and keep it when absent.
        float x, y, w, h, ox = 0, oy = 0, ow = 0, oh = 0;
        if (!numberOf(f, "x", x) || !numberOf(f, "y", y) || !numberOf(f, "width", w) || !numberOf(f, "height", h)) {
            why = "needs x, y, width and height";
            return false;
        }
        numberOf(f, "offsetX", ox);
        numberOf(f, "offsetY", oy);
        numberOf(f, "originalWidth", ow);
        numberOf(f, "originalHeight", oh);
        rect = Rect(x, y, w, h);
        offset = Vec2(ox, oy);
        original = Size(std::abs(ow), std::abs(oh));
    } else {
        // Format 3 renames the keys. Formats 1 and 2 share the older names and the same path.
        const bool v3 = format >= 3;
        auto rectText = textOf(f, v3 ? "textureRect" : "frame");
        if (!rectText || !parseRectText(*rectText, rect)) {
            why = std::string("bad or missing ") + (v3 ? "textureRect" : "frame");
            return false;
        }
        // A missing offset is fine and keeps the default; one that is present but unreadable
        // rejects the frame.
        if (auto o = textOf(f, v3 ? "spriteOffset" : "offset"); o && !parsePointText(*o, offset)) {
            why = "bad offset";
            return false;
        }
        if (auto s = textOf(f, v3 ? "spriteSourceSize" : "sourceSize")) {
            Vec2 sz;
            if (!parsePointText(*s, sz)) {
                why = "bad source size";
                return false;
            }
            original = Size(std::abs(sz.x), std::abs(sz.y));
        }
        // A missing flag, or one that asBool cannot read, means not rotated.
        if (const PlistValue* r = f.find(v3 ? "textureRotated" : "rotated")) rotated = r->asBool().value_or(false);
    }
    if (rect.size.width <= 0 || rect.size.height <= 0 || rect.origin.x < 0 || rect.origin.y < 0) {
        why = "empty or negative rectangle";
        return false;
    }
    // A rotated frame lies turned in the image: its width runs down.
    const float usedW = rotated ? rect.size.height : rect.size.width;
    // A rotated frame of 30 x 50 at (10, 10) covers 50 across and 30 down, so it needs a texture
    // of at least 60 x 40.
    const float usedH = rotated ? rect.size.width : rect.size.height;
    // The half pixel of slack absorbs rounding in fractional rectangles. Without a texture there
    // are no bounds to check.
    if (texture && (rect.origin.x + usedW > static_cast<float>(texture->getWidth()) + 0.5f ||
                    rect.origin.y + usedH > static_cast<float>(texture->getHeight()) + 0.5f)) {
        why = "rectangle outside the " + std::to_string(texture->getWidth()) + " x " + std::to_string(texture->getHeight()) + " texture";
        return false;
    }
    // Frames are appended only after every check, so a refused entry leaves nothing behind in out.
    out.push_back(make<SpriteFrame>(name, texture, rect, rotated, offset, original));
    if (const PlistValue* aliases = f.find("aliases"); aliases && aliases->isArray())
        for (auto& a : aliases->items)
            if (auto alias = a.asString(); alias && !alias->empty())
                out.push_back(make<SpriteFrame>(*alias, texture, rect, rotated, offset, original));
    return true;
}

}  // namespace

bool parsePointText(const std::string& text, Vec2& out) {
    // Parsing goes into a local array because braceNumbers may have written some numbers before it
    // fails; out changes only on success.
    float v[2];
    if (!braceNumbers(text, v, 2)) return false;
    out = Vec2(v[0], v[1]);
    return true;
}

bool parseRectText(const std::string& text, Rect& out) {
    float v[4];
    if (!braceNumbers(text, v, 4)) return false;
    out = Rect(v[0], v[1], v[2], v[3]);
    return true;
}

std::string atlasTextureName(const PlistValue& atlas) {
    const PlistValue* meta = atlas.find("metadata");
    if (!meta) return "";
    // An empty name counts as absent, so the second key still gets its turn.
    for (const char* key : {"realTextureFileName", "textureFileName"})
        if (auto name = textOf(*meta, key); name && !name->empty()) return *name;
    return "";
}

bool readSpriteFrames(const PlistValue& atlas, const Ref<Texture>& texture, const std::string& source,
                      std::vector<Ref<SpriteFrame>>& out) {
    out.clear();
    const PlistValue* frames = atlas.find("frames");
    // This also covers an atlas that is not a dict, for which find returned null.
    if (!atlas.isDict() || !frames || !frames->isDict()) {
        log("atlas '%s': no 'frames' dict", source.c_str());
        return false;
    }
    const double written = formatOf(atlas, *frames);
    // The range is tested on the double, since converting one outside int range is undefined. The
    // cast below drops the fraction: 2.9 becomes format 2.
    if (!(written > -1 && written < 4)) {
        log("atlas '%s': unsupported format %g", source.c_str(), written);
        return false;
    }
    const int format = static_cast<int>(written);
    for (auto& [name, f] : frames->entries) {
        std::string why;
        if (name.empty()) {
            log("atlas '%s': frame with an empty name skipped", source.c_str());
        } else if (!readFrame(name, f, format, texture, out, why)) {
            log("atlas '%s': frame '%s' skipped: %s", source.c_str(), name.c_str(), why.c_str());
        }
    }
    // Skipped frames do not make the atlas fail, so true can come with an empty list.
    return true;
}

size_t loadSpriteFrames(const std::string& plistPath, const std::string& texturePath) {
    std::optional<ContentFile> file = readContent(ContentKind::Atlas, plistPath);
    if (!file) return 0;
    const std::string& full = file->path;
    PlistParse parsed = parsePlist(file->bytes);
    if (!parsed.value) {
        log("atlas '%s': %s", full.c_str(), parsed.error.c_str());
        return 0;
    }
    std::string textureName = texturePath;
    if (textureName.empty()) {
        const std::string named = atlasTextureName(*parsed.value);
        const std::string folder = FileUtils::directoryOf(full);
        if (!named.empty()) {
            const std::string beside = FileUtils::join(folder, named);
            // The folder of the plist wins; otherwise the bare name goes to the texture cache.
            textureName = FileUtils::instance().exists(beside) ? beside : named;
        } else {
            const size_t dot = full.find_last_of('.');
            // A dot inside the folder part is not an extension: "a.b/hero" becomes "a.b/hero.png",
            // and "a/hero.plist" becomes "a/hero.png".
            textureName = (dot == std::string::npos || dot < folder.size() ? full : full.substr(0, dot)) + ".png";
        }
    }
    Ref<Texture> texture = TextureCache::instance().load(textureName);
    if (!texture) {
        log("atlas '%s': texture '%s' missing or bad; no frames added", full.c_str(), textureName.c_str());
        return 0;
    }
    std::vector<Ref<SpriteFrame>> frames;
    // Frames gather in a local list first, so a malformed atlas adds nothing to the cache.
    if (!readSpriteFrames(*parsed.value, texture, full, frames)) return 0;
    for (auto& f : frames) SpriteFrameCache::instance().add(f);
    // Aliases are frames of their own here: one entry with two usable aliases counts as 3.
    return frames.size();
}

}  // namespace engine
