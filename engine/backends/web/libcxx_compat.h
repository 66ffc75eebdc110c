// Force-included into every web translation unit: fills in what emscripten 3.1.6's libc++
// lacks (std::from_chars for floating point) with the standard's parsing rules, so the shared
// sources read numbers exactly as they do natively.
#pragma once

#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#if defined(__EMSCRIPTEN__) && defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 15000

namespace std {

namespace engine_compat {

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

inline bool startsNoCase(const char* p, const char* last, const char* word) {
    for (; *word; ++p, ++word) {
        if (p == last) return false;
        char c = *p;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != *word) return false;
    }
    return true;
}

// The end of the longest prefix of [first, last) that from_chars may take in `fmt`, or first.
inline const char* numberEnd(const char* first, const char* last, chars_format fmt) {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    if (startsNoCase(p, last, "infinity")) return p + 8;
    if (startsNoCase(p, last, "inf")) return p + 3;
    if (startsNoCase(p, last, "nan")) {
        const char* q = p + 3;
        if (q != last && *q == '(') {
            const char* r = q + 1;
            while (r != last && (isDigit(*r) || *r == '_' || (*r >= 'a' && *r <= 'z') || (*r >= 'A' && *r <= 'Z'))) ++r;
            if (r != last && *r == ')') return r + 1;
        }
        return q;
    }
    size_t digits = 0;
    while (p != last && isDigit(*p)) ++p, ++digits;
    if (p != last && *p == '.') {
        ++p;
        while (p != last && isDigit(*p)) ++p, ++digits;
    }
    if (digits == 0) return first;
    const bool fixedOnly = fmt == chars_format::fixed;
    const bool needExponent = fmt == chars_format::scientific;
    if (!fixedOnly && p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q != last && (*q == '+' || *q == '-')) ++q;
        if (q != last && isDigit(*q)) {
            while (q != last && isDigit(*q)) ++q;
            return q;
        }
    }
    return needExponent ? first : p;
}

template <class T>
from_chars_result parseFloating(const char* first, const char* last, T& value, chars_format fmt) {
    if (fmt == chars_format::hex) return {first, errc::invalid_argument};  // never used here
    const char* end = numberEnd(first, last, fmt);
    if (end == first) return {first, errc::invalid_argument};
    const std::string text(first, end);
    errno = 0;
    char* stop = nullptr;
    T parsed;
    if constexpr (sizeof(T) == sizeof(float))
        parsed = std::strtof(text.c_str(), &stop);
    else
        parsed = std::strtod(text.c_str(), &stop);
    // strtod says ERANGE for subnormal results too; from_chars takes those and refuses only
    // what overflows or underflows to zero.
    if (errno == ERANGE && (parsed == 0 || std::isinf(parsed)))
        return {end, errc::result_out_of_range};
    value = parsed;
    return {end, errc()};
}

}  // namespace engine_compat

inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format fmt = chars_format::general) {
    return engine_compat::parseFloating(first, last, value, fmt);
}

inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format fmt = chars_format::general) {
    return engine_compat::parseFloating(first, last, value, fmt);
}

}  // namespace std

#endif
