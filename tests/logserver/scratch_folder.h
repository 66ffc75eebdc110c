// A fresh folder under /tmp for one test's store files, removed with the test's fixture.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace checks {

class ScratchFolder {
public:
    // Makes /tmp/tessary-logserver-NAME-XXXXXX; path() is empty when that fails.
    explicit ScratchFolder(const std::string& name) {
        std::string pattern = "/tmp/tessary-logserver-" + name + "-XXXXXX";
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchFolder() {
        if (!path_.empty()) std::filesystem::remove_all(path_);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace checks
