// Sprite-sheet atlases: the frames of a parsed plist on a 256 x 256 texture and on none;
// every frame that is kept lies inside its texture.
#include "engine/content/plist.h"
#include "engine/content/sprite_sheet.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = fuzz::text(data, size);
    // The brace texts on their own, as short inputs.
    if (size < 64) {
        engine::Rect r;
        engine::Vec2 p;
        (void)engine::parseRectText(text, r);
        (void)engine::parsePointText(text, p);
    }
    const engine::PlistParse parsed = engine::parsePlist(text);
    if (!parsed.value) return 0;
    (void)engine::atlasTextureName(*parsed.value);
    static const engine::Ref<engine::Texture> texture = engine::make<engine::Texture>("atlas.png", 256, 256);
    std::vector<engine::Ref<engine::SpriteFrame>> frames;
    for (const engine::Ref<engine::Texture>& t : {texture, engine::Ref<engine::Texture>()}) {
        const bool ok = engine::readSpriteFrames(*parsed.value, t, "fuzz.plist", frames);
        fuzz::check(ok || frames.empty(), "frames from a refused atlas");
        for (auto& f : frames) {
            const engine::Rect r = f->getRect();
            fuzz::check(r.size.width > 0 && r.size.height > 0 && r.origin.x >= 0 && r.origin.y >= 0, "an empty or negative frame kept");
            if (t) {
                const float w = f->isRotated() ? r.size.height : r.size.width, h = f->isRotated() ? r.size.width : r.size.height;
                fuzz::check(r.origin.x + w <= 256.5f && r.origin.y + h <= 256.5f, "a frame outside its texture kept");
            }
        }
    }
    return 0;
}
