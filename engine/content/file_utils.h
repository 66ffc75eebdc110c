// Finding and reading content files: a root folder plus extra search paths, tried in order.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class FileUtils {
public:
    static FileUtils& instance();

    // Content bigger than this is refused: no shipped file comes near it, and a hostile or
    // mistaken path (a device, a huge dump) must not exhaust memory.
    static constexpr size_t kMaxFileBytes = 64u << 20;

    // The folder that holds `res/`; relative search paths are taken from here. Resets the
    // search paths to the root alone. An empty root is the working directory.
    void setRoot(const std::string& folder);
    const std::string& getRoot() const { return root_; }
    // Appends a folder (relative to the root unless absolute) after the existing ones.
    void addSearchPath(const std::string& folder);
    void setSearchPaths(const std::vector<std::string>& folders);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

    // The first existing regular file for `name`: an absolute name as it is, a relative one
    // against each search path in order. Empty when there is none.
    std::string fullPath(const std::string& name) const;
    bool exists(const std::string& name) const { return !fullPath(name).empty(); }
    // The whole file, or nothing when it is missing, unreadable or too big.
    std::optional<std::string> readFile(const std::string& name) const;

    // Called with the found path on every readFile that found its file (tests list what
    // each moment of the game opens); empty for none.
    void setReadObserver(std::function<void(const std::string& name)> observer) { readObserver_ = std::move(observer); }

    // Path helpers on '/'-separated paths.
    static std::string directoryOf(const std::string& path);
    static std::string join(const std::string& folder, const std::string& name);
    static bool isAbsolute(const std::string& path);

private:
    FileUtils();
    std::string resolveFolder(const std::string& folder) const;

    std::string root_;
    std::vector<std::string> searchPaths_;
    std::function<void(const std::string&)> readObserver_;
};

}  // namespace engine
