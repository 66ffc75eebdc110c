// stb_image lives here (and only here), behind our own small functions.
#include "engine/content/image_codec.h"

#include <algorithm>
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

namespace {

uint8_t byteAt(const std::string& b, size_t i) { return i < b.size() ? static_cast<uint8_t>(b[i]) : 0; }
uint32_t bigEndian32(const std::string& b, size_t i) {
    return (uint32_t{byteAt(b, i)} << 24) | (uint32_t{byteAt(b, i + 1)} << 16) | (uint32_t{byteAt(b, i + 2)} << 8) | byteAt(b, i + 3);
}

// Where a JPEG's segments begin, just past its start-of-image marker; 0 when the bytes are
// no JPEG to this decoder, which also takes fill bytes (0xff) before that marker.
size_t jpegSegmentsStart(const std::string& b) {
    size_t pos = 0;
    if (byteAt(b, pos) != 0xff) return 0;
    while (pos < b.size() && byteAt(b, pos) == 0xff) ++pos;
    return pos < b.size() && byteAt(b, pos) == 0xd8 ? pos + 1 : 0;
}

// This stb_image (2.27) keeps room for 256 codes per Huffman table and does not check the
// counts a DHT segment declares, so a larger table writes past its arrays. Every DHT
// segment is read here first, with bytes past the end counting as zero as they do in the
// decoder. False when a table holds more codes than any JPEG may.
bool jpegHuffmanTablesFit(const std::string& b, size_t pos) {
    while (pos < b.size()) {
        // Markers are 0xff, any fill bytes of 0xff, then a code; the decoder skips other bytes.
        if (byteAt(b, pos) != 0xff) {
            ++pos;
            continue;
        }
        while (pos < b.size() && byteAt(b, pos) == 0xff) ++pos;
        if (pos >= b.size()) break;
        const uint8_t code = byteAt(b, pos++);
        if (code == 0xd9) break;                                                    // end of image
        if (code == 0x00 || code == 0x01 || code == 0xd8 || (code >= 0xd0 && code <= 0xd7)) continue;  // no length
        const size_t length = (size_t{byteAt(b, pos)} << 8) | byteAt(b, pos + 1);
        const size_t end = pos + std::max<size_t>(length, 2);
        if (code == 0xc4) {
            for (size_t t = pos + 2; t < end;) {
                size_t codes = 0;
                for (size_t i = 0; i < 16; ++i) codes += byteAt(b, t + 1 + i);
                if (codes > 256) return false;
                t += 17 + codes;
            }
        }
        pos = end;
        if (code == 0xda) {
            // Entropy-coded data up to the next marker: 0xff there is followed by 0 or a restart code.
            while (pos + 1 < b.size() && !(byteAt(b, pos) == 0xff && byteAt(b, pos + 1) != 0x00 &&
                                           !(byteAt(b, pos + 1) >= 0xd0 && byteAt(b, pos + 1) <= 0xd7)))
                ++pos;
        }
    }
    return true;
}

// A PNG chunk that holds no data is legal, but this stb_image hands memcpy a null pointer
// for an empty IDAT chunk that comes first. The bytes without such chunks (which carry
// nothing), or nothing when the file has none.
std::optional<std::string> pngWithoutEmptyImageData(const std::string& b) {
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    if (b.compare(0, 8, kSignature, 8) != 0) return std::nullopt;
    std::optional<std::string> out;
    size_t pos = 8;
    // Length and type are enough: the decoder reads a chunk whose CRC is cut off too.
    while (pos + 8 <= b.size()) {
        const size_t chunk = 12 + size_t{bigEndian32(b, pos)};
        const bool emptyData = chunk == 12 && b.compare(pos + 4, 4, "IDAT") == 0;
        if (emptyData && !out) out = b.substr(0, pos);
        if (out && !emptyData) out->append(b, pos, chunk);
        if (chunk >= b.size() - pos) return out;  // the last chunk, whole or cut off
        pos += chunk;
    }
    if (out) out->append(b, pos, std::string::npos);
    return out;
}

}  // namespace

bool readImageHeader(const std::string& bytes, int& w, int& h, std::string* error) {
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) {
        if (error) *error = bytes.empty() ? "empty file" : "file too big";
        return false;
    }
    if (const size_t segments = jpegSegmentsStart(bytes); segments > 0 && !jpegHuffmanTablesFit(bytes, segments)) {
        if (error) *error = "corrupt JPEG (a Huffman table of more than 256 codes)";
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
    const std::optional<std::string> mended = pngWithoutEmptyImageData(bytes);
    const std::string& input = mended ? *mended : bytes;
    const auto* data = reinterpret_cast<const stbi_uc*>(input.data());
    const int len = static_cast<int>(input.size());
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
    // A zlib stream does not say how big it inflates: grow the buffer, the last try at the
    // bound itself, so a stream of exactly kMaxInflatedBytes inflates and one byte more does not.
    for (size_t capacity = std::min<size_t>(64u << 10, kMaxInflatedBytes);; capacity = std::min(capacity * 4, kMaxInflatedBytes)) {
        auto out = inflateInto(capacity, bytes.data(), bytes.size(), true);
        if (out) return out;
        // Only a full buffer is worth a bigger try; corrupt data stays corrupt.
        const char* reason = stbi_failure_reason();
        if (capacity == kMaxInflatedBytes || !reason || std::strcmp(reason, "output buffer limit") != 0) return std::nullopt;
    }
}

}  // namespace engine
