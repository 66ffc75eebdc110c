// UTF-8 text to code points for the labels (malformed bytes become U+FFFD), and back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

std::u32string decodeUtf8(const std::string& text);
// Length of the well-formed sequence of two to four bytes starting at text[i] (its code
// point in *codePoint), or 0 when the bytes there are not one: overlong forms, surrogates
// and values past Unicode are not text. ASCII bytes are not sequences.
size_t utf8SequenceAt(const std::string& text, size_t i, uint32_t* codePoint = nullptr);
// Appends the UTF-8 form of one code point (up to U+10FFFF).
void appendUtf8(std::string& out, uint32_t codePoint);

}  // namespace engine
