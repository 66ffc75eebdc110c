// SHA-256 (FIPS 180-4), for the key that keeps one replay code stored once: a code can be
// longer than an index entry may be, and two different codes must never share a key.
#pragma once

#include <string>
#include <string_view>

namespace logserver {

// The digest of `data` as 64 lowercase hex digits.
std::string sha256Hex(std::string_view data);

}  // namespace logserver
