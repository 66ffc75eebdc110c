// Pictures in memory for screenshots: PNG files in and out, and comparison with a tolerance.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // 8 bits a channel, rows from the top
};

// Writes an opaque RGB PNG (a screenshot's alpha means nothing); false with `error` set.
// Replaces only a file that is already a PNG (pngMayGoAt).
bool writePng(const std::string& path, const Image& image, std::string& error);
// Whether a PNG may be written at `path`: nothing is there, or a regular file that starts
// as a PNG does. Anything else (a text file, an empty one, a link, a folder, a device) is
// someone's and stays; false with `reason` set.
bool pngMayGoAt(const std::string& path, std::string& reason);
// Replaces the regular file at `path` (or makes it) with `bytes` in one step; refuses a
// path that holds anything but a regular file.
bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string& error);
bool readPng(const std::string& path, Image& out, std::string& error);

struct ImageDiff {
    bool sameSize = true;
    size_t differing = 0;  // pixels with a colour channel further apart than the tolerance
    int maxDelta = 0;      // largest channel difference anywhere
    // Bounding box of the differing pixels, inclusive, top-left origin; valid when differing > 0.
    int minX = 0, minY = 0, maxX = -1, maxY = -1;
};

// Compares colour only (alpha is ignored, as writePng drops it).
ImageDiff compareImages(const Image& a, const Image& b, int channelTolerance);
// One line for a failure message: how many pixels, how far apart, and where.
std::string describeDiff(const ImageDiff& diff);

}  // namespace engine
