// A small JSON writer for the runner's one-line dumps.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "engine/content/utf8.h"

// Builds JSON text in one string through chained calls. Each key, value or opening bracket first
// passes through separate(), which decides whether a comma is due from a stack of open containers
// and a flag set by key(). The caller must pair begin and end calls and give each key one value,
// as nothing here checks the nesting.
class JsonWriter {
public:
    JsonWriter& beginObject() { separate(); out_ += '{'; first_.push_back(true); return *this; }
    JsonWriter& endObject() { out_ += '}'; first_.pop_back(); return *this; }
    JsonWriter& beginArray() { separate(); out_ += '['; first_.push_back(true); return *this; }
    JsonWriter& endArray() { out_ += ']'; first_.pop_back(); return *this; }
    JsonWriter& key(const std::string& k) {
        separate();
        appendString(k);
        out_ += ':';
        afterKey_ = true;
        return *this;
    }
    JsonWriter& value(const std::string& s) { separate(); appendString(s); return *this; }
    // Without this overload a string literal would pick value(bool), since pointer to bool is a
    // built-in conversion and beats the one to std::string.
    JsonWriter& value(const char* s) { return value(std::string(s)); }
    JsonWriter& value(int v) { separate(); out_ += std::to_string(v); return *this; }
    JsonWriter& value(bool b) { separate(); out_ += b ? "true" : "false"; return *this; }
    JsonWriter& strings(const std::vector<std::string>& list) {
        beginArray();
        for (auto& s : list) value(s);
        return endArray();
    }
    const std::string& str() const { return out_; }

private:
    // For {"a":1,"b":2}: key a finds first_ true, so it writes no comma and sets it false; the
    // value 1 finds afterKey_ and only clears it; key b finds first_ false and writes the comma.
    void separate() {
        if (afterKey_) {
            afterKey_ = false;
            return;
        }
        // Outside any container there is nothing to separate.
        if (first_.empty()) return;
        if (!first_.back()) out_ += ',';
        first_.back() = false;
    }
    // Always valid UTF-8: a malformed byte (from a script's own words, say) becomes U+FFFD.
    void appendString(const std::string& s) {
        out_ += '"';
        for (size_t i = 0; i < s.size();) {
            // Unsigned, because a plain char may be negative and would then never reach 0x80.
            const auto c = static_cast<unsigned char>(s[i]);
            if (c >= 0x80) {
                if (const size_t n = engine::utf8SequenceAt(s, i)) {
                    out_.append(s, i, n);
                    i += n;
                } else {
                    engine::appendUtf8(out_, 0xFFFD);
                    // Skips just the one bad byte, so a valid sequence right after it is still
                    // kept.
                    ++i;
                }
                continue;
            }
            ++i;
            switch (c) {
                case '"': out_ += "\\\""; break;
                case '\\': out_ += "\\\\"; break;
                case '\n': out_ += "\\n"; break;
                case '\r': out_ += "\\r"; break;
                case '\t': out_ += "\\t"; break;
                default:
                    if (c < 0x20 || c == 0x7f) {
                        char buf[8];
                        std::snprintf(buf, sizeof buf, "\\u%04x", c);
                        out_ += buf;
                    } else {
                        out_ += static_cast<char>(c);
                    }
            }
        }
        out_ += '"';
    }
    std::string out_;
    // One entry per open container, true until its first item is written.
    std::vector<bool> first_;
    bool afterKey_ = false;
};
