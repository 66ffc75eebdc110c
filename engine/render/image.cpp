// PNG files through stb_image_write and the content layer's decoder; image comparison.
#include "engine/render/image.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/content/image_codec.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine {
namespace {
void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::string*>(context);
    out->append(static_cast<const char*>(data), static_cast<size_t>(size));
}
}  // namespace

bool writePng(const std::string& path, const Image& image, std::string& error) {
    const size_t pixels = static_cast<size_t>(std::max(0, image.width)) * static_cast<size_t>(std::max(0, image.height));
    if (pixels == 0 || image.rgba.size() != pixels * 4) {
        error = "no picture to write";
        return false;
    }
    std::vector<uint8_t> rgb(pixels * 3);
    for (size_t i = 0; i < pixels; ++i) std::copy_n(&image.rgba[i * 4], 3, &rgb[i * 3]);
    std::string bytes;
    if (!stbi_write_png_to_func(appendBytes, &bytes, image.width, image.height, 3, rgb.data(), image.width * 3)) {
        error = "could not encode the PNG";
        return false;
    }
    // Through a temporary and a rename, so a reader never sees half a picture.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out || !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush()) {
            error = "cannot write '" + path + "'";
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot write '" + path + "'";
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

bool readPng(const std::string& path, Image& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open '" + path + "'";
        return false;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::string why;
    Ref<Texture> texture = decodeImage(bytes.str(), path, &why);
    if (!texture) {
        error = "'" + path + "': " + why;
        return false;
    }
    out.width = texture->getWidth();
    out.height = texture->getHeight();
    out.rgba = std::move(texture->pixels);
    return true;
}

ImageDiff compareImages(const Image& a, const Image& b, int tolerance) {
    ImageDiff d;
    if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size()) {
        d.sameSize = false;
        return d;
    }
    d.minX = a.width;
    d.minY = a.height;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(a.width) + static_cast<size_t>(x)) * 4;
            int delta = 0;
            for (size_t c = 0; c < 3; ++c) delta = std::max(delta, std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])));
            d.maxDelta = std::max(d.maxDelta, delta);
            if (delta <= tolerance) continue;
            ++d.differing;
            d.minX = std::min(d.minX, x);
            d.minY = std::min(d.minY, y);
            d.maxX = std::max(d.maxX, x);
            d.maxY = std::max(d.maxY, y);
        }
    }
    if (d.differing == 0) d.minX = d.minY = 0;
    return d;
}

std::string describeDiff(const ImageDiff& d) {
    std::ostringstream s;
    if (!d.sameSize) {
        s << "the pictures differ in size";
    } else if (d.differing == 0) {
        s << "the pictures match (largest channel difference " << d.maxDelta << ")";
    } else {
        s << d.differing << " pixels differ (largest channel difference " << d.maxDelta << ") within x " << d.minX << ".." << d.maxX
          << ", y " << d.minY << ".." << d.maxY << " (pixels from the top-left, " << (d.maxX - d.minX + 1) << " x "
          << (d.maxY - d.minY + 1) << ")";
    }
    return s.str();
}

}  // namespace engine
