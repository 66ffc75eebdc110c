// PNG files through stb_image_write and the content layer's decoder; image comparison.
#include "engine/render/image.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
// Turns pictures into PNG files and back, and measures how far two pictures lie apart. A write
// drops alpha, encodes into a string in memory through this callback, and only then hands the
// finished bytes to the file writer, so a failed encode leaves the disk alone. A read goes through
// the decoder and fills the caller's image only once decoding has worked. A comparison collects
// its numbers in a plain result, which describeDiff puts into words.
void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::string*>(context);
    out->append(static_cast<const char*>(data), static_cast<size_t>(size));
}
}  // namespace

bool pngMayGoAt(const std::string& path, std::string& reason) {
    struct stat existing {};
    if (lstat(path.c_str(), &existing) != 0) {
        if (errno == ENOENT) return true;
        reason = "cannot look at '" + path + "': " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(existing.st_mode)) {
        reason = "'" + path + "' is not a regular file; not writing over it";
        return false;
    }
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    unsigned char head[sizeof kSignature] = {};
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        reason = "cannot read '" + path + "' to see that it is a PNG: " + std::strerror(errno);
        return false;
    }
    size_t got = 0;
    while (got < sizeof head) {
        const ssize_t n = read(fd, head + got, sizeof head - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    if (got < sizeof head || std::memcmp(head, kSignature, sizeof head) != 0) {
        reason = "'" + path + "' exists and is not a PNG; not writing over it";
        return false;
    }
    return true;
}

bool writePng(const std::string& path, const Image& image, std::string& error) {
    if (!pngMayGoAt(path, error)) return false;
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
    return writeFileAtomically(path, bytes, error);
}

bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string& error) {
    // A link, a device or a folder at the path is never written through or replaced.
    struct stat existing {};
    // lstat looks at a link itself, where stat would follow it, so even a link to a regular file
    // is refused. When nothing is there the call fails and the write goes on.
    if (lstat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        error = "'" + path + "' is not a regular file; not writing over it";
        return false;
    }
    // Through a private temporary beside it (not a name others can guess and plant a link
    // at) and a rename, so a reader never sees half a file.
    const size_t slash = path.find_last_of('/');
    // The temporary shares the target's folder because rename cannot cross file systems.
    // "shots/a.png" gives "shots", "/a.png" gives "/" and "a.png" gives ".".
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temporary = folder + "/." + base + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        error = "cannot write '" + path + "': " + std::strerror(errno);
        return false;
    }
    bool ok = fchmod(fd, 0644) == 0;  // mkstemp makes it private; a picture is for reading
    // write may take fewer bytes than asked, so each round goes on from `done`; a call interrupted
    // by a signal is tried again. Empty `bytes` skip the loop and leave an empty file.
    for (size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    // close stands first so that it runs even after a failed write; it can also report a write
    // error that came late.
    ok = close(fd) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot write '" + path + "': " + std::strerror(errno);
        unlink(temporary.c_str());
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
    // The box starts inside out, so the first differing pixel sets all four edges.
    d.minX = a.width;
    d.minY = a.height;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(a.width) + static_cast<size_t>(x)) * 4;
            int delta = 0;
            for (size_t c = 0; c < 3; ++c) delta = std::max(delta, std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])));
            // Taken before the tolerance test, so pictures that match can still report how close
            // they came: a delta of 5 at tolerance 5 is not counted but shows here.
            d.maxDelta = std::max(d.maxDelta, delta);
            if (delta <= tolerance) continue;
            ++d.differing;
            d.minX = std::min(d.minX, x);
            d.minY = std::min(d.minY, y);
            d.maxX = std::max(d.maxX, x);
            d.maxY = std::max(d.maxY, y);
        }
    }
    // With maxX and maxY still at -1, this makes the box empty, 0 pixels wide and high.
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
        // The edges are inclusive, hence the + 1 in the sizes: x 3..5 is 3 pixels wide.
        s << d.differing << " pixels differ (largest channel difference " << d.maxDelta << ") within x " << d.minX << ".." << d.maxX
          << ", y " << d.minY << ".." << d.maxY << " (pixels from the top-left, " << (d.maxX - d.minX + 1) << " x "
          << (d.maxY - d.minY + 1) << ")";
    }
    return s.str();
}

}  // namespace engine
