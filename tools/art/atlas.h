// Output side of the art generator: PNG files, sprite-sheet packing and the atlas plist (format 2).
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/art/raster.h"

namespace art {

// Every file written, so the run can list them and the size budget can be checked.
struct Written {
    std::string path;
    int w, h;
    int frames;  // 0 for a single picture or a non-atlas file
};
std::vector<Written>& writtenFiles();

bool writePng(const std::string& path, const Image8& im, bool opaque = false);
// Opaque JPEG (alpha dropped); stb's encoder is deterministic, so the bytes repeat run to run.
bool writeJpg(const std::string& path, const Image8& im, int quality);
bool writeText(const std::string& path, const std::string& text);

struct Frame {
    std::string name;
    Image8 image;
    int x = 0, y = 0;  // where it lies in the atlas, set by packing
};

enum class Texture {
    Png,   // straight alpha; the two pixels between frames are clear
    Jpeg,  // opaque; every pixel outside the frames takes the colour of the nearest frame edge
};

// Packs the frames into one texture (a power-of-two width, two pixels between frames so
// linear filtering never reaches a neighbour) and writes `folder/base.png` (or `.jpg`) and
// `folder/base.plist`. Frames keep their full size (no trimming, no rotation).
bool writeAtlas(const std::string& folder, const std::string& base, std::vector<Frame> frames, Texture texture = Texture::Png);

}  // namespace art
