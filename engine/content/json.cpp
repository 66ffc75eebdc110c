// The strict JSON reader.
#include "engine/content/json.h"
#include "engine/content/utf8.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_set>

namespace engine {

// Turns JSON text into a tree of JsonValue by recursive descent, and answers lookups on that tree.
// The parser reads a single value, choosing how by its first character; objects and arrays call
// back into the same step one level deeper. These steps share the cursor pos_, which moves forward
// except when a number is out of range. A failing step stores its message in error_ and returns
// false, its callers return false in turn, and run joins the message with the cursor's line and
// column.
JsonValue::JsonValue() = default;
JsonValue::JsonValue(const JsonValue&) = default;
JsonValue::JsonValue(JsonValue&&) noexcept = default;
JsonValue& JsonValue::operator=(const JsonValue&) = default;
JsonValue& JsonValue::operator=(JsonValue&&) noexcept = default;
JsonValue::~JsonValue() = default;

// Scans the members in order, so a lookup costs time in proportion to their number. The pointer
// leads into `members` and dies when that vector changes or the value is destroyed.
const JsonValue* JsonValue::find(const std::string& key) const {
    if (type != Type::Object) return nullptr;
    for (auto& [k, v] : members)
        if (k == key) return &v;
    return nullptr;
}

// 3.0 and 3e0 both give 3, while 2.5 gives nothing. The range test must come before the cast,
// because converting a double that does not fit an int is undefined.
std::optional<int> JsonValue::asInt() const {
    if (type != Type::Number || std::floor(number) != number) return std::nullopt;
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(number);
}

namespace {

class Reader {
public:
    explicit Reader(const std::string& s) : s_(s) {}

    JsonParse run() {
        JsonParse out;
        JsonValue v;
        skipSpace();
        if (!readValue(v, 1)) return fail(out);
        skipSpace();
        // One text holds one value: "1 2" stops here with the cursor on the 2, reported as column
        // 3.
        if (pos_ != s_.size()) {
            error_ = "unexpected text after the value";
            return fail(out);
        }
        out.value = std::move(v);
        return out;
    }

private:
    // Finds the place by recounting from the start, so successful parses pay nothing for it.
    // Columns count bytes, not characters: a two-byte UTF-8 letter moves the column by two.
    JsonParse& fail(JsonParse& out) {
        int line = 1, column = 1;
        for (size_t i = 0; i < pos_ && i < s_.size(); ++i) {
            if (s_[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        out.value.reset();
        out.error = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + error_;
        return out;
    }

    // Returns false so that a reader can record the message and leave in one statement.
    bool failWith(const std::string& what) {
        error_ = what;
        return false;
    }

    void skipSpace() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r')) ++pos_;
    }

    // compare stops at the end of the text, so a cut-off "tru" is a mismatch and not a read past
    // the end. What follows the word is left to the caller: in "truex" the x fails there.
    bool literal(const char* word) {
        const size_t n = std::char_traits<char>::length(word);
        if (s_.compare(pos_, n, word) != 0) return failWith("unexpected character");
        pos_ += n;
        return true;
    }

    // The outermost value has depth 1. With a limit of 128, 128 nested empty arrays pass, but a
    // number inside the innermost would be depth 129 and fails. This bounds the recursion, and
    // with it the stack a text can use.
    bool readValue(JsonValue& v, int depth) {
        if (depth > kMaxJsonDepth) return failWith("nesting deeper than " + std::to_string(kMaxJsonDepth));
        if (pos_ >= s_.size()) return failWith("unexpected end of file");
        const char c = s_[pos_];
        switch (c) {
            case '{': return readObject(v, depth);
            case '[': return readArray(v, depth);
            case '"':
                v.type = JsonValue::Type::String;
                return readString(v.text);
            case 't':
                v.type = JsonValue::Type::Bool;
                v.boolean = true;
                return literal("true");
            case 'f':
                v.type = JsonValue::Type::Bool;
                return literal("false");
            case 'n':
                v.type = JsonValue::Type::Null;
                return literal("null");
            default:
                if (c == '-' || (c >= '0' && c <= '9')) return readNumber(v);
                return failWith(std::string("unexpected character '") + (c >= 32 && c < 127 ? std::string(1, c) : "?") + "'");
        }
    }

    bool readObject(JsonValue& v, int depth) {
        v.type = JsonValue::Type::Object;
        ++pos_;
        skipSpace();
        // The empty object is settled here because the loop insists on a key each time round. That
        // is also what refuses a trailing comma: after {"a":1, the loop meets '}' where a key must
        // start.
        if (pos_ < s_.size() && s_[pos_] == '}') {
            ++pos_;
            return true;
        }
        std::unordered_set<std::string> seen;  // a set, so a huge object stays linear
        for (;;) {
            skipSpace();
            if (pos_ >= s_.size() || s_[pos_] != '"') return failWith(pos_ >= s_.size() ? "unexpected end of file" : "expected a key string");
            std::string key;
            if (!readString(key)) return false;
            if (!seen.insert(key).second) return failWith("duplicate key \"" + key + "\"");
            skipSpace();
            if (pos_ >= s_.size() || s_[pos_] != ':') return failWith("expected ':'");
            ++pos_;
            skipSpace();
            JsonValue child;
            if (!readValue(child, depth + 1)) return false;
            v.members.emplace_back(std::move(key), std::move(child));
            skipSpace();
            if (pos_ >= s_.size()) return failWith("unexpected end of file in an object");
            if (s_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (s_[pos_] == '}') {
                ++pos_;
                return true;
            }
            return failWith("expected ',' or '}'");
        }
    }

    bool readArray(JsonValue& v, int depth) {
        v.type = JsonValue::Type::Array;
        ++pos_;
        skipSpace();
        // As with objects, only this test accepts an empty array; in [1,] the ']' reaches
        // readValue, which rejects it as an unexpected character.
        if (pos_ < s_.size() && s_[pos_] == ']') {
            ++pos_;
            return true;
        }
        for (;;) {
            skipSpace();
            JsonValue child;
            if (!readValue(child, depth + 1)) return false;
            v.items.push_back(std::move(child));
            skipSpace();
            if (pos_ >= s_.size()) return failWith("unexpected end of file in an array");
            if (s_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (s_[pos_] == ']') {
                ++pos_;
                return true;
            }
            return failWith("expected ',' or ']'");
        }
    }

    // Walks the JSON grammar by hand and converts only afterwards, since from_chars alone would
    // take forms JSON forbids, such as "1." or "01".
    bool readNumber(JsonValue& v) {
        const size_t start = pos_;
        if (s_[pos_] == '-') ++pos_;
        if (pos_ >= s_.size()) return failWith("bad number");
        // A leading zero ends the whole part. In [01] the number is 0, and the array reader then
        // fails on the 1.
        if (s_[pos_] == '0') {
            ++pos_;
        } else if (s_[pos_] >= '1' && s_[pos_] <= '9') {
            while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_;
        } else {
            return failWith("bad number");
        }
        if (pos_ < s_.size() && s_[pos_] == '.') {
            ++pos_;
            if (pos_ >= s_.size() || !std::isdigit(static_cast<unsigned char>(s_[pos_]))) return failWith("bad number");
            while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_;
        }
        if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
            if (pos_ >= s_.size() || !std::isdigit(static_cast<unsigned char>(s_[pos_]))) return failWith("bad number");
            while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_;
        }
        double d = 0;
        auto [p, ec] = std::from_chars(s_.data() + start, s_.data() + pos_, d);
        if (ec != std::errc() || p != s_.data() + pos_ || !std::isfinite(d)) {
            // The cursor goes back so that the error points at the number's first character; 1e400
            // ends up here.
            pos_ = start;
            return failWith("number out of range");
        }
        v.type = JsonValue::Type::Number;
        v.number = d;
        return true;
    }

    // Takes exactly four hex digits, shifting in four bits for each: "00e9" gives 0xe9. The length
    // test up front covers all four reads.
    bool hex4(uint32_t& out) {
        if (pos_ + 4 > s_.size()) return failWith("bad \\u escape");
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = s_[pos_++];
            out <<= 4;
            if (c >= '0' && c <= '9') out |= static_cast<uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f') out |= static_cast<uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') out |= static_cast<uint32_t>(c - 'A' + 10);
            else return failWith("bad \\u escape");
        }
        return true;
    }

    // Expects the cursor on the opening quote and appends the decoded text to `out`, so callers
    // pass an empty string.
    bool readString(std::string& out) {
        ++pos_;  // opening quote
        for (;;) {
            if (pos_ >= s_.size()) return failWith("unterminated string");
            const unsigned char c = static_cast<unsigned char>(s_[pos_]);
            if (c == '"') {
                ++pos_;
                return true;
            }
            if (c < 0x20) return failWith("control character in a string");
            // A multi-byte character is checked and copied whole, which keeps its later bytes from
            // being examined on their own.
            if (c >= 0x80) {
                const size_t n = utf8SequenceAt(s_, pos_);
                if (n == 0) return failWith("invalid UTF-8 in a string");
                out.append(s_, pos_, n);
                pos_ += n;
                continue;
            }
            if (c != '\\') {
                out += static_cast<char>(c);
                ++pos_;
                continue;
            }
            ++pos_;
            if (pos_ >= s_.size()) return failWith("unterminated string");
            const char e = s_[pos_++];
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    uint32_t cp = 0;
                    if (!hex4(cp)) return false;
                    if (cp >= 0xd800 && cp <= 0xdbff) {
                        uint32_t low = 0;
                        if (s_.compare(pos_, 2, "\\u") != 0) return failWith("lone surrogate in \\u escape");
                        pos_ += 2;
                        if (!hex4(low)) return false;
                        if (low < 0xdc00 || low > 0xdfff) return failWith("lone surrogate in \\u escape");
                        cp = 0x10000 + ((cp - 0xd800) << 10) + (low - 0xdc00);
                    } else if (cp >= 0xdc00 && cp <= 0xdfff) {
                        return failWith("lone surrogate in \\u escape");
                    }
                    appendUtf8(out, cp);
                    break;
                }
                default: return failWith("bad escape in a string");
            }
        }
    }

    // Only a reference, so the text must outlive the Reader.
    const std::string& s_;
    // Never goes past s_.size(); the compare calls rely on this, as std::string::compare throws
    // for a start beyond the end.
    size_t pos_ = 0;
    std::string error_;
};

}  // namespace

// A Reader serves one run, since nothing resets its cursor. The result holds its own strings and
// does not depend on `text` afterwards.
JsonParse parseJson(const std::string& text) { return Reader(text).run(); }

}  // namespace engine
