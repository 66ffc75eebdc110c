// What the fuzz targets share: the libFuzzer entry points, quiet logging, the repository's
// content as the file root, and a way to stop on a broken promise with a message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace fuzz {

inline std::string text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

// Log lines are still formatted (that code is fuzzed too) but go nowhere.
void quietLogs();
// Content paths resolve against the repository, as in the tests.
void contentFromSources();

// A broken promise of the code under test: a message and an abort, which libFuzzer and the
// replay both report as a failure with the input that caused it.
[[noreturn]] inline void broken(const char* what) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}
inline void check(bool ok, const char* what) {
    if (!ok) broken(what);
}

// Reads the input front to back; past its end every read is zero.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    uint32_t u32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = (v << 8) | byte();
        return v;
    }
    bool empty() const { return pos_ >= size_; }
    std::string rest() {
        std::string r(reinterpret_cast<const char*>(data_) + pos_, size_ - pos_);
        pos_ = size_;
        return r;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

}  // namespace fuzz

namespace fuzz {

// A fresh folder for this process, removed at exit.
const std::string& scratchFolder();
// Writes `bytes` to `path`, replacing it.
void writeFile(const std::string& path, const std::string& bytes);

}  // namespace fuzz
