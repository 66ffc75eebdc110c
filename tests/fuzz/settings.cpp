// The settings file: any bytes are either accepted, left as they were and kept through a
// write and a read of every value, or set aside unchanged while the store starts empty.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "Classes/GameIdentity.h"
#include "engine/settings_store.h"
#include "fuzz_support.h"

namespace fs = std::filesystem;

namespace {

// Opens a store on a folder holding only the input as its settings file, then judges by the file's
// name afterwards whether it was accepted or set aside. For an accepted file the values are set in
// a second store in another folder and read back by a third, so setting and saving are checked
// apart.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Clears what an earlier input left, since the file count below relies on it. A failed removal is
// passed over, but create_directories throws.
void emptyFolder(const std::string& folder) {
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes = fuzz::text(data, size);
    const std::string folder = fuzz::scratchFolder() + "/store", copyFolder = fuzz::scratchFolder() + "/copy";
    emptyFolder(folder);
    fuzz::writeFile(folder + "/settings.txt", bytes);
    std::map<std::string, engine::SettingsStore::Value> values;
    {
        engine::SettingsStore store(folder, GameIdentity::kAppName);
        values = store.all();
    }
    std::vector<fs::path> files;
    for (auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
    // files[0] below needs this one entry.
    fuzz::check(files.size() == 1, "the folder holds more or less than one file after opening");
    const std::string name = files[0].filename().string();
    if (name == "settings.txt") {
        fuzz::check(readAll(files[0]) == bytes, "an accepted file was changed by opening it");
        emptyFolder(copyFolder);
        {
            engine::SettingsStore copy(copyFolder, GameIdentity::kAppName);
            for (auto& [key, v] : values) {
                // Both kinds keep their value in the same number; for a flag, nonzero is true.
                if (v.kind == engine::SettingsStore::Kind::Int) copy.setInt(key, v.value);
                else copy.setBool(key, v.value != 0);
            }
            fuzz::check(copy.all() == values, "the values differ once set");
        }
        // The block above has destroyed the writing store, so this one can only know what reached
        // the folder.
        engine::SettingsStore reread(copyFolder, GameIdentity::kAppName);
        fuzz::check(reread.all() == values, "the values differ after a write and a read");
    } else {
        fuzz::check(name.rfind("settings.txt.corrupt-", 0) == 0, "a refused file was not set aside under its name");
        fuzz::check(readAll(files[0]) == bytes, "a file set aside was changed");
        fuzz::check(values.empty(), "values kept from a refused file");
    }
    return 0;
}
