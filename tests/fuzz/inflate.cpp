// Gzip members and zlib streams: inflated within the limit, or refused.
#include "engine/content/image_codec.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes = fuzz::text(data, size);
    const bool gzip = engine::looksGzip(bytes), zlib = engine::looksZlib(bytes);
    const std::optional<std::string> out = engine::inflateGzipOrZlib(bytes);
    // Holds one way only: bytes may look like gzip or zlib and still be refused. A refusal passes
    // both checks, and testing out first also guards the dereference in the next one.
    fuzz::check(!out || gzip || zlib, "inflated bytes that look like neither form");
    fuzz::check(!out || out->size() <= engine::kMaxInflatedBytes, "inflated past the limit");
    return 0;
}
