// Replacing a whole file so that a kill, a power cut or a full disk never leaves it torn.
#pragma once

#include <string>

namespace engine {

// What a replace found: error is 0 on success, else the errno of `step` ("create", "write",
// "fsync", "close", "rename"), with the temporary file it wrote.
struct FileReplaceResult {
    int error = 0;
    const char* step = "";
    std::string temporaryPath;
    explicit operator bool() const { return error == 0; }
};

// Writes `text` to a temporary beside `path` (named after it and this process), syncs it to
// disk and renames it over `path`. On any failure the temporary is removed and `path` keeps
// its old content. A missing folder (removed while the app runs) is made again, with its
// parents, and the write tried once more.
FileReplaceResult replaceFile(const std::string& path, const std::string& text);

// mkdir -p; returns 0 or the errno of the component that could not be made.
int makeFolders(const std::string& folder);

// The temporaries replaceFile leaves beside `path` when killed start with this.
std::string temporaryPrefixFor(const std::string& path);

}  // namespace engine
