// Pictures decoded by the browser: the page decodes every picture of a content stage with
// createImageBitmap (off the main thread) before the stage counts as arrived (the first
// stage's before the game starts), and the renderer puts each into its GL texture straight
// from that bitmap, so neither the decoding nor the pixels pass through the wasm heap. A
// picture without a bitmap (one the browser could not decode) is decoded in wasm as before.
#pragma once

namespace engine {

// From now on every texture the cache loads takes its browser-decoded bitmap when there is
// one; pictures are decoded on first use (docs/web.md).
void useBrowserDecodedPictures();

}  // namespace engine
