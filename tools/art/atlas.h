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
bool writeText(const std::string& path, const std::string& text);

struct Frame {
    std::string name;
    Image8 image;
    int x = 0, y = 0;  // where it lies in the atlas, set by packing
};

// Packs the frames into one texture (a power-of-two width, two clear pixels between frames so
// linear filtering never reaches a neighbour) and writes `folder/base.png` and
// `folder/base.plist`. Frames keep their full size (no trimming, no rotation).
bool writeAtlas(const std::string& folder, const std::string& base, std::vector<Frame> frames);

}  // namespace art
