// BMFont text-format reading: info/common/page/char/kerning lines of key=value pairs.
#include "engine/content/bitmap_font.h"

#include <charconv>
#include <cstdint>

#include "engine/content/content_file.h"
#include "engine/content/file_utils.h"
#include "engine/content/texture_cache.h"
#include "engine/log.h"

namespace engine {
namespace {

// Turns a text BMFont description into a shared font: metrics, glyph rectangles, kerning pairs and
// page textures. Parsing works line by line on text alone and stops at the first bad line with a
// numbered error. Loading finds the file, consults a cache keyed by its full path, parses it,
// loads the page images and drops glyphs that don't fit them. Only a font that passes all of this
// enters the cache, so a failed load is tried again on the next call.
constexpr int kMaxPages = 64;
// Limits chars and kerning pairs separately: a char line past it fails the parse, while further
// kerning lines are passed over.
constexpr size_t kMaxGlyphs = 65536;

// The map is allocated once and never destroyed, so no font is released by static destruction at
// exit. Its references keep fonts alive until clearBitmapFontCache().
std::map<std::string, Ref<BitmapFont>>& cache() {
    static auto* m = new std::map<std::string, Ref<BitmapFont>>();
    return *m;
}

// The tag and the key=value pairs of one line; quoted values may hold spaces.
bool splitLine(const std::string& line, std::string& tag, std::map<std::string, std::string>& pairs) {
    size_t i = 0;
    auto skip = [&] {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    };
    skip();
    const size_t t = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    // A blank line gives an empty tag and no pairs, which parse() skips.
    tag = line.substr(t, i - t);
    for (;;) {
        skip();
        if (i >= line.size()) return true;
        const size_t k = i;
        while (i < line.size() && line[i] != '=' && line[i] != ' ' && line[i] != '\t') ++i;
        std::string key = line.substr(k, i - k);
        // A word with no '=' directly after it makes the whole line malformed.
        if (i >= line.size() || line[i] != '=') return false;
        ++i;
        std::string value;
        if (i < line.size() && line[i] == '"') {
            // Quotes have no escape form; the value runs to the very next quote.
            const size_t close = line.find('"', i + 1);
            if (close == std::string::npos) return false;
            value = line.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            const size_t v = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
            value = line.substr(v, i - v);
        }
        // When a key is repeated on a line, the last value wins.
        pairs[key] = value;
    }
}

// A missing optional key succeeds and leaves `out` at the caller's default; a missing required one
// fails. A value that is present must be a whole number to its last character, so "12" passes
// while "12px" and "1.5" fail, and it must lie strictly between -100000 and 100000000. That range
// also keeps later arithmetic and float conversion far from overflow.
bool intOf(const std::map<std::string, std::string>& pairs, const char* key, long& out, bool required = true) {
    auto it = pairs.find(key);
    if (it == pairs.end()) return !required;
    const std::string& s = it->second;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && out > -100000 && out < 100000000;
}

}  // namespace

Ref<BitmapFont> BitmapFont::parse(const std::string& text, std::string& error) {
    // compare() clamps to the text's length, so empty or very short input is handled here too.
    if (text.compare(0, 3, "BMF") == 0) {
        error = "line 1: binary BMFont files are not supported (export the text format)";
        return nullptr;
    }
    if (text.compare(0, 1, "<") == 0) {
        error = "line 1: XML BMFont files are not supported (export the text format)";
        return nullptr;
    }
    Ref<BitmapFont> font = make<BitmapFont>();
    bool sawCommon = false;
    int lineNo = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line may lack a newline; `start` then moves past the end and the loop stops.
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        ++lineNo;
        std::string tag;
        std::map<std::string, std::string> kv;
        // Returns nullptr so that a failing branch can set the error and leave parse() in one
        // statement.
        const auto bad = [&](const std::string& what) {
            error = "line " + std::to_string(lineNo) + ": " + what;
            return nullptr;
        };
        if (!splitLine(line, tag, kv)) return bad("malformed key=value pairs");
        // The counts declared on 'chars' and 'kernings' lines are not compared with the lines that
        // follow.
        if (tag.empty() || tag == "info" || tag == "chars" || tag == "kernings") continue;
        if (tag == "common") {
            long lh = 0, base = 0, pages = 1;
            if (!intOf(kv, "lineHeight", lh) || lh <= 0 || !intOf(kv, "base", base, false) || !intOf(kv, "pages", pages, false))
                return bad("'common' needs a positive lineHeight");
            // The declared count is only range-checked; the real number of pages comes from the
            // 'page' lines.
            if (pages < 0 || pages > kMaxPages) return bad("too many pages");
            font->lineHeight_ = static_cast<float>(lh);
            font->base_ = static_cast<float>(base);
            sawCommon = true;
        } else if (tag == "page") {
            long id = 0;
            auto file = kv.find("file");
            if (!intOf(kv, "id", id) || id < 0 || id >= kMaxPages || file == kv.end() || file->second.empty())
                return bad("'page' needs an id below " + std::to_string(kMaxPages) + " and a file");
            // Pages may arrive in any order. An id of 2 on an empty list makes three slots, and
            // slots 0 and 1 stay empty until their own lines fill them; the check after the loop
            // rejects those left over.
            if (font->pageFiles_.size() <= static_cast<size_t>(id)) font->pageFiles_.resize(static_cast<size_t>(id) + 1);
            font->pageFiles_[static_cast<size_t>(id)] = file->second;
        } else if (tag == "char") {
            // The first five have no default because they are required: the || chain stops at the
            // first failure, so none is used unset.
            long id, x, y, w, h, xo = 0, yo = 0, adv = 0, page = 0;
            if (!intOf(kv, "id", id) || !intOf(kv, "x", x) || !intOf(kv, "y", y) || !intOf(kv, "width", w) || !intOf(kv, "height", h) ||
                !intOf(kv, "xoffset", xo, false) || !intOf(kv, "yoffset", yo, false) || !intOf(kv, "xadvance", adv, false) ||
                !intOf(kv, "page", page, false))
                return bad("'char' needs whole numbers for id, x, y, width and height");
            if (id < 0 || id > 0x10ffff || x < 0 || y < 0 || w < 0 || h < 0 || page < 0 || page >= kMaxPages)
                return bad("'char' " + std::to_string(id) + " out of range");
            // Checked before the insert, so once the table is full even a repeated id is refused.
            // Below the limit, a repeated id replaces the earlier glyph.
            if (font->glyphs_.size() >= kMaxGlyphs) return bad("too many chars");
            BitmapGlyph g;
            g.page = static_cast<int>(page);
            g.region = Rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h));
            g.xOffset = static_cast<float>(xo);
            g.yOffset = static_cast<float>(yo);
            g.advance = static_cast<float>(adv);
            font->glyphs_[static_cast<char32_t>(id)] = g;
        } else if (tag == "kerning") {
            long first, second, amount;
            if (!intOf(kv, "first", first) || !intOf(kv, "second", second) || !intOf(kv, "amount", amount) || first < 0 ||
                second < 0 || first > 0x10ffff || second > 0x10ffff)
                return bad("'kerning' needs first, second and amount");
            if (font->kernings_.size() < kMaxGlyphs)
                font->kernings_[{static_cast<char32_t>(first), static_cast<char32_t>(second)}] = static_cast<float>(amount);
        } else {
            return bad("unknown line '" + tag + "'");
        }
    }
    if (!sawCommon) {
        error = "line " + std::to_string(lineNo) + ": no 'common' line";
        return nullptr;
    }
    if (font->pageFiles_.empty()) {
        error = "line " + std::to_string(lineNo) + ": no 'page' line";
        return nullptr;
    }
    // Ids must run from 0 without gaps, since load() fills pages_ in this order and glyphs index
    // it by page number.
    for (size_t i = 0; i < font->pageFiles_.size(); ++i)
        if (font->pageFiles_[i].empty()) {
            error = "line " + std::to_string(lineNo) + ": page " + std::to_string(i) + " has no file";
            return nullptr;
        }
    return font;
}

Ref<BitmapFont> BitmapFont::load(const std::string& fntPath) {
    const std::string full = findContent(ContentKind::BitmapFont, fntPath);
    if (full.empty()) return nullptr;
    // Looked up by the found path before any reading, so different names that resolve to the same
    // path string share one font.
    if (auto it = cache().find(full); it != cache().end()) return it->second;
    auto text = readFoundContent(ContentKind::BitmapFont, fntPath, full);
    if (!text) return nullptr;
    std::string error;
    Ref<BitmapFont> font = parse(*text, error);
    if (!font) {
        log("bitmap font '%s': %s", full.c_str(), error.c_str());
        return nullptr;
    }
    const std::string folder = FileUtils::directoryOf(full);
    for (auto& page : font->pageFiles_) {
        // Page names are taken relative to the .fnt file's folder; join() leaves an absolute name
        // as it is. One page that fails to load rejects the whole font.
        Ref<Texture> t = TextureCache::instance().load(FileUtils::join(folder, page));
        if (!t) {
            log("bitmap font '%s': page '%s' missing or bad", full.c_str(), page.c_str());
            return nullptr;
        }
        font->pages_.push_back(t);
    }
    // A glyph outside its page would sample beyond the image: drop it, say which.
    for (auto it = font->glyphs_.begin(); it != font->glyphs_.end();) {
        const BitmapGlyph& g = it->second;
        // parse() accepts a glyph whose page number has no 'page' line; here it gets a null
        // texture and is dropped below.
        const Texture* t = static_cast<size_t>(g.page) < font->pages_.size() ? font->pages_[static_cast<size_t>(g.page)].get() : nullptr;
        if (!t || g.region.maxX() > static_cast<float>(t->getWidth()) || g.region.maxY() > static_cast<float>(t->getHeight())) {
            log("bitmap font '%s': char %u lies outside its page; dropped", full.c_str(), static_cast<unsigned>(it->first));
            // erase() returns the next element. The log line must come first, as `g` and the old
            // iterator are invalid afterwards.
            it = font->glyphs_.erase(it);
        } else {
            ++it;
        }
    }
    cache()[full] = font;
    return font;
}

// The pointer leads into the font's own map, so it is valid only while the font is alive. Null
// means the font has no such glyph.
const BitmapGlyph* BitmapFont::glyph(char32_t codepoint) const {
    auto it = glyphs_.find(codepoint);
    return it == glyphs_.end() ? nullptr : &it->second;
}

// The pair is ordered: left then right is a different entry from right then left. Unlisted pairs
// give 0.
float BitmapFont::kerning(char32_t left, char32_t right) const {
    if (kernings_.empty()) return 0;
    auto it = kernings_.find({left, right});
    return it == kernings_.end() ? 0 : it->second;
}

// Drops only the cache's references; a font still held by a label lives on, and the next load() of
// its path builds a new one.
void clearBitmapFontCache() { cache().clear(); }

}  // namespace engine
