// A bounded recursive-descent reader for XML property lists.
#include "engine/content/plist.h"
#include "engine/content/utf8.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

#include "engine/content/base64.h"

namespace engine {

PlistValue::PlistValue() = default;
PlistValue::PlistValue(const PlistValue&) = default;
PlistValue::PlistValue(PlistValue&&) noexcept = default;
PlistValue& PlistValue::operator=(const PlistValue&) = default;
PlistValue& PlistValue::operator=(PlistValue&&) noexcept = default;
PlistValue::~PlistValue() = default;

const PlistValue* PlistValue::find(const std::string& key) const {
    if (type != Type::Dict) return nullptr;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->first == key) return &it->second;
    return nullptr;
}

namespace {

std::optional<double> parseDouble(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace

std::optional<double> PlistValue::asNumber() const {
    switch (type) {
        case Type::Integer: return static_cast<double>(integer);
        case Type::Real: return real;
        case Type::Bool: return boolean ? 1.0 : 0.0;
        case Type::String: return parseDouble(text);
        default: return std::nullopt;
    }
}

std::optional<bool> PlistValue::asBool() const {
    if (type == Type::Bool) return boolean;
    if (type == Type::String && (text == "true" || text == "false")) return text == "true";
    if (auto n = asNumber()) return *n != 0;
    return std::nullopt;
}

std::optional<std::string> PlistValue::asString() const {
    if (type == Type::String || type == Type::Date) return text;
    return std::nullopt;
}

namespace {

class Reader {
public:
    explicit Reader(const std::string& s) : s_(s) {}

    PlistParse run() {
        PlistParse out;
        skipMisc();
        std::string name;
        bool selfClosing = false;
        if (!readOpenTag(name, selfClosing)) return fail(out);
        if (name != "plist") {
            error_ = "expected <plist>, found <" + name + ">";
            return fail(out);
        }
        if (selfClosing) {
            error_ = "empty <plist>";
            return fail(out);
        }
        skipMisc();
        PlistValue value;
        if (!readValue(value, 1)) return fail(out);
        skipMisc();
        if (!readCloseTag("plist")) return fail(out);
        skipMisc();
        if (pos_ != s_.size()) {
            error_ = "unexpected content after </plist>";
            return fail(out);
        }
        out.value = std::move(value);
        return out;
    }

private:
    PlistParse& fail(PlistParse& out) {
        int line = 1;
        for (size_t i = 0; i < pos_ && i < s_.size(); ++i)
            if (s_[i] == '\n') ++line;
        out.value.reset();
        out.error = "line " + std::to_string(line) + ": " + (error_.empty() ? "malformed XML" : error_);
        return out;
    }

    bool startsWith(const char* lit) const { return s_.compare(pos_, std::strlen(lit), lit) == 0; }

    void skipSpace() {
        while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    }

    // Whitespace, comments, processing instructions and the doctype.
    void skipMisc() {
        for (;;) {
            skipSpace();
            if (startsWith("<?")) {
                const size_t end = s_.find("?>", pos_ + 2);
                pos_ = end == std::string::npos ? s_.size() : end + 2;
            } else if (startsWith("<!--")) {
                const size_t end = s_.find("-->", pos_ + 4);
                pos_ = end == std::string::npos ? s_.size() : end + 3;
            } else if (startsWith("<!DOCTYPE") || startsWith("<!doctype")) {
                int brackets = 0;
                while (pos_ < s_.size()) {
                    const char c = s_[pos_++];
                    if (c == '[') ++brackets;
                    else if (c == ']') --brackets;
                    else if (c == '>' && brackets <= 0) break;
                }
            } else {
                return;
            }
        }
    }

    static bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == ':' || c == '.'; }

    bool readOpenTag(std::string& name, bool& selfClosing) {
        if (pos_ >= s_.size()) {
            error_ = "unexpected end of file";
            return false;
        }
        if (s_[pos_] != '<' || startsWith("</")) {
            error_ = "expected an element";
            return false;
        }
        ++pos_;
        const size_t start = pos_;
        while (pos_ < s_.size() && isNameChar(s_[pos_])) ++pos_;
        name = s_.substr(start, pos_ - start);
        if (name.empty()) {
            error_ = "expected an element name";
            return false;
        }
        // Attributes (plist version="1.0") are skipped, quoted values included.
        char quote = 0;
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                selfClosing = pos_ > start && s_[pos_ - 1] == '/';
                ++pos_;
                return true;
            } else if (c == '<') {
                break;
            }
            ++pos_;
        }
        error_ = "unterminated tag <" + name + ">";
        return false;
    }

    bool readCloseTag(const std::string& name) {
        const std::string tag = "</" + name;
        if (!startsWith(tag.c_str())) {
            error_ = pos_ >= s_.size() ? "unexpected end of file inside <" + name + ">" : "expected </" + name + ">";
            return false;
        }
        pos_ += tag.size();
        skipSpace();
        if (pos_ >= s_.size() || s_[pos_] != '>') {
            error_ = "malformed </" + name + ">";
            return false;
        }
        ++pos_;
        return true;
    }

    // Character data up to the closing tag of `name`, entities and CDATA decoded.
    bool readText(const std::string& name, std::string& out) {
        for (;;) {
            if (pos_ >= s_.size()) {
                error_ = "unexpected end of file inside <" + name + ">";
                return false;
            }
            const char c = s_[pos_];
            if (startsWith("<![CDATA[")) {
                const size_t end = s_.find("]]>", pos_ + 9);
                if (end == std::string::npos) {
                    error_ = "unterminated CDATA";
                    return false;
                }
                out.append(s_, pos_ + 9, end - pos_ - 9);
                pos_ = end + 3;
            } else if (startsWith("<!--")) {
                const size_t end = s_.find("-->", pos_ + 4);
                pos_ = end == std::string::npos ? s_.size() : end + 3;
            } else if (c == '<') {
                return readCloseTag(name);
            } else if (c == '&') {
                const size_t semi = s_.find(';', pos_);
                if (semi == std::string::npos || semi - pos_ > 10) {
                    error_ = "bad character reference";
                    return false;
                }
                const std::string ent = s_.substr(pos_ + 1, semi - pos_ - 1);
                if (ent == "lt") out += '<';
                else if (ent == "gt") out += '>';
                else if (ent == "amp") out += '&';
                else if (ent == "quot") out += '"';
                else if (ent == "apos") out += '\'';
                else if (ent.size() > 1 && ent[0] == '#') {
                    const bool hex = ent[1] == 'x' || ent[1] == 'X';
                    uint32_t cp = 0;
                    const char* b = ent.data() + (hex ? 2 : 1);
                    const char* e = ent.data() + ent.size();
                    auto [p, ec] = std::from_chars(b, e, cp, hex ? 16 : 10);
                    if (ec != std::errc() || p != e || b == e || cp == 0 || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) {
                        error_ = "bad character reference &" + ent + ";";
                        return false;
                    }
                    appendUtf8(out, cp);
                } else {
                    error_ = "unknown entity &" + ent + ";";
                    return false;
                }
                pos_ = semi + 1;
            } else {
                out += c;
                ++pos_;
            }
        }
    }

    bool readValue(PlistValue& v, int depth) {
        if (depth > kMaxPlistDepth) {
            error_ = "nesting deeper than " + std::to_string(kMaxPlistDepth);
            return false;
        }
        std::string name;
        bool selfClosing = false;
        if (!readOpenTag(name, selfClosing)) return false;
        if (name == "dict") {
            v.type = PlistValue::Type::Dict;
            if (selfClosing) return true;
            for (;;) {
                skipMisc();
                if (startsWith("</")) return readCloseTag("dict");
                std::string keyTag;
                bool keyEmpty = false;
                if (!readOpenTag(keyTag, keyEmpty)) return false;
                if (keyTag != "key") {
                    error_ = "expected <key> in <dict>, found <" + keyTag + ">";
                    return false;
                }
                std::string key;
                if (!keyEmpty && !readText("key", key)) return false;
                skipMisc();
                PlistValue child;
                if (startsWith("</")) {
                    error_ = "key '" + key + "' has no value";
                    return false;
                }
                if (!readValue(child, depth + 1)) return false;
                v.entries.emplace_back(std::move(key), std::move(child));
            }
        }
        if (name == "array") {
            v.type = PlistValue::Type::Array;
            if (selfClosing) return true;
            for (;;) {
                skipMisc();
                if (startsWith("</")) return readCloseTag("array");
                PlistValue child;
                if (!readValue(child, depth + 1)) return false;
                v.items.push_back(std::move(child));
            }
        }
        if (name == "true" || name == "false") {
            v.type = PlistValue::Type::Bool;
            v.boolean = name == "true";
            if (selfClosing) return true;
            std::string ignored;
            return readText(name, ignored);
        }
        std::string body;
        if (!selfClosing && !readText(name, body)) return false;
        if (name == "string") {
            v.type = PlistValue::Type::String;
            v.text = std::move(body);
        } else if (name == "date") {
            v.type = PlistValue::Type::Date;
            v.text = std::move(body);
        } else if (name == "integer") {
            v.type = PlistValue::Type::Integer;
            std::string_view t = body;
            while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) t.remove_prefix(1);
            while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.remove_suffix(1);
            if (!t.empty() && t.front() == '+') t.remove_prefix(1);
            auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v.integer);
            if (t.empty() || ec != std::errc() || p != t.data() + t.size()) {
                error_ = "bad <integer> '" + body + "'";
                return false;
            }
        } else if (name == "real") {
            v.type = PlistValue::Type::Real;
            auto d = parseDouble(body);
            if (!d) {
                error_ = "bad <real> '" + body + "'";
                return false;
            }
            v.real = *d;
        } else if (name == "data") {
            v.type = PlistValue::Type::Data;
            auto bytes = decodeBase64(body);
            if (!bytes) {
                error_ = "bad base64 in <data>";
                return false;
            }
            v.text = std::move(*bytes);
        } else {
            error_ = "unknown element <" + name + ">";
            return false;
        }
        return true;
    }

    const std::string& s_;
    size_t pos_ = 0;
    std::string error_;
};

}  // namespace

PlistParse parsePlist(const std::string& xml) { return Reader(xml).run(); }

}  // namespace engine
