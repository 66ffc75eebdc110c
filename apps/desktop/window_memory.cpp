#include "apps/desktop/window_memory.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/render/image.h"

namespace desktop {
namespace {
constexpr const char* kFileName = "window.txt";
// Larger than any display; a bigger number is damage, not a size.
constexpr int kLargestSide = 32768;
}  // namespace

engine::Size parseWindowSize(const std::string& text) {
    std::istringstream in(text);
    long width = 0, height = 0;
    std::string rest;
    if (!(in >> width >> height) || (in >> rest)) return {};
    if (width < 1 || height < 1 || width > kLargestSide || height > kLargestSide) return {};
    return engine::Size(static_cast<float>(width), static_cast<float>(height));
}

std::string formatWindowSize(engine::Size size) {
    return std::to_string(std::lround(size.width)) + " " + std::to_string(std::lround(size.height)) + "\n";
}

engine::Size rememberedWindowSize(const std::string& dataDir) {
    std::ifstream in(dataDir + "/" + kFileName);
    if (!in) return {};
    std::string text(256, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    return parseWindowSize(text);
}

bool rememberWindowSize(const std::string& dataDir, engine::Size size) {
    if (parseWindowSize(formatWindowSize(size)) == engine::Size()) return false;
    std::string error;
    return engine::writeFileAtomically(dataDir + "/" + kFileName, formatWindowSize(size), error);
}

}  // namespace desktop
