// Base64 decoding.
#include "engine/content/base64.h"

#include <cstdint>

namespace engine {
namespace {
// Decodes Base64 text into raw bytes, four characters at a time. Each character becomes a 6-bit
// value that is shifted into an accumulator, and every fourth one flushes three bytes. A last
// group of two or three characters yields one or two bytes after the loop. Characters outside the
// alphabet give -1, which makes the decoder return nothing.
int sextet(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
}  // namespace

std::optional<std::string> decodeBase64(const std::string& text) {
    std::string out;
    out.reserve(text.size() / 4 * 3);
    uint32_t bits = 0;
    int count = 0;
    int padding = 0;
    for (unsigned char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        const int v = sextet(c);
        if (v < 0 || padding > 0) return std::nullopt;  // data after padding is not base64
        bits = (bits << 6) | static_cast<uint32_t>(v);
        if (++count == 4) {
            out += static_cast<char>((bits >> 16) & 0xff);
            out += static_cast<char>((bits >> 8) & 0xff);
            out += static_cast<char>(bits & 0xff);
            bits = 0;
            count = 0;
        }
    }
    // A lone leftover character carries only 6 bits, too few for a byte.
    if (padding > 2 || count == 1) return std::nullopt;
    if (count == 2) {
        // Two characters hold 12 bits, of which the top 8 are the byte: "QQ==" gives 16 and 16, so
        // 1040 >> 4 = 65, 'A'.
        out += static_cast<char>((bits >> 4) & 0xff);
    } else if (count == 3) {
        out += static_cast<char>((bits >> 10) & 0xff);
        out += static_cast<char>((bits >> 2) & 0xff);
    }
    return out;
}

}  // namespace engine
