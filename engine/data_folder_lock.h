// One process owns a data folder: a lock file beside the settings, held while it runs.
#pragma once

#include <string>

namespace engine {

// An exclusive lock on "settings.lock" in a data folder (flock). The operating system
// lets it go when the process ends in any way, so a crash never leaves a stale lock, and
// a second process on the same folder learns at once that the folder is taken.
class DataFolderLock {
public:
    enum class State {
        Held,         // this process owns the folder
        Busy,         // another process holds it
        Unavailable,  // no lock file could be made (a read-only folder, say): unguarded
    };

    // Makes the folder when missing, then tries the lock without waiting.
    explicit DataFolderLock(const std::string& folder);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    State state() const { return state_; }
    // Why the lock is Unavailable (an errno text).
    const std::string& error() const { return error_; }
    const std::string& path() const { return path_; }

    // The one line a program prints when it finds the folder taken.
    static std::string busyLine(const std::string& folder);

    static constexpr const char* kFileName = "settings.lock";

private:
    std::string path_;
    std::string error_;
    State state_ = State::Unavailable;
    int fd_ = -1;
};

}  // namespace engine
