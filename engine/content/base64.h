// Base64 decoding for images embedded in plist files.
#pragma once

#include <optional>
#include <string>

namespace engine {

// Standard alphabet; whitespace is skipped, padding is optional. Nothing on any other
// character or on a stray padding.
std::optional<std::string> decodeBase64(const std::string& text);

}  // namespace engine
