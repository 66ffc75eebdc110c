// UTF-8 decoding that never fails: a label shows a replacement mark for a bad byte.
#include "engine/content/utf8.h"

#include <cstdint>

namespace engine {

// Converts between UTF-8 bytes and code points. decodeUtf8 takes ASCII bytes itself and asks
// utf8SequenceAt about the others; that returns the sequence's length, or 0 for anything
// malformed, and for ASCII too. appendUtf8 goes the other way, choosing the length by the code
// point's range.
size_t utf8SequenceAt(const std::string& text, size_t i, uint32_t* codePoint) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    if (i >= text.size()) return 0;
    const unsigned char c = byte(i);
    size_t n = 0;
    uint32_t cp = 0;
    // 0xc0 and 0xc1 are left out because they could only begin overlong forms of ASCII, so
    // two-byte results need no range check below.
    if (c >= 0xc2 && c <= 0xdf) {
        n = 2;
        cp = c & 0x1f;
    } else if (c >= 0xe0 && c <= 0xef) {
        n = 3;
        cp = c & 0x0f;
    } else if (c >= 0xf0 && c <= 0xf4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + n > text.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xc0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3f);
    }
    // Refuses overlong forms, surrogates and values past 0x10ffff: ed a0 80 gives 0xd800, so 0.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10ffff)) || (cp >= 0xd800 && cp <= 0xdfff)) return 0;
    if (codePoint) *codePoint = cp;
    return n;
}

std::u32string decodeUtf8(const std::string& text) {
    std::u32string out;
    // A code point takes at least one byte, so the byte count is enough room.
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += static_cast<char32_t>(c);
            ++i;
            continue;
        }
        uint32_t cp = 0;
        const size_t n = utf8SequenceAt(text, i, &cp);
        if (n == 0) {
            out += U'\xfffd';
            // Skips one byte only, so valid text right after is kept: e2 82 41 gives two marks,
            // then 'A'.
            ++i;
            continue;
        }
        out += static_cast<char32_t>(cp);
        i += n;
    }
    return out;
}

void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xc0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        // 0x20ac becomes e2 82 ac.
        out += static_cast<char>(0xe0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    }
}

}  // namespace engine
