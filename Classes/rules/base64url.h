// Base64url (RFC 4648 section 5: A-Z a-z 0-9 - _) without padding, so a code can stand in a
// link's fragment as it is. Decoding is strict: one text for one byte string.
#pragma once

#include <string>
#include <string_view>

namespace rules {

std::string encodeBase64Url(std::string_view bytes);

struct Base64UrlDecoding {
    std::string bytes;
    // Empty when the text decoded; else what is wrong, as a phrase ("bad character '=' at 12",
    // "cut short").
    std::string problem;
};

// Refuses any character outside the alphabet (padding and whitespace too), a length that
// leaves a lone character, and a last character whose unused bits are not zero: those bits
// belong to a byte that is not there, so the text was cut inside it.
Base64UrlDecoding decodeBase64Url(std::string_view text);

}  // namespace rules
