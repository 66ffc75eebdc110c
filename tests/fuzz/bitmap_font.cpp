// BMFont descriptions in text form: parsed alone, then loaded with a page image beside them
// ("page.png", 64 x 64), every glyph then inside its page.
#include <filesystem>

#include "engine/content/bitmap_font.h"
#include "engine/content/file_utils.h"
#include "engine/content/texture_cache.h"
#include "fuzz_support.h"

namespace {

// Lookup edges as well as common characters: zero, the last code point that fits in 16 bits, and
// U+10FFFF, the highest that Unicode has.
constexpr char32_t kProbes[] = {U'\0', U' ', U'0', U'9', U'A', U'z', U'\u00e9', U'\uffff', U'\U0010ffff'};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogs();
    fuzz::contentFromSources();
    // Done once per process, since the folder is the same for every input. Overwriting means that
    // a page already there is replaced instead of making the copy throw.
    std::filesystem::copy_file(std::string(TESSARY_SOURCE_DIR) + "/tests/fuzz/bitmap_font/page.png", fuzz::scratchFolder() + "/page.png",
                               std::filesystem::copy_options::overwrite_existing);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = fuzz::text(data, size);
    std::string error;
    if (engine::Ref<engine::BitmapFont> parsed = engine::BitmapFont::parse(text, error)) {
        for (char32_t c : kProbes) {
            (void)parsed->glyph(c);
            (void)parsed->kerning(c, U'0');
        }
    } else {
        fuzz::check(!error.empty(), "a refused font without a reason");
    }

    const std::string path = fuzz::scratchFolder() + "/font.fnt";
    fuzz::writeFile(path, text);
    // Each input is written to the same path and both caches outlive a call, so an entry left from
    // the previous input could be returned in place of this one.
    engine::clearBitmapFontCache();
    engine::TextureCache::instance().clear();
    if (engine::Ref<engine::BitmapFont> font = engine::BitmapFont::load(path)) {
        for (char32_t c : kProbes)
            if (const engine::BitmapGlyph* g = font->glyph(c)) {
                // Must stay ahead of the indexing below: a failed check aborts, so the page number
                // is known to be in range when it is used.
                fuzz::check(g->page >= 0 && static_cast<size_t>(g->page) < font->getPages().size(), "a glyph on a page the font lacks");
                const engine::Texture* page = font->getPages()[static_cast<size_t>(g->page)].get();
                // The far edges may touch the page's edge: on a 64 pixel wide page a region from
                // 60 to 64 passes, one from 60 to 65 stops the run.
                fuzz::check(g->region.maxX() <= static_cast<float>(page->getWidth()) && g->region.maxY() <= static_cast<float>(page->getHeight()),
                            "a glyph outside its page");
            }
    }
    engine::clearBitmapFontCache();
    engine::TextureCache::instance().clear();
    return 0;
}
