// PNG writing, shelf packing and the atlas plist for the art generator.
#include "tools/art/atlas.h"

#include <algorithm>
#include <fstream>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace art {

// Writes the art generator's output and records each file that was written. The picture and text
// writers create the target folder, write, and add an entry to the shared list only on success.
// Packing sorts frames, tries power-of-two widths, keeps the best and copies the pixels into one
// sheet; the texture goes out first and the plist after it. The atlas's size and frame count are
// then put on the plist's entry, which must still be the last one in the list.
std::vector<Written>& writtenFiles() {
    static std::vector<Written> files;
    return files;
}

bool writePng(const std::string& path, const Image8& im, bool opaque) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // This is a global of stb's writer, private to this source because the library is included as
    // static, so setting it here reaches both PNG branches below.
    stbi_write_png_compression_level = 9;
    int ok;
    if (opaque) {
        // No alpha channel: a quarter smaller, and the background has no use for one.
        std::vector<uint8_t> rgb(static_cast<size_t>(im.w) * static_cast<size_t>(im.h) * 3);
        for (size_t i = 0, n = static_cast<size_t>(im.w) * static_cast<size_t>(im.h); i < n; ++i)
            for (int c = 0; c < 3; ++c) rgb[i * 3 + static_cast<size_t>(c)] = im.p[i * 4 + static_cast<size_t>(c)];
        ok = stbi_write_png(path.c_str(), im.w, im.h, 3, rgb.data(), im.w * 3);
    } else {
        // The last argument is the length of a row in bytes, so it has to follow the channel
        // count: four here, three in the opaque branch.
        ok = stbi_write_png(path.c_str(), im.w, im.h, 4, im.p.data(), im.w * 4);
    }
    if (!ok) {
        std::fprintf(stderr, "make-art: cannot write %s\n", path.c_str());
        return false;
    }
    writtenFiles().push_back({path, im.w, im.h, 0});
    return true;
}

bool writeJpg(const std::string& path, const Image8& im, int quality) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::vector<uint8_t> rgb(static_cast<size_t>(im.w) * static_cast<size_t>(im.h) * 3);
    for (size_t i = 0, n = static_cast<size_t>(im.w) * static_cast<size_t>(im.h); i < n; ++i)
        for (int c = 0; c < 3; ++c) rgb[i * 3 + static_cast<size_t>(c)] = im.p[i * 4 + static_cast<size_t>(c)];
    if (!stbi_write_jpg(path.c_str(), im.w, im.h, 3, rgb.data(), quality)) {
        std::fprintf(stderr, "make-art: cannot write %s\n", path.c_str());
        return false;
    }
    writtenFiles().push_back({path, im.w, im.h, 0});
    return true;
}

bool writeText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
    // A stream that failed to open is already in the failed state, so this one test after the
    // insertion reports that case too.
    if (!out) {
        std::fprintf(stderr, "make-art: cannot write %s\n", path.c_str());
        return false;
    }
    writtenFiles().push_back({path, 0, 0, 0});
    return true;
}

namespace {

constexpr int kGap = 2;

// Shelf packing, tallest first; each shelf is filled with the widest frames that still fit,
// so the short leftover ends of shelves take the narrow frames. Returns the height used,
// or -1 when a frame is wider than the texture.
int pack(std::vector<Frame*>& order, int width) {
    std::vector<bool> placed(order.size(), false);
    int y = 0;
    size_t left = order.size();
    // Each pass fills one shelf. The first frame not yet placed starts at x = 0 and sets the shelf
    // height, and it fits because wider ones returned -1, so each pass places at least one frame
    // and the loop ends.
    while (left > 0) {
        int shelf = 0, x = 0;
        for (size_t i = 0; i < order.size(); ++i) {
            if (placed[i]) continue;
            Frame& f = *order[i];
            if (f.image.w > width) return -1;
            if (shelf == 0) shelf = f.image.h;
            // With width 128 and frames 100x50, 60x40 and 20x40, the first takes x = 0 and moves x
            // to 102. The second would end at 162 and is skipped, the third ends at 122 and goes
            // in. The second then opens the next shelf at y = 52.
            if (f.image.h > shelf || x + f.image.w > width) continue;
            f.x = x;
            f.y = y;
            x += f.image.w + kGap;
            placed[i] = true;
            --left;
        }
        y += shelf + kGap;
    }
    // Takes off the gap added below the last shelf; the three frames above give 94 - 2 = 92. With
    // no frames the result is -2, which writeAtlas treats like a width that does not fit.
    return y - kGap;
}

// Rounds up through integer division: 92 stays 92, while 93 becomes 96 / 4 * 4 = 96. Meant for
// values from zero up.
int multipleOfFourAtLeast(int v) { return (v + 3) / 4 * 4; }

// An opaque texture has no clear pixels to leave between frames: give every pixel outside
// them the colour of the nearest frame's nearest edge pixel, so filtering and JPEG's blocks
// smear a frame's own edge colour into it, never black.
void extendEdges(Image8& sheet, const std::vector<Frame>& frames) {
    std::vector<bool> inside(static_cast<size_t>(sheet.w) * static_cast<size_t>(sheet.h), false);
    for (const Frame& f : frames)
        for (int y = f.y; y < f.y + f.image.h; ++y)
            for (int x = f.x; x < f.x + f.image.w; ++x) inside[static_cast<size_t>(y) * static_cast<size_t>(sheet.w) + static_cast<size_t>(x)] = true;
    for (int y = 0; y < sheet.h; ++y)
        for (int x = 0; x < sheet.w; ++x) {
            uint8_t* d = &sheet.p[(static_cast<size_t>(y) * static_cast<size_t>(sheet.w) + static_cast<size_t>(x)) * 4];
            if (inside[static_cast<size_t>(y) * static_cast<size_t>(sheet.w) + static_cast<size_t>(x)]) {
                d[3] = 255;
                continue;
            }
            const Frame* best = nullptr;
            long bestDist = 0;
            for (const Frame& f : frames) {
                // Distance to the frame's rectangle on each axis, zero inside its span. For
                // 110-wide frames at x = 0 and x = 112, pixel 110 is 1 from the left frame and 2
                // from the right one, and pixel 111 the reverse, so the gap is shared evenly.
                const long dx = std::max({f.x - x, 0, x - (f.x + f.image.w - 1)}), dy = std::max({f.y - y, 0, y - (f.y + f.image.h - 1)});
                const long dist = dx * dx + dy * dy;
                // The strict comparison gives ties to the frame that comes first in the list,
                // which keeps the result the same from run to run.
                if (!best || dist < bestDist) {
                    best = &f;
                    bestDist = dist;
                }
            }
            if (!best) continue;
            const int sx = std::clamp(x - best->x, 0, best->image.w - 1), sy = std::clamp(y - best->y, 0, best->image.h - 1);
            // Reads from the frame's own picture rather than the sheet, so pixels already filled
            // in the gaps are not used as a source.
            const uint8_t* s = &best->image.p[(static_cast<size_t>(sy) * static_cast<size_t>(best->image.w) + static_cast<size_t>(sx)) * 4];
            std::copy_n(s, 3, d);
            d[3] = 255;
        }
}

}  // namespace

bool writeAtlas(const std::string& folder, const std::string& base, std::vector<Frame> frames, Texture texture) {
    std::vector<Frame*> order;
    // Packing works through pointers, so the positions land in this function's own copy of the
    // frames. The vector must not grow from here on, or the pointers would dangle.
    for (auto& f : frames) order.push_back(&f);
    // Tallest first is what lets pack take the shelf height from the first frame it meets. Width
    // and then name settle equal heights, so the layout does not depend on the caller's order when
    // names differ.
    std::stable_sort(order.begin(), order.end(), [](const Frame* a, const Frame* b) {
        if (a->image.h != b->image.h) return a->image.h > b->image.h;
        if (a->image.w != b->image.w) return a->image.w > b->image.w;
        return a->name < b->name;
    });
    // The texture with the shortest longest side that holds everything, then the smallest:
    // a power-of-two width and the height it needs (GLES2 takes such sizes with clamped
    // edges and no mipmaps, as the engine draws).
    int bestW = 0, bestH = 0;
    for (int width = 64; width <= 4096; width *= 2) {
        const int used = pack(order, width);
        if (used < 0) continue;
        const int height = multipleOfFourAtLeast(used);
        if (height > 4096) continue;
        const int side = std::max(width, height), bestSide = std::max(bestW, bestH);
        const long area = static_cast<long>(width) * height, bestArea = static_cast<long>(bestW) * bestH;
        // For example 1024 x 500 replaces 512 x 1024: the longest side is 1024 in both, but 512000
        // pixels are fewer than 524288. On a full tie the narrower width, tried first, stays.
        if (bestW == 0 || side < bestSide || (side == bestSide && area < bestArea)) {
            bestW = width;
            bestH = height;
        }
    }
    if (bestW == 0) {
        std::fprintf(stderr, "make-art: atlas %s does not fit 4096 x 4096\n", base.c_str());
        return false;
    }
    // Packs again because each trial overwrote x and y in the frames, and the last trial is
    // usually not the width chosen.
    pack(order, bestW);

    // Starts as all zero bytes, so the gaps are clear in a PNG atlas. Frames do not overlap, so
    // whole rows are copied in without blending.
    Image8 sheet{bestW, bestH, std::vector<uint8_t>(static_cast<size_t>(bestW) * static_cast<size_t>(bestH) * 4, 0)};
    for (const Frame& f : frames)
        for (int y = 0; y < f.image.h; ++y)
            std::copy_n(&f.image.p[static_cast<size_t>(y) * static_cast<size_t>(f.image.w) * 4], static_cast<size_t>(f.image.w) * 4,
                        &sheet.p[(static_cast<size_t>(f.y + y) * static_cast<size_t>(bestW) + static_cast<size_t>(f.x)) * 4]);
    std::string textureName;
    if (texture == Texture::Jpeg) {
        extendEdges(sheet, frames);
        textureName = base + ".jpg";
        // Quality 90: stb halves the colour detail at 90 and below, which the soft, flat
        // coloured frames do not show, and the textures come out over a quarter smaller.
        if (!writeJpg(folder + "/" + textureName, sheet, 90)) return false;
    } else {
        textureName = base + ".png";
        if (!writePng(folder + "/" + textureName, sheet)) return false;
    }

    std::vector<const Frame*> byName;
    for (const Frame& f : frames) byName.push_back(&f);
    // Entries are listed by name, so the order of the plist does not shift when packing does.
    std::sort(byName.begin(), byName.end(), [](const Frame* a, const Frame* b) { return a->name < b->name; });
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n    <key>frames</key>\n    <dict>\n";
    for (const Frame* f : byName) {
        const std::string w = std::to_string(f->image.w), h = std::to_string(f->image.h);
        s += "        <key>" + f->name + "</key>\n        <dict>\n";
        // Position and size are written as one string such as {{0,112},{110,110}}. Frame names go
        // into the XML unescaped, so they must not hold characters such as & or <.
        s += "            <key>frame</key>\n            <string>{{" + std::to_string(f->x) + "," + std::to_string(f->y) + "},{" + w + "," + h + "}}</string>\n";
        s += "            <key>offset</key>\n            <string>{0,0}</string>\n";
        s += "            <key>rotated</key>\n            <false/>\n";
        s += "            <key>sourceColorRect</key>\n            <string>{{0,0},{" + w + "," + h + "}}</string>\n";
        s += "            <key>sourceSize</key>\n            <string>{" + w + "," + h + "}</string>\n";
        s += "        </dict>\n";
    }
    s += "    </dict>\n    <key>metadata</key>\n    <dict>\n";
    s += "        <key>format</key>\n        <integer>2</integer>\n";
    s += "        <key>realTextureFileName</key>\n        <string>" + textureName + "</string>\n";
    s += "        <key>size</key>\n        <string>{" + std::to_string(bestW) + "," + std::to_string(bestH) + "}</string>\n";
    s += "        <key>textureFileName</key>\n        <string>" + textureName + "</string>\n";
    s += "    </dict>\n</dict>\n</plist>\n";
    if (!writeText(folder + "/" + base + ".plist", s)) return false;
    // writeText has just added the plist's entry with zero sizes; nothing may be written between
    // that call and these lines, or the numbers would land on another file.
    writtenFiles().back().w = bestW;
    writtenFiles().back().h = bestH;
    writtenFiles().back().frames = static_cast<int>(frames.size());
    return true;
}

}  // namespace art
