// The data folder's lock: flock on a file beside the settings, taken without waiting.
#include "engine/data_folder_lock.h"

#include "engine/file_replace.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace engine {

DataFolderLock::DataFolderLock(const std::string& folder)
    : path_((folder.empty() ? std::string(".") : folder) + "/" + kFileName) {
#ifdef __EMSCRIPTEN__
    // The web build's folder lives in the tab's memory: nothing else can reach it (tabs are
    // kept apart in the page itself).
    state_ = State::Held;
#else
    if (const int err = makeFolders(folder.empty() ? "." : folder); err != 0) {
        error_ = std::strerror(err);
        return;
    }
    // O_CLOEXEC: a program the game starts (a browser for a store page) must not keep the
    // folder locked after the game has gone.
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
    if (fd_ < 0) {
        error_ = std::strerror(errno);
        return;
    }
    int rc;
    do {
        rc = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        state_ = State::Held;
    } else if (errno == EWOULDBLOCK) {
        state_ = State::Busy;
    } else {
        error_ = std::strerror(errno);  // a file system without locks: unguarded
    }
    if (state_ != State::Held) {
        ::close(fd_);
        fd_ = -1;
    }
#endif
}

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing lets the lock go
}

std::string DataFolderLock::busyLine(const std::string& folder) {
    return "the game is already running with the data folder " + folder + "; close it first";
}

}  // namespace engine
