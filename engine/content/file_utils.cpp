// Content file lookup and reading through the search paths.
#include "engine/content/file_utils.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace engine {

// Resolves content names to existing files through an ordered list of folders and reads them
// whole. One process-wide object holds the root folder and the search list. Setting the root
// resets that list, so it has to come before search paths are added. Relative search folders are
// resolved against the root at the moment they are added.
FileUtils& FileUtils::instance() {
    static FileUtils* files = new FileUtils();  // lives for the process
    return *files;
}

// An empty root makes relative names resolve against the process's working directory, because
// join() returns the name unchanged.
FileUtils::FileUtils() { setRoot(""); }

void FileUtils::setRoot(const std::string& folder) {
    root_ = folder;
    // Discards every search path added before.
    searchPaths_ = {folder};
}

std::string FileUtils::resolveFolder(const std::string& folder) const {
    if (isAbsolute(folder) || root_.empty()) return folder;
    return join(root_, folder);
}

void FileUtils::addSearchPath(const std::string& folder) {
    // Duplicates are compared after resolving, so "fonts" and its full form under the root count
    // as one. A repeated folder keeps its earlier place in the order.
    const std::string resolved = resolveFolder(folder);
    for (auto& p : searchPaths_)
        if (p == resolved) return;
    searchPaths_.push_back(resolved);
}

void FileUtils::setSearchPaths(const std::vector<std::string>& folders) {
    // Replaces the root's own entry as well; the root is then searched only if the new list covers
    // it.
    searchPaths_.clear();
    for (auto& f : folders) searchPaths_.push_back(resolveFolder(f));
}

bool FileUtils::isAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

std::string FileUtils::directoryOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return "";
    // Keeps the slash for files directly under the root: "/a.fnt" gives "/", "x/a.fnt" gives "x"
    // and "a.fnt" gives "".
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string FileUtils::join(const std::string& folder, const std::string& name) {
    if (folder.empty() || isAbsolute(name)) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

namespace {
bool isRegularFile(const std::string& path) {
    // With an error code the query reports failure as false instead of throwing.
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}
}  // namespace

std::string FileUtils::fullPath(const std::string& name) const {
    if (name.empty()) return "";
    // Absolute names bypass the search paths altogether.
    if (isAbsolute(name)) return isRegularFile(name) ? name : "";
    for (auto& folder : searchPaths_) {
        const std::string candidate = join(folder, name);
        // The first folder holding the file wins, so earlier search paths override later ones.
        if (isRegularFile(candidate)) return candidate;
    }
    return "";
}

std::optional<std::string> FileUtils::readFile(const std::string& name) const {
    const std::string path = fullPath(name);
    if (path.empty()) return std::nullopt;
    if (readObserver_) readObserver_(path);
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxFileBytes) return std::nullopt;
    // C stdio rather than a stream: the web build then links no iostreams or locales.
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return std::nullopt;
    std::string bytes(static_cast<size_t>(size), '\0');
    // A file that shrank while being read gives what was there.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in));
    std::fclose(in);
    return bytes;
}

}  // namespace engine
