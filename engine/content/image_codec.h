// Turning file bytes into pictures: PNG/JPEG decoding and gzip/zlib inflation (stb_image).
#pragma once

#include <optional>
#include <string>

#include "engine/sprite.h"

namespace engine {

// Pictures wider or taller than this are refused before any pixel memory is taken.
inline constexpr int kMaxImageSide = 8192;
// Inflated data bigger than this is refused (a compressed bomb must not exhaust memory);
// gzip and zlib data alike may inflate to exactly this much.
inline constexpr size_t kMaxInflatedBytes = 32u << 20;

// RGBA texture from PNG or JPEG bytes, named `name`; null with `error` set on failure.
Ref<Texture> decodeImage(const std::string& bytes, const std::string& name, std::string* error = nullptr);
// Only the header: whether the bytes start a PNG or JPEG of an acceptable size, and its size.
bool readImageHeader(const std::string& bytes, int& width, int& height, std::string* error = nullptr);

// Whether the bytes start like a gzip member or a zlib stream.
bool looksGzip(const std::string& bytes);
bool looksZlib(const std::string& bytes);
// Inflates a gzip member or a zlib stream; nothing on corrupt or oversized data.
std::optional<std::string> inflateGzipOrZlib(const std::string& bytes);

}  // namespace engine
