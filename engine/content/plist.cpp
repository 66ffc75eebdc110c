// A bounded recursive-descent reader for XML property lists.
#include "engine/content/plist.h"
#include "engine/content/utf8.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

#include "engine/content/base64.h"

namespace engine {

// Turns XML property-list text into a tree of PlistValue nodes and answers typed questions about
// them. parsePlist hands the text to a Reader, which walks it front to back with the cursor pos_.
// readDocument checks the plist wrapper, and readValue calls readDict or readArray, which call
// readValue again for their children, so the call stack mirrors the nesting. The first failure
// stores its message through failWith and unwinds as false, and run then returns that error
// without a partial tree. Callers query the result with find and the as... methods, which answer a
// mismatch with null or an empty optional.
PlistValue::PlistValue() = default;
PlistValue::PlistValue(const PlistValue&) = default;
PlistValue::PlistValue(PlistValue&&) noexcept = default;
PlistValue& PlistValue::operator=(const PlistValue&) = default;
PlistValue& PlistValue::operator=(PlistValue&&) noexcept = default;
PlistValue::~PlistValue() = default;

const PlistValue* PlistValue::find(const std::string& key) const {
    if (type != Type::Dict) return nullptr;
    // readDict keeps repeated keys, so searching from the back makes the last one win: a=1
    // followed by a=2 gives 2. The pointer returned aims into entries and dies when that vector
    // changes.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->first == key) return &it->second;
    return nullptr;
}

namespace {

// Number text as tools write it: surrounding space and a leading '+' allowed.
std::string_view numberText(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    // std::from_chars accepts a leading '-' but not a '+', so the plus has to go first.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    return s;
}

std::optional<double> parseDouble(std::string_view text) {
    const std::string_view s = numberText(text);
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The number must use up the whole text: "12px" stops at 'p' and is refused. Overflow such as
    // "1e999" shows up in ec, while "inf" and "nan" parse and are caught by isfinite.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<int64_t> parseInteger(std::string_view text) {
    const std::string_view s = numberText(text);
    int64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // A fraction is refused rather than cut: "3.0" stops at the dot. Values beyond 64 bits fail
    // through ec.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

}  // namespace

std::optional<double> PlistValue::asNumber() const {
    switch (type) {
        // A double holds integers exactly only up to 2^53; read the integer field where larger
        // values matter.
        case Type::Integer: return static_cast<double>(integer);
        case Type::Real: return real;
        case Type::Bool: return boolean ? 1.0 : 0.0;
        case Type::String: return parseDouble(text);
        default: return std::nullopt;
    }
}

std::optional<bool> PlistValue::asBool() const {
    if (type == Type::Bool) return boolean;
    // The two words are matched exactly, in lower case, before the numeric reading, which would
    // reject them. Other text falls through to asNumber, so "1" is true and "yes" has no value.
    if (type == Type::String && (text == "true" || text == "false")) return text == "true";
    if (auto n = asNumber()) return *n != 0;
    return std::nullopt;
}

std::optional<std::string> PlistValue::asString() const {
    // Data also lives in text, but as raw bytes, so it is not handed out as a string.
    if (type == Type::String || type == Type::Date) return text;
    return std::nullopt;
}

namespace {

// Recursive-descent parser over one text. A read method returns true with pos_ just past what it
// consumed, or false with error_ set; after a false no method carries on, so the first message
// survives.
class Reader {
public:
    explicit Reader(const std::string& s) : s_(s) {}

    PlistParse run() {
        PlistParse out;
        PlistValue value;
        if (!readDocument(value)) return fail(out);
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

    // Returns false so that a caller can record the message and leave in one statement.
    bool failWith(const std::string& what) {
        error_ = what;
        return false;
    }

    // <plist> around one value, with nothing but XML furniture outside it.
    bool readDocument(PlistValue& value) {
        skipMisc();
        std::string name;
        bool selfClosing = false;
        if (!readOpenTag(name, selfClosing)) return false;
        if (name != "plist") return failWith("expected <plist>, found <" + name + ">");
        if (selfClosing) return failWith("empty <plist>");
        skipMisc();
        if (!readValue(value, 1)) return false;
        skipMisc();
        if (!readCloseTag("plist")) return false;
        skipMisc();
        // Only furniture may follow the closing tag, so reading must end exactly at the end of the
        // text.
        if (pos_ != s_.size()) return failWith("unexpected content after </plist>");
        return true;
    }

    // compare clips the range at the end of the text, so a short remainder is merely unequal. pos_
    // may equal the size but must not pass it, or compare throws.
    bool startsWith(const char* lit) const { return s_.compare(pos_, std::strlen(lit), lit) == 0; }

    void skipSpace() {
        while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    }

    // Whitespace, comments, processing instructions and the doctype.
    void skipMisc() {
        for (;;) {
            skipSpace();
            if (startsWith("<?")) {
                // An unterminated item moves the cursor to the end, where the next tag read
                // reports the unexpected end of file.
                const size_t end = s_.find("?>", pos_ + 2);
                pos_ = end == std::string::npos ? s_.size() : end + 2;
            } else if (startsWith("<!--")) {
                // The search starts after the four opening characters, so their dashes cannot
                // serve as part of the closing mark.
                const size_t end = s_.find("-->", pos_ + 4);
                pos_ = end == std::string::npos ? s_.size() : end + 3;
            } else if (startsWith("<!DOCTYPE") || startsWith("<!doctype")) {
                // An internal subset in brackets holds declarations with their own '>'. In
                // <!DOCTYPE plist [<!ENTITY a "b">]> the first '>' is at depth 1 and is passed
                // over; the last one ends the doctype.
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

    // Leaves the cursor after the '>' on success. selfClosing is set only there, so callers
    // initialise it.
    bool readOpenTag(std::string& name, bool& selfClosing) {
        if (pos_ >= s_.size()) return failWith("unexpected end of file");
        if (s_[pos_] != '<' || startsWith("</")) return failWith("expected an element");
        ++pos_;
        const size_t start = pos_;
        while (pos_ < s_.size() && isNameChar(s_[pos_])) ++pos_;
        name = s_.substr(start, pos_ - start);
        if (name.empty()) return failWith("expected an element name");
        // Attributes (plist version="1.0") are skipped, quoted values included.
        char quote = 0;
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            // Inside quotes only the matching quote character counts, so a '>' in an attribute
            // value does not end the tag.
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                // A slash directly before the '>' marks an element without a body, for which
                // callers must not look for a closing tag.
                selfClosing = pos_ > start && s_[pos_ - 1] == '/';
                ++pos_;
                return true;
            } else if (c == '<') {
                break;
            }
            ++pos_;
        }
        return failWith("unterminated tag <" + name + ">");
    }

    bool readCloseTag(const std::string& name) {
        const std::string tag = "</" + name;
        if (!startsWith(tag.c_str())) return failWith(pos_ >= s_.size() ? "unexpected end of file inside <" + name + ">" : "expected </" + name + ">");
        pos_ += tag.size();
        skipSpace();
        // Only the prefix was matched so far. Requiring '>' after optional space accepts "</dict
        // >" and refuses "</dictx>".
        if (pos_ >= s_.size() || s_[pos_] != '>') return failWith("malformed </" + name + ">");
        ++pos_;
        return true;
    }

    // Character data up to the closing tag of `name`, entities and CDATA decoded.
    bool readText(const std::string& name, std::string& out) {
        for (;;) {
            if (pos_ >= s_.size()) return failWith("unexpected end of file inside <" + name + ">");
            const char c = s_[pos_];
            if (startsWith("<![CDATA[")) {
                const size_t end = s_.find("]]>", pos_ + 9);
                if (end == std::string::npos) return failWith("unterminated CDATA");
                // CDATA is copied as it stands, so "&lt;" inside it stays four characters.
                out.append(s_, pos_ + 9, end - pos_ - 9);
                pos_ = end + 3;
            } else if (startsWith("<!--")) {
                // A comment adds nothing and the text around it joins up: "ab<!--x-->cd" reads as
                // "abcd".
                const size_t end = s_.find("-->", pos_ + 4);
                pos_ = end == std::string::npos ? s_.size() : end + 3;
            } else if (c == '<') {
                // Any other '<' has to begin the closing tag, so a child element inside text is an
                // error.
                return readCloseTag(name);
            } else if (c == '&') {
                const size_t semi = s_.find(';', pos_);
                // The limit stops a stray '&' from pairing with a distant semicolon. The longest
                // usual form, "&#x10FFFF;", has its semicolon 9 characters on and fits.
                if (semi == std::string::npos || semi - pos_ > 10) return failWith("bad character reference");
                const std::string ent = s_.substr(pos_ + 1, semi - pos_ - 1);
                if (ent == "lt") out += '<';
                else if (ent == "gt") out += '>';
                else if (ent == "amp") out += '&';
                else if (ent == "quot") out += '"';
                else if (ent == "apos") out += '\'';
                else if (ent.size() > 1 && ent[0] == '#') {
                    const bool hex = ent[1] == 'x' || ent[1] == 'X';
                    uint32_t cp = 0;
                    // Digits start after "#" or "#x": "&#65;" and "&#x41;" both give 65, the
                    // letter A.
                    const char* b = ent.data() + (hex ? 2 : 1);
                    const char* e = ent.data() + ent.size();
                    auto [p, ec] = std::from_chars(b, e, cp, hex ? 16 : 10);
                    // Refuses trailing junk, missing digits as in "&#x;", zero, and code points
                    // that are not Unicode scalar values: surrogates and those above 0x10ffff.
                    if (ec != std::errc() || p != e || b == e || cp == 0 || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
                        return failWith("bad character reference &" + ent + ";");
                    appendUtf8(out, cp);
                } else {
                    return failWith("unknown entity &" + ent + ";");
                }
                pos_ = semi + 1;
            } else {
                out += c;
                ++pos_;
            }
        }
    }

    bool readValue(PlistValue& v, int depth) {
        // The top value has depth 1 and each container adds one. Checking before the tag is read
        // bounds the recursion of readValue, readDict and readArray.
        if (depth > kMaxPlistDepth) return failWith("nesting deeper than " + std::to_string(kMaxPlistDepth));
        std::string name;
        bool selfClosing = false;
        if (!readOpenTag(name, selfClosing)) return false;
        if (name == "dict") return readDict(v, selfClosing, depth);
        if (name == "array") return readArray(v, selfClosing, depth);
        if (name == "true" || name == "false") {
            v.type = PlistValue::Type::Bool;
            v.boolean = name == "true";
            // The long form <true></true> is accepted too; its text is read only to move past the
            // closing tag.
            if (selfClosing) return true;
            std::string ignored;
            return readText(name, ignored);
        }
        std::string body;
        // A self-closing leaf has an empty body: <string/> is the empty string, while <integer/>
        // fails because no number can be read.
        if (!selfClosing && !readText(name, body)) return false;
        return readScalar(name, std::move(body), v);
    }

    bool readDict(PlistValue& v, bool selfClosing, int depth) {
        v.type = PlistValue::Type::Dict;
        if (selfClosing) return true;
        for (;;) {
            skipMisc();
            // Whatever closing tag stands here goes to readCloseTag, which reports a mismatched
            // one by the name it expected.
            if (startsWith("</")) return readCloseTag("dict");
            std::string keyTag;
            bool keyEmpty = false;
            if (!readOpenTag(keyTag, keyEmpty)) return false;
            if (keyTag != "key") return failWith("expected <key> in <dict>, found <" + keyTag + ">");
            std::string key;
            if (!keyEmpty && !readText("key", key)) return false;
            skipMisc();
            // Without this check readValue would meet the closing tag and complain without naming
            // the key.
            if (startsWith("</")) return failWith("key '" + key + "' has no value");
            PlistValue child;
            if (!readValue(child, depth + 1)) return false;
            // The pair is stored only after its value was read whole, and repeats are kept; find
            // settles which one counts.
            v.entries.emplace_back(std::move(key), std::move(child));
        }
    }

    bool readArray(PlistValue& v, bool selfClosing, int depth) {
        v.type = PlistValue::Type::Array;
        if (selfClosing) return true;
        for (;;) {
            skipMisc();
            if (startsWith("</")) return readCloseTag("array");
            PlistValue child;
            // A fresh child for each element keeps fields of one item from leaking into the next.
            if (!readValue(child, depth + 1)) return false;
            v.items.push_back(std::move(child));
        }
    }

    // A leaf element other than <true/> and <false/>, from its text.
    bool readScalar(const std::string& name, std::string body, PlistValue& v) {
        if (name == "string" || name == "date") {
            v.type = name == "string" ? PlistValue::Type::String : PlistValue::Type::Date;
            v.text = std::move(body);
            return true;
        }
        if (name == "integer") {
            v.type = PlistValue::Type::Integer;
            auto i = parseInteger(body);
            if (!i) return failWith("bad <integer> '" + body + "'");
            v.integer = *i;
            return true;
        }
        if (name == "real") {
            v.type = PlistValue::Type::Real;
            auto d = parseDouble(body);
            if (!d) return failWith("bad <real> '" + body + "'");
            v.real = *d;
            return true;
        }
        if (name == "data") {
            v.type = PlistValue::Type::Data;
            auto bytes = decodeBase64(body);
            // Decoded bytes may include zeros, so they go into text as a sized string.
            if (!bytes) return failWith("bad base64 in <data>");
            v.text = std::move(*bytes);
            return true;
        }
        return failWith("unknown element <" + name + ">");
    }

    // A reference, not a copy: the text must outlive the Reader.
    const std::string& s_;
    size_t pos_ = 0;
    std::string error_;
};

}  // namespace

// The Reader lives only for this expression, while the result owns its strings and keeps no tie to
// xml.
PlistParse parsePlist(const std::string& xml) { return Reader(xml).run(); }

}  // namespace engine
