// PNG and JPEG files: a header check and a full decode, which agree on the size.
#include "engine/content/image_codec.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes = fuzz::text(data, size);
    int w = 0, h = 0;
    std::string error;
    const bool header = engine::readImageHeader(bytes, w, h, &error);
    fuzz::check(header || !error.empty(), "a refused header without a reason");
    if (header) fuzz::check(w > 0 && h > 0 && w <= engine::kMaxImageSide && h <= engine::kMaxImageSide, "a header size out of bounds");
    engine::Ref<engine::Texture> t = engine::decodeImage(bytes, "fuzz", &error);
    if (t) {
        // Also fails when the decoder accepts bytes whose header was refused. The reverse is
        // allowed: a good header may stand before a body that does not decode.
        fuzz::check(header && t->getWidth() == w && t->getHeight() == h, "the decoded size is not the header's");
        // Four bytes for each pixel, so 2 x 3 needs 24. The casts come before the multiplication
        // to keep it out of int.
        fuzz::check(t->pixels.size() == static_cast<size_t>(w) * static_cast<size_t>(h) * 4, "pixels of the wrong size");
    }
    return 0;
}
