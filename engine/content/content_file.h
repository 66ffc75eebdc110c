// Finding and reading one content file for a loader, with the log lines loaders write when
// the file is missing or unreadable.
#pragma once

#include <optional>
#include <string>

namespace engine {

// Which loader asks; it decides the words of the log lines.
enum class ContentKind { Layout, Atlas, Particles, BitmapFont, Font, Texture };

struct ContentFile {
    std::string path;   // the file found through the search paths
    std::string bytes;  // all of it
};

// `name` found through the search paths and read whole; nothing (logged) when it is missing,
// unreadable or too big.
std::optional<ContentFile> readContent(ContentKind kind, const std::string& name);

// The same in two steps, for loaders that keep what they built by found path and must not
// read a file again that they already hold.
// The found path, or "" (logged) when there is none.
std::string findContent(ContentKind kind, const std::string& name);
// The file `findContent(kind, name)` gave; nothing (logged) when it cannot be read.
std::optional<std::string> readFoundContent(ContentKind kind, const std::string& name, const std::string& path);

}  // namespace engine
