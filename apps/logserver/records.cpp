// Record formats and their check. A record is taken only when it is exactly what the client
// writes: a request that differs in any way is refused whole, so the store holds no guesses.
#include "apps/logserver/records.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace logserver {

namespace {

// The limits are doubles because one min and max pair serves all field types. Each whole number
// used here is far below 2^53, so a double holds it exactly.
constexpr double kMaxSeconds = 253402300799.0;  // 9999-12-31 23:59:59 UTC
constexpr double kMaxInt32 = 2147483647.0;
constexpr double kTextMax = static_cast<double>(kMaxTextBytes);

// One entry per RecordKind, in the order of the enum, because formatOf() uses the kind as an
// index: a new kind must take the same place in both. The order of the fields counts as well,
// being the order the keys must have in a request and the order of Record::values. For Text, min
// and max are lengths in bytes; for the other types they bound the value.
const std::vector<RecordFormat>& formats() {
    using T = FieldType;
    // Built once, on the first call, which the language makes safe between threads. It lives until
    // the program ends, so references from formatOf() stay valid.
    static const std::vector<RecordFormat> all = {
        {"/Device.php",
         "device_records",
         {{"virtual_device_id", T::Text, 1, kTextMax},
          {"system_type", T::Integer, 0, 1000},
          {"frame_width", T::Number, 0, 100000},
          {"frame_height", T::Number, 0, 100000},
          {"idfa", T::Text, 0, kTextMax},
          {"app_type", T::Integer, 1, 1000000}}},
        {"/GameTimeLog.php",
         "game_time_records",
         {{"virtual_device_id", T::Text, 1, kTextMax},
          {"app_type", T::Integer, 1, 1000000},
          {"open_time", T::Integer, 0, kMaxSeconds},
          {"update_time", T::Integer, 0, kMaxSeconds},
          {"version", T::Text, 0, kTextMax}}},
        {"/app/AdShow.php",
         "ad_show_records",
         {{"app_type", T::Integer, 1, 1000000},
          {"virtual_device_id", T::Text, 1, kTextMax},
          {"version", T::Text, 0, kTextMax},
          {"ad_type", T::Integer, 1, 2}}},
        {"/app/AdClick.php",
         "ad_click_records",
         {{"app_type", T::Integer, 1, 1000000},
          {"virtual_device_id", T::Text, 1, kTextMax},
          {"version", T::Text, 0, kTextMax},
          {"ad_type", T::Integer, 1, 2}}},
        {"/DieLog.php",
         "die_records",
         {{"virtual_device_id", T::Text, 1, kTextMax},
          {"app_type", T::Integer, 1, 1000000},
          {"die_score", T::Integer, 0, kMaxInt32},
          {"open_time", T::Integer, 0, kMaxSeconds},
          {"version", T::Text, 0, kTextMax},
          {"round_time", T::Integer, 0, kMaxInt32}}},
    };
    return all;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Well-formed UTF-8 with no control characters: the report prints these texts.
bool isCleanUtf8(const std::string& s) {
    // Each turn takes one whole character: the first byte tells how many follow and gives the top
    // bits, and each later byte adds six. For C3 A9, extra is 1 and cp starts at 3, then becomes 3
    // * 64 + 0x29 = 0xE9.
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7f) return false;
            ++i;
            continue;
        }
        int extra = 0;
        uint32_t cp = 0;
        if ((c & 0xe0) == 0xc0) extra = 1, cp = c & 0x1f;
        else if ((c & 0xf0) == 0xe0) extra = 2, cp = c & 0x0f;
        else if ((c & 0xf8) == 0xf0) extra = 3, cp = c & 0x07;
        else return false;
        // The last byte of the character would be at i + extra, so a text cut off in the middle of
        // a character is refused before anything past its end is read.
        if (i + static_cast<size_t>(extra) >= s.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((d & 0xc0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3f);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not text.
        static constexpr uint32_t least[] = {0, 0x80, 0x800, 0x10000};
        // least[extra] is the smallest code point that needs that many extra bytes. C0 80 decodes
        // to 0, which is below 0x80, so this second spelling of NUL is refused.
        if (cp < least[extra] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
        if (cp >= 0x80 && cp < 0xa0) return false;  // C1 controls
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

bool parseInteger(std::string_view text, int64_t& out) {
    // Twenty characters hold the longest int64, the lowest negative one with its sign. from_chars
    // takes no spaces and no leading '+', reports overflow as an error, and must use up the whole
    // text.
    if (text.empty() || text.size() > 20) return false;
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto [ptr, ec] = std::from_chars(begin, end, out);
    return ec == std::errc() && ptr == end;
}

// The forms "%g" writes: [-]digits[.digits][e[+-]digits]; no inf, nan or hex.
bool parseNumber(std::string_view text, double& out) {
    if (text.empty() || text.size() > 32) return false;
    // from_chars would accept "inf" and "nan", so their letters are kept out first. A '+' passes
    // here but from_chars takes it only in an exponent: "1e+05" is read as 100000, "+5" is
    // refused.
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-')) return false;
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto [ptr, ec] = std::from_chars(begin, end, out, std::chars_format::general);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

std::string quoted(std::string_view s) {
    // Reasons quote what the request said, cut short and with bytes outside ASCII as \xNN, so a
    // reason is always one printable line.
    std::string out = "'";
    size_t n = 0;
    for (char ch : s) {
        // The limit counts bytes of the input, not of the output, where one byte can become four
        // characters. The backslash and the quote are escaped too, so the end of the quoted part
        // stays clear.
        if (++n > 40) {
            out += "...";
            break;
        }
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c >= 0x7f || c == '\\' || c == '\'') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += ch;
        }
    }
    return out + "'";
}

// Leaves only letters, digits and - . _ ~ as they are and writes every other byte as %XX, so a
// space becomes %20. '&', '=' and '%' are among the encoded ones, which lets percentDecode() and
// parseRecord() read the text back unchanged.
std::string percentEncodeText(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace

// The kind is not checked against the table's size, so it must be a real RecordKind.
const RecordFormat& formatOf(RecordKind kind) { return formats()[static_cast<size_t>(kind)]; }

// The path must match in full, including upper and lower case; kind is left untouched when nothing
// matches.
bool kindAtPath(std::string_view path, RecordKind& kind) {
    for (RecordKind k : kAllKinds)
        if (path == formatOf(k).path) {
            kind = k;
            return true;
        }
    return false;
}

// Decodes only %XX: a '+' stays a '+' and does not become a space. After a false return, out holds
// the part decoded so far.
bool percentDecode(std::string_view in, std::string& out) {
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out += in[i];
            continue;
        }
        // Both hex digits must be there: in "%41" i + 2 is 2 and the size is 3, which is enough,
        // while "%4" is refused.
        if (i + 2 >= in.size()) return false;
        const int hi = hexValue(in[i + 1]), lo = hexValue(in[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

bool parseRecord(RecordKind kind, std::string_view rawQuery, Record& out, std::string& reason) {
    out.kind = kind;
    return parseFields(formatOf(kind).fields, rawQuery, out.values, reason);
}

bool parseFields(std::span<const FieldFormat> fields, std::string_view rawQuery, std::vector<Value>& values, std::string& reason) {
    values.clear();
    std::vector<std::string_view> pairs;
    if (!rawQuery.empty()) {
        size_t start = 0;
        while (true) {
            const size_t amp = rawQuery.find('&', start);
            pairs.push_back(rawQuery.substr(start, amp == std::string_view::npos ? std::string_view::npos : amp - start));
            if (amp == std::string_view::npos) break;
            start = amp + 1;
        }
    }
    const auto expectedIndex = [&](std::string_view key) -> int {
        for (size_t k = 0; k < fields.size(); ++k)
            if (key == fields[k].key) return static_cast<int>(k);
        return -1;
    };
    for (size_t i = 0; i < fields.size(); ++i) {
        const FieldFormat& field = fields[i];
        if (i >= pairs.size()) {
            reason = std::string("missing key '") + field.key + "'";
            return false;
        }
        const std::string_view pair = pairs[i];
        const size_t eq = pair.find('=');
        const std::string_view key = pair.substr(0, eq);
        if (key != field.key) {
            const auto keyAt = [&](size_t p) { return pairs[p].substr(0, pairs[p].find('=')); };
            bool earlier = false, expectedLater = false;
            for (size_t p = 0; p < i; ++p) earlier = earlier || keyAt(p) == key;
            for (size_t p = i + 1; p < pairs.size(); ++p) expectedLater = expectedLater || keyAt(p) == field.key;
            if (expectedIndex(key) < 0)
                reason = "unknown key " + quoted(key) + " where '" + field.key + "' belongs";
            else if (earlier)
                reason = "key " + quoted(key) + " given twice";
            else if (expectedLater)
                reason = "key " + quoted(key) + " out of order: expected '" + field.key + "' here";
            else
                reason = std::string("missing key '") + field.key + "'";
            return false;
        }
        if (eq == std::string_view::npos) {
            reason = std::string("key '") + field.key + "' has no value";
            return false;
        }
        const std::string_view raw = pair.substr(eq + 1);
        if (raw.find('=') != std::string_view::npos) {
            reason = std::string("value of '") + field.key + "' holds an unencoded '='";
            return false;
        }
        std::string text;
        if (!percentDecode(raw, text)) {
            reason = std::string("bad percent-encoding in '") + field.key + "'";
            return false;
        }
        switch (field.type) {
        case FieldType::Text:
            if (text.size() < static_cast<size_t>(field.min) || text.size() > static_cast<size_t>(field.max)) {
                reason = std::string("text '") + field.key + "' is " + std::to_string(text.size()) + " bytes, allowed " +
                         std::to_string(static_cast<long>(field.min)) + " to " + std::to_string(static_cast<long>(field.max));
                return false;
            }
            if (!isCleanUtf8(text)) {
                reason = std::string("text '") + field.key + "' is not printable UTF-8";
                return false;
            }
            values.emplace_back(std::move(text));
            break;
        case FieldType::Integer: {
            int64_t v = 0;
            if (!parseInteger(text, v)) {
                reason = std::string("'") + field.key + "' is not a decimal integer: " + quoted(text);
                return false;
            }
            if (static_cast<double>(v) < field.min || static_cast<double>(v) > field.max) {
                char range[96];
                std::snprintf(range, sizeof range, "%.0f to %.0f", field.min, field.max);
                reason = std::string("'") + field.key + "' " + std::to_string(v) + " is out of range " + range;
                return false;
            }
            values.emplace_back(v);
            break;
        }
        case FieldType::Number: {
            double v = 0;
            if (!parseNumber(text, v)) {
                reason = std::string("'") + field.key + "' is not a number: " + quoted(text);
                return false;
            }
            if (v < field.min || v > field.max) {
                char range[96];
                std::snprintf(range, sizeof range, "%g to %g", field.min, field.max);
                reason = std::string("'") + field.key + "' " + quoted(text) + " is out of range " + range;
                return false;
            }
            values.emplace_back(v);
            break;
        }
        }
    }
    if (pairs.size() > fields.size()) {
        const std::string_view extra = pairs[fields.size()];
        reason = "unexpected " + quoted(extra.substr(0, extra.find('='))) + " after the last key '" +
                 fields.back().key + "'";
        return false;
    }
    return true;
}

// The reverse of parseRecord(): the path, then the keys in the order of the format, with text
// encoded again. It stops at the shorter of fields and values, so a record with too few values
// gives a shorter address instead of reading past the end.
std::string recordUrl(const Record& record) {
    const RecordFormat& format = formatOf(record.kind);
    std::string out = format.path;
    for (size_t i = 0; i < format.fields.size() && i < record.values.size(); ++i) {
        out += i == 0 ? '?' : '&';
        out += format.fields[i].key;
        out += '=';
        const Value& v = record.values[i];
        if (const auto* s = std::get_if<std::string>(&v)) {
            out += percentEncodeText(*s);
        } else if (const auto* n = std::get_if<int64_t>(&v)) {
            out += std::to_string(*n);
        } else {
            char buf[32];
            // "%g" keeps six significant digits, so 1080.5 comes out as it is and 1080.123 as
            // 1080.12.
            std::snprintf(buf, sizeof buf, "%g", std::get<double>(v));
            out += buf;
        }
    }
    return out;
}

}  // namespace logserver
