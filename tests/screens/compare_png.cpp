// Compares a screenshot with its reviewed picture within a tolerance; on a mismatch, says
// how many pixels differ and the bounding box of the region where they are.
#include <cstdlib>
#include <iostream>
#include <string>

#include "engine/render/image.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: tessary-compare-png EXPECTED.png ACTUAL.png [CHANNEL_TOLERANCE [MAX_PIXELS]]\n";
        return 2;
    }
    // Defaults allow for rounding differences between GL drivers, not for a changed picture.
    const int tolerance = argc > 3 ? std::atoi(argv[3]) : 8;
    const long maxPixels = argc > 4 ? std::atol(argv[4]) : 64;
    engine::Image expected, actual;
    std::string error;
    if (!engine::readPng(argv[1], expected, error) || !engine::readPng(argv[2], actual, error)) {
        std::cerr << "tessary-compare-png: " << error << "\n";
        return 2;
    }
    const engine::ImageDiff diff = engine::compareImages(expected, actual, tolerance);
    if (!diff.sameSize) {
        std::cerr << "size " << actual.width << " x " << actual.height << ", expected " << expected.width << " x " << expected.height << "\n";
        return 1;
    }
    if (static_cast<long>(diff.differing) > maxPixels) {
        std::cerr << engine::describeDiff(diff) << "\n";
        return 1;
    }
    return 0;
}
