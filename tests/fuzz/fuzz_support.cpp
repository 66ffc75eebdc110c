// Shared set-up of the fuzz targets.
#include "fuzz_support.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/content/file_utils.h"
#include "engine/log.h"

namespace fuzz {

void quietLogs() {
    engine::setLogSink([](const std::string&) {});
}

void contentFromSources() { engine::FileUtils::instance().setRoot(TESSARY_SOURCE_DIR); }

const std::string& scratchFolder() {
    // Never destroyed: the clean-up at exit still needs the name.
    static const std::string* folder = [] {
        // mkdtemp overwrites the six X characters in place, so it needs a writable string, and
        // pattern holds the real folder name afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "tessary-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) broken("no scratch folder");
        auto* name = new std::string(pattern);
        // The handler captures nothing because atexit takes a plain function pointer, so it asks
        // scratchFolder() for the name again. The error_code form keeps a failed removal from
        // throwing during exit.
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(scratchFolder(), ec);
        });
        return name;
    }();
    return *folder;
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) broken("cannot write a scratch file");
}

}  // namespace fuzz
