// Property lists in XML: any bytes give a value or an error with its line.
#include "engine/content/plist.h"
#include "fuzz_support.h"

namespace {

// Gives the input to the plist parser and checks either outcome: an accepted value is copied and
// both trees are walked, a refusal must carry an error text. The walk reads each node through its
// accessors and returns the node count, which is what copy and original are compared by.
size_t walk(const engine::PlistValue& v, int depth) {
    // The root enters at depth 1, so kMaxPlistDepth levels may lie below it.
    fuzz::check(depth <= engine::kMaxPlistDepth + 1, "a value nested deeper than the limit was accepted");
    (void)v.asNumber();
    (void)v.asBool();
    (void)v.asString();
    size_t n = 1;
    for (auto& item : v.items) n += walk(item, depth + 1);
    for (auto& [key, entry] : v.entries) {
        fuzz::check(v.find(key) != nullptr, "a dict lost a key");
        n += walk(entry, depth + 1);
    }
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const engine::PlistParse parsed = engine::parsePlist(fuzz::text(data, size));
    if (parsed.value) {
        const engine::PlistValue copy = *parsed.value;
        fuzz::check(walk(copy, 1) == walk(*parsed.value, 1), "a copied value differs");
    } else {
        fuzz::check(!parsed.error.empty(), "a refusal without a reason");
    }
    return 0;
}
