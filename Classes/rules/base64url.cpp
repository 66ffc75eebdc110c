// Base64url, six bits a character, most significant bits first.
#include "Classes/rules/base64url.h"

#include <array>
#include <cstdint>

namespace rules {

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

constexpr std::array<int8_t, 256> makeValues() {
    std::array<int8_t, 256> values{};
    values.fill(-1);
    for (size_t i = 0; i < kAlphabet.size(); ++i) values[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
    return values;
}

constexpr std::array<int8_t, 256> kValues = makeValues();

std::string describeCharacter(unsigned char c) {
    if (c >= 0x21 && c < 0x7f) return std::string("'") + static_cast<char>(c) + "'";
    static constexpr char kHex[] = "0123456789abcdef";
    return std::string("byte 0x") + kHex[c >> 4] + kHex[c & 15];
}

}  // namespace

std::string encodeBase64Url(std::string_view bytes) {
    std::string text;
    text.reserve((bytes.size() * 4 + 2) / 3);
    uint32_t bits = 0;
    int held = 0;
    for (const char ch : bytes) {
        bits = (bits << 8) | static_cast<uint8_t>(ch);
        held += 8;
        while (held >= 6) {
            held -= 6;
            text += kAlphabet[(bits >> held) & 63];
        }
    }
    if (held > 0) text += kAlphabet[(bits << (6 - held)) & 63];
    return text;
}

Base64UrlDecoding decodeBase64Url(std::string_view text) {
    Base64UrlDecoding out;
    // Each character is 6 bits, so the bytes are exactly 3/4 of the characters, rounded
    // down: the string is sized once and written in place.
    out.bytes.resize(text.size() * 3 / 4);
    size_t written = 0;
    uint32_t bits = 0;
    int held = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const int v = kValues[static_cast<uint8_t>(text[i])];
        if (v < 0) {
            out.bytes.clear();
            out.problem = "bad character " + describeCharacter(static_cast<unsigned char>(text[i])) + " at " + std::to_string(i);
            return out;
        }
        bits = (bits << 6) | static_cast<uint32_t>(v);
        held += 6;
        if (held >= 8) {
            held -= 8;
            out.bytes[written++] = static_cast<char>((bits >> held) & 0xFF);
        }
    }
    // Whole bytes leave 0, 2 or 4 bits over; 6 is a lone character.
    if (held == 6 || (bits & ((1u << held) - 1)) != 0) {
        out.bytes.clear();
        out.problem = "cut short";
    }
    return out;
}

}  // namespace rules
