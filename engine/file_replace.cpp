// Whole-file replace through a synced temporary and rename(), and mkdir -p.
#include "engine/file_replace.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

constexpr const char* kTempMarker = ".tmp-";

bool isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        done += static_cast<size_t>(n);
    }
    return 0;
}

std::string parentOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

FileReplaceResult tryReplace(const std::string& path, const std::string& text) {
    FileReplaceResult result;
    // Named per process (looked up now, so a writer used across fork() stays apart).
    result.temporaryPath = temporaryPrefixFor(path) + std::to_string(::getpid());
    const std::string& tempPath = result.temporaryPath;
    result.step = "create";
    // O_NONBLOCK: a FIFO left under the temporary's name must not stall the write.
    const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) {
        result.error = errno;
        return result;
    }
    result.step = "write";
    int err = writeAll(fd, text);
    // The content must be on disk before the rename publishes it, or a power cut could leave
    // a file of the right name and no content.
    if (err == 0) {
        result.step = "fsync";
        if (::fsync(fd) != 0) err = errno;
    }
    // close() can be where a full disk first shows (network file systems).
    if (::close(fd) != 0 && err == 0) {
        result.step = "close";
        err = errno;
    }
    if (err == 0) {
        result.step = "rename";
        if (::rename(tempPath.c_str(), path.c_str()) != 0) err = errno;
    }
    if (err != 0) ::unlink(tempPath.c_str());
    result.error = err;
    return result;
}

}  // namespace

int makeFolders(const std::string& folder) {
    for (size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const std::string partial = folder.substr(0, end);
        // EEXIST can hide behind EACCES/EROFS on existing parents, so judge by what is there.
        if (!partial.empty() && ::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) {
            const int err = errno;
            if (!isDirectory(partial)) return err;
        }
        if (end == std::string::npos) break;
    }
    return isDirectory(folder) ? 0 : ENOTDIR;
}

std::string temporaryPrefixFor(const std::string& path) { return path + kTempMarker; }

FileReplaceResult replaceFile(const std::string& path, const std::string& text) {
    FileReplaceResult result = tryReplace(path, text);
    // The folder was removed under the running app (a cleaner, a player tidying up): make it
    // again rather than fail every later save.
    if (result.error == ENOENT && std::string(result.step) == "create") {
        const std::string folder = parentOf(path);
        if (!isDirectory(folder) && makeFolders(folder) == 0) result = tryReplace(path, text);
    }
    return result;
}

}  // namespace engine
