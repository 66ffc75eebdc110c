// A fresh folder that is removed when it goes, also at Ctrl-C or a kill by SIGTERM or SIGHUP,
// so that headless runs never touch a player's saved game and leave nothing behind.
#pragma once

#include <string>

namespace tools {

class TemporaryFolder {
public:
    TemporaryFolder() = default;
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder();

    // Makes NAME-XXXXXX in the system's temporary folder; false (errno says why) when it cannot.
    // One folder at a time per process: the signal handlers know only the latest.
    bool make(const std::string& name);
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace tools
