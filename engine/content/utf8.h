// UTF-8 text to code points for the labels; malformed bytes become U+FFFD.
#pragma once

#include <string>

namespace engine {

std::u32string decodeUtf8(const std::string& text);

}  // namespace engine
