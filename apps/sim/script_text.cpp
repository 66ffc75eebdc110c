#include "script_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "engine/content/utf8.h"

namespace script_text {

LineRead readLine(std::istream& in, std::string& line) {
    line.clear();
    std::streambuf* buffer = in.rdbuf();
    bool any = false;
    for (;;) {
        const int c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            in.setstate(std::ios::eofbit);
            if (!any) return LineRead::End;
            break;
        }
        any = true;
        if (c == '\n') break;
        // Said at once, not at the newline: a stream without one (/dev/zero) would never end.
        if (line.size() == kMaxLineLength) return LineRead::TooLong;
        line += static_cast<char>(c);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return LineRead::Line;
}

std::vector<std::string> commandWords(std::string line) {
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

bool takesShot(std::istream& script) {
    std::string line;
    for (;;) {
        // The runner stops at an overlong line, so nothing after it ever runs.
        if (readLine(script, line) != LineRead::Line) return false;
        const std::vector<std::string> words = commandWords(line);
        if (!words.empty() && words[0] == "shot") return true;
    }
    return false;
}

bool parseNumber(const std::string& s, double& out) {
    // For an empty string s[0] is the terminating null, so this read is defined even before the
    // empty check.
    size_t i = s[0] == '-' ? 1 : 0;
    size_t digits = 0, points = 0;
    if (s.empty()) return false;
    for (; i < s.size(); ++i) {
        if (s[i] >= '0' && s[i] <= '9')
            ++digits;
        else if (s[i] == '.' && points == 0)
            ++points;
        else
            return false;
    }
    // Refuses "-", "5.", ".5" and "-.5"; "-0.5" passes.
    if (digits == 0 || s.back() == '.' || s[s[0] == '-' ? 1 : 0] == '.') return false;
    const char* begin = s.data();
    auto [ptr, ec] = std::from_chars(begin, begin + s.size(), out, std::chars_format::fixed);
    // A value such as 2000000 is refused here after out has been written, so callers must go by
    // the result.
    return ec == std::errc() && ptr == begin + s.size() && std::isfinite(out) && std::abs(out) <= 1e6;
}

bool parseInt(const std::string& s, int& out) {
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, out);
    return !s.empty() && ec == std::errc() && ptr == end;
}

std::string printable(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        // Unsigned, so that bytes from 0x80 up do not turn negative and get escaped as control
        // bytes.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
            ++i;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else if (const size_t n = engine::utf8SequenceAt(text, i)) {
            out.append(text, i, n);
            i += n;
        } else {
            engine::appendUtf8(out, 0xFFFD);
            ++i;
        }
    }
    return out;
}

}  // namespace script_text
