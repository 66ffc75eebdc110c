// UTF-8 text to code points for the labels (malformed bytes become U+FFFD), and back.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

std::u32string decodeUtf8(const std::string& text);
// Appends the UTF-8 form of one code point (up to U+10FFFF).
void appendUtf8(std::string& out, uint32_t codePoint);

}  // namespace engine
