// stb_truetype lives here: font files, glyph rasterising and shelf packing into pages.
#include "engine/content/truetype_font.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <tuple>

#include "engine/content/content_file.h"
#include "engine/log.h"

#include "engine/content/third_party_begin.h"
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
#include "engine/content/third_party_end.h"

namespace engine {

class TrueTypeFont : public RefCounted {
public:
    std::string path;
    std::string data;  // stb_truetype reads the font in place: keep the bytes alive
    stbtt_fontinfo info{};
};

namespace {

uint32_t be32(const std::string& d, size_t at) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(d[at])) << 24) | (static_cast<uint32_t>(static_cast<uint8_t>(d[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(d[at + 2])) << 8) | static_cast<uint32_t>(static_cast<uint8_t>(d[at + 3]));
}

// stb_truetype trusts the table directory; a truncated or garbage file must be refused
// before it reads past the end.
bool tablesInside(const std::string& d, std::string& why) {
    if (d.size() < 12) {
        why = "too short for a font";
        return false;
    }
    const uint32_t version = be32(d, 0);
    if (version != 0x00010000 && version != 0x74727565 /* true */ && version != 0x4f54544f /* OTTO */) {
        why = "not a TrueType font";
        return false;
    }
    const size_t tables = (static_cast<uint8_t>(d[4]) << 8) | static_cast<uint8_t>(d[5]);
    if (tables == 0 || 12 + tables * 16 > d.size()) {
        why = "truncated table directory";
        return false;
    }
    for (size_t i = 0; i < tables; ++i) {
        const uint64_t offset = be32(d, 12 + i * 16 + 8), length = be32(d, 12 + i * 16 + 12);
        if (offset + length > d.size()) {
            why = "truncated (a table runs past the end of the file)";
            return false;
        }
    }
    return true;
}

std::map<std::string, Ref<TrueTypeFont>>& fonts() {
    static auto* m = new std::map<std::string, Ref<TrueTypeFont>>();
    return *m;
}
// Keyed by font file, then size and outline in quarter pixels.
using AtlasKey = std::tuple<std::string, int, int>;
std::map<AtlasKey, Ref<GlyphAtlas>>& atlases() {
    static auto* m = new std::map<AtlasKey, Ref<GlyphAtlas>>();
    return *m;
}

Ref<TrueTypeFont> loadFont(const std::string& path) {
    const std::string full = findContent(ContentKind::Font, path);
    if (full.empty()) return nullptr;
    if (auto it = fonts().find(full); it != fonts().end()) return it->second;
    auto bytes = readFoundContent(ContentKind::Font, path, full);
    if (!bytes) return nullptr;
    std::string why;
    if (!tablesInside(*bytes, why)) {
        log("font '%s': %s", full.c_str(), why.c_str());
        return nullptr;
    }
    Ref<TrueTypeFont> font = make<TrueTypeFont>();
    font->path = full;
    font->data = std::move(*bytes);
    const auto* data = reinterpret_cast<const unsigned char*>(font->data.data());
    if (!stbtt_InitFont(&font->info, data, 0)) {
        log("font '%s': not a usable TrueType font", full.c_str());
        return nullptr;
    }
    fonts()[full] = font;
    return font;
}

// Most glyphs an atlas takes; later new code points show the missing-glyph shape.
constexpr size_t kMaxGlyphs = 4096;
// One pixel of air around each glyph so filtering never picks up a neighbour.
constexpr int kPadding = 1;

}  // namespace

Ref<GlyphAtlas> GlyphAtlas::get(const std::string& fontPath, float pixelSize, float outline) {
    if (!(pixelSize >= 1)) pixelSize = 1;
    if (pixelSize > 512) pixelSize = 512;
    if (!(outline > 0)) outline = 0;
    if (outline > kMaxOutline) outline = kMaxOutline;
    Ref<TrueTypeFont> font = loadFont(fontPath);
    if (!font) return nullptr;
    // Sizes are keyed in quarter pixels: a size set from a float lands on one atlas.
    const AtlasKey key{font->path, static_cast<int>(std::lround(pixelSize * 4)), static_cast<int>(std::lround(outline * 4))};
    if (auto it = atlases().find(key); it != atlases().end()) return it->second;
    Ref<GlyphAtlas> atlas(new GlyphAtlas(font, pixelSize, outline));
    atlases()[key] = atlas;
    return atlas;
}

GlyphAtlas::GlyphAtlas(Ref<TrueTypeFont> font, float pixelSize, float outline)
    : font_(std::move(font)), pixelSize_(pixelSize), outline_(outline) {
    // Room for the outline and its soft rim, half a pixel past its width.
    margin_ = outline_ > 0 ? static_cast<int>(std::ceil(outline_ + 0.5f)) : 0;
    scale_ = stbtt_ScaleForMappingEmToPixels(&font_->info, pixelSize_);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&font_->info, &ascent, &descent, &gap);
    ascent_ = static_cast<float>(ascent) * scale_;
    lineHeight_ = static_cast<float>(ascent - descent + gap) * scale_;
    std::u32string ascii;
    for (char32_t c = 32; c < 127; ++c) ascii += c;
    ascii += U'\xfffd';
    prepare(ascii);
}

GlyphAtlas::~GlyphAtlas() = default;

const std::string& GlyphAtlas::getFontPath() const { return font_->path; }

void GlyphAtlas::prepare(const std::u32string& text) {
    std::vector<char32_t> missing;
    for (char32_t c : text) {
        if (c == U'\n' || glyphs_.count(c)) continue;
        if (glyphs_.size() + missing.size() >= kMaxGlyphs) break;
        if (std::find(missing.begin(), missing.end(), c) == missing.end()) missing.push_back(c);
    }
    if (!missing.empty()) rasterise(missing);
}

void GlyphAtlas::rasterise(const std::vector<char32_t>& codepoints) {
    struct Pending {
        char32_t cp;
        int index;
        int x0, y0, x1, y1;
        int px = 0, py = 0;
    };
    std::vector<Pending> pending;
    for (char32_t cp : codepoints) {
        Pending p{cp, stbtt_FindGlyphIndex(&font_->info, static_cast<int>(cp)), 0, 0, 0, 0};
        stbtt_GetGlyphBitmapBox(&font_->info, p.index, scale_, scale_, &p.x0, &p.y0, &p.x1, &p.y1);
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&font_->info, p.index, &advance, &bearing);
        Glyph g;
        g.advance = static_cast<float>(advance) * scale_;
        g.width = static_cast<float>(std::max(0, p.x1 - p.x0));
        g.height = static_cast<float>(std::max(0, p.y1 - p.y0));
        g.left = static_cast<float>(p.x0);
        g.bottom = static_cast<float>(-p.y1);  // stb measures y downwards from the baseline
        if (g.width > 0 && g.height > 0) {
            pending.push_back(p);
            // An outlined glyph's picture is the glyph's with the margin all round.
            g.width += static_cast<float>(2 * margin_);
            g.height += static_cast<float>(2 * margin_);
            g.left -= static_cast<float>(margin_);
            g.bottom -= static_cast<float>(margin_);
        }
        glyphs_[cp] = g;
    }
    if (pending.empty()) return;

    // Shelf packing, tallest first, into the narrowest power-of-two page that stays square-ish.
    std::sort(pending.begin(), pending.end(), [](const Pending& a, const Pending& b) { return (a.y1 - a.y0) > (b.y1 - b.y0); });
    const int m = margin_;
    int width = 64, height = 0;
    for (;; width *= 2) {
        int x = 0, y = 0, shelf = 0;
        for (auto& p : pending) {
            const int w = p.x1 - p.x0 + 2 * (kPadding + margin_), h = p.y1 - p.y0 + 2 * (kPadding + margin_);
            if (x + w > width) {
                x = 0;
                y += shelf;
                shelf = 0;
            }
            p.px = x + kPadding;
            p.py = y + kPadding;
            x += w;
            shelf = std::max(shelf, h);
        }
        height = y + shelf;
        if (height <= width || width >= 4096) break;
    }
    int pageHeight = 1;
    while (pageHeight < height) pageHeight *= 2;

    const std::string name = font_->path + "#" + std::to_string(pixelSize_) + (margin_ ? "#outline" + std::to_string(outline_) : "") + "#" +
                             std::to_string(pages_.size());
    Ref<Texture> page = make<Texture>(name, width, pageHeight);
    // The bitmaps are drawn when a renderer first needs the page: measuring text (labels'
    // sizes, layouts) needs only the boxes above, and headless runs never draw.
    struct Placed {
        int index, px, py, w, h;  // the slot's corner on the page and the glyph's own size
    };
    std::vector<Placed> placed;
    for (auto& p : pending) {
        const int w = p.x1 - p.x0, h = p.y1 - p.y0;
        if (p.px + w + 2 * m > width || p.py + h + 2 * m > pageHeight) continue;  // a glyph wider than any page
        placed.push_back({p.index, p.px, p.py, w, h});
    }
    page->setPixelSource([font = font_, scale = scale_, outline = outline_, m, placed = std::move(placed), width, pageHeight](Texture& t) {
        // Plain buffers and pointers: a page is megabytes, and a size-optimised build (the
        // web's) calls a function for each element a vector constructs or indexes.
        const size_t size = static_cast<size_t>(width) * static_cast<size_t>(pageHeight);
        const std::unique_ptr<unsigned char[]> coverage(new unsigned char[size]());
        unsigned char* const cells = coverage.get();
        auto at = [&](int x, int y) -> unsigned char& { return cells[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; };
        // The outline's pen: full strength out to its width, fading over the next pixel.
        std::vector<float> pen;
        for (int dy = -m; dy <= m; ++dy)
            for (int dx = -m; dx <= m; ++dx)
                pen.push_back(std::clamp(outline + 0.5f - std::sqrt(static_cast<float>(dx * dx + dy * dy)), 0.0f, 1.0f));
        const float* const penAt = pen.data();
        std::vector<unsigned char> glyph;
        for (const Placed& p : placed) {
            if (m == 0) {
                stbtt_MakeGlyphBitmap(&font->info, &at(p.px, p.py), p.w, p.h, width, scale, scale, p.index);
                continue;
            }
            glyph.assign(static_cast<size_t>(p.w) * static_cast<size_t>(p.h), 0);
            stbtt_MakeGlyphBitmap(&font->info, glyph.data(), p.w, p.h, p.w, scale, scale, p.index);
            const unsigned char* const glyphAt = glyph.data();
            // Each pixel takes the strongest glyph coverage the pen reaches from it.
            for (int oy = 0; oy < p.h + 2 * m; ++oy)
                for (int ox = 0; ox < p.w + 2 * m; ++ox) {
                    float best = 0;
                    for (int dy = -m; dy <= m; ++dy) {
                        const int gy = oy - m + dy;
                        if (gy < 0 || gy >= p.h) continue;
                        for (int dx = -m; dx <= m; ++dx) {
                            const int gx = ox - m + dx;
                            if (gx < 0 || gx >= p.w) continue;
                            const float c = glyphAt[static_cast<size_t>(gy * p.w + gx)] * penAt[static_cast<size_t>((dy + m) * (2 * m + 1) + dx + m)];
                            best = std::max(best, c);
                        }
                    }
                    at(p.px + ox, p.py + oy) = static_cast<unsigned char>(std::lround(best));
                }
        }
        // White glyphs: the label's colour tints them through the vertex colour. Made in a
        // plain buffer and copied in one piece.
        const std::unique_ptr<uint8_t[]> rgba(new uint8_t[size * 4]);
        uint8_t* const out = rgba.get();
        for (size_t i = 0; i < size; ++i) {
            out[i * 4 + 0] = 255;
            out[i * 4 + 1] = 255;
            out[i * 4 + 2] = 255;
            out[i * 4 + 3] = cells[i];
        }
        t.pixels.assign(out, out + size * 4);
    });
    const int pageIndex = static_cast<int>(pages_.size());
    pages_.push_back(page);
    for (auto& p : pending) {
        Glyph& g = glyphs_[p.cp];
        if (p.px + (p.x1 - p.x0) + 2 * m > width || p.py + (p.y1 - p.y0) + 2 * m > pageHeight) continue;
        g.page = pageIndex;
        g.region = Rect(static_cast<float>(p.px), static_cast<float>(p.py), g.width, g.height);
    }
}

const Glyph& GlyphAtlas::glyph(char32_t codepoint) {
    auto it = glyphs_.find(codepoint);
    if (it != glyphs_.end()) return it->second;
    return glyphs_[U'\xfffd'];
}

float GlyphAtlas::kerning(char32_t left, char32_t right) const {
    const uint64_t pair = static_cast<uint64_t>(left) << 32 | right;
    if (const auto kept = kernings_.find(pair); kept != kernings_.end()) return kept->second;
    const float k = static_cast<float>(stbtt_GetCodepointKernAdvance(&font_->info, static_cast<int>(left), static_cast<int>(right))) * scale_;
    if (kernings_.size() < kMaxKeptKernings) kernings_.emplace(pair, k);
    return k;
}

void clearFontCache() {
    atlases().clear();
    fonts().clear();
}

}  // namespace engine
