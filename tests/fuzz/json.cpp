// The strict JSON reader: any bytes give a value or an error with its line and column.
#include "engine/content/json.h"
#include "fuzz_support.h"

namespace {

// Touches every value the way the layout loader reads them.
size_t walk(const engine::JsonValue& v, int depth) {
    fuzz::check(depth <= engine::kMaxJsonDepth, "a value nested deeper than the limit was accepted");
    size_t n = 1;
    (void)v.asInt();
    for (auto& item : v.items) n += walk(item, depth + 1);
    for (auto& [key, member] : v.members) {
        fuzz::check(v.find(key) == &member, "an object kept a repeated key");
        n += walk(member, depth + 1);
    }
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const engine::JsonParse parsed = engine::parseJson(fuzz::text(data, size));
    if (parsed.value) {
        walk(*parsed.value, 1);
        // A copy is the same tree (the copy and move members are our own).
        engine::JsonValue copy = *parsed.value;
        engine::JsonValue moved = std::move(copy);
        fuzz::check(walk(moved, 1) == walk(*parsed.value, 1), "a copied value differs");
    } else {
        fuzz::check(parsed.error.rfind("line ", 0) == 0, "an error without its line");
    }
    return 0;
}
