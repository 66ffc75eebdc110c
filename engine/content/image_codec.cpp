// stb_image lives here (and only here), behind our own small functions.
#include "engine/content/image_codec.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/content/third_party_begin.h"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 8192
#include <stb/stb_image.h>
#include "engine/content/third_party_end.h"

namespace engine {

static_assert(STBI_MAX_DIMENSIONS == kMaxImageSide);

bool readImageHeader(const std::string& bytes, int& w, int& h, std::string* error) {
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) {
        if (error) *error = bytes.empty() ? "empty file" : "file too big";
        return false;
    }
    int channels = 0;
    if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()), &w, &h, &channels)) {
        if (error) *error = std::string("not a PNG or JPEG image (") + stbi_failure_reason() + ")";
        return false;
    }
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide) {
        if (error) *error = "image too big (" + std::to_string(w) + " x " + std::to_string(h) + ")";
        return false;
    }
    return true;
}

Ref<Texture> decodeImage(const std::string& bytes, const std::string& name, std::string* error) {
    int w = 0, h = 0, channels = 0;
    // Check the header first, so a hostile size is refused before any allocation.
    if (!readImageHeader(bytes, w, h, error)) return nullptr;
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int len = static_cast<int>(bytes.size());
    stbi_uc* pixels = stbi_load_from_memory(data, len, &w, &h, &channels, 4);
    if (!pixels) {
        if (error) *error = std::string("corrupt image (") + stbi_failure_reason() + ")";
        return nullptr;
    }
    Ref<Texture> texture = make<Texture>(name, w, h);
    texture->pixels.assign(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(pixels);
    return texture;
}

bool looksGzip(const std::string& b) {
    return b.size() >= 18 && static_cast<uint8_t>(b[0]) == 0x1f && static_cast<uint8_t>(b[1]) == 0x8b && b[2] == 8;
}

bool looksZlib(const std::string& b) {
    if (b.size() < 6) return false;
    const unsigned cmf = static_cast<uint8_t>(b[0]), flg = static_cast<uint8_t>(b[1]);
    return (cmf & 0x0f) == 8 && (cmf >> 4) <= 7 && ((cmf << 8) | flg) % 31 == 0 && !(flg & 0x20);
}

namespace {

// Inflates into a buffer of fixed size; stb refuses to write past it, which is our bound.
std::optional<std::string> inflateInto(size_t capacity, const char* in, size_t inLen, bool zlibHeader) {
    if (capacity == 0 || capacity > kMaxInflatedBytes || inLen > static_cast<size_t>(INT32_MAX) - 8) return std::nullopt;
    // This stb_image refuses the last codes of a stream that ends right after them, so the
    // input gets a few bytes of slack (the final block marker stops it before those).
    std::string padded(in, inLen);
    padded.append(8, '\0');
    const int len = static_cast<int>(padded.size());
    std::string out(capacity, '\0');
    const int n = zlibHeader ? stbi_zlib_decode_buffer(out.data(), static_cast<int>(capacity), padded.data(), len)
                             : stbi_zlib_decode_noheader_buffer(out.data(), static_cast<int>(capacity), padded.data(), len);
    if (n < 0) return std::nullopt;
    out.resize(static_cast<size_t>(n));
    return out;
}

std::optional<std::string> inflateGzip(const std::string& b) {
    // RFC 1952: a 10-byte header, optional fields, raw deflate, CRC-32 and the size mod 2^32.
    const uint8_t flags = static_cast<uint8_t>(b[3]);
    size_t pos = 10;
    if (flags & 0x04) {  // FEXTRA
        if (pos + 2 > b.size()) return std::nullopt;
        const size_t xlen = static_cast<uint8_t>(b[pos]) | (static_cast<size_t>(static_cast<uint8_t>(b[pos + 1])) << 8);
        pos += 2 + xlen;
    }
    for (uint8_t bit : {uint8_t{0x08}, uint8_t{0x10}}) {  // FNAME, FCOMMENT: zero-terminated
        if (!(flags & bit)) continue;
        while (pos < b.size() && b[pos] != '\0') ++pos;
        ++pos;
    }
    if (flags & 0x02) pos += 2;  // FHCRC
    if (pos + 8 > b.size()) return std::nullopt;
    const size_t tail = b.size() - 4;
    const size_t size = static_cast<uint8_t>(b[tail]) | (static_cast<size_t>(static_cast<uint8_t>(b[tail + 1])) << 8) |
                        (static_cast<size_t>(static_cast<uint8_t>(b[tail + 2])) << 16) |
                        (static_cast<size_t>(static_cast<uint8_t>(b[tail + 3])) << 24);
    if (size == 0) return std::string();
    auto out = inflateInto(size, b.data() + pos, b.size() - 8 - pos, false);
    if (!out || out->size() != size) return std::nullopt;
    return out;
}

}  // namespace

std::optional<std::string> inflateGzipOrZlib(const std::string& bytes) {
    if (looksGzip(bytes)) return inflateGzip(bytes);
    if (!looksZlib(bytes)) return std::nullopt;
    // A zlib stream does not say how big it inflates: grow the buffer up to the bound.
    for (size_t capacity = 64u << 10; capacity <= kMaxInflatedBytes; capacity *= 4) {
        auto out = inflateInto(capacity, bytes.data(), bytes.size(), true);
        if (out && out->size() < capacity) return out;
        // Only a full buffer is worth a bigger try; corrupt data stays corrupt.
        const char* reason = stbi_failure_reason();
        if (!out && (!reason || std::strcmp(reason, "output buffer limit") != 0)) return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace engine
