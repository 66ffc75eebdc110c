// Content that arrives after the launch (the web fetches it in stages while the game runs):
// which files are still on their way, how much of each stage has arrived, and work that
// waits for a file. Natively nothing is ever pending, so every wait runs at once.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace engine {

class ContentStages {
public:
    static ContentStages& instance();

    // The files of `stage` are on their way (names as the game asks for them: "res/...").
    void expect(const std::string& stage, const std::vector<std::string>& files);
    // Everything of `stage` is readable now: the work waiting for its files runs, in the
    // order it was asked for.
    void arrive(const std::string& stage);
    // How much of the stage's bytes have arrived, 0..1 (1 for a stage not expected).
    void setProgress(const std::string& stage, double fraction);
    double progress(const std::string& stage) const;

    bool isPending(const std::string& file) const { return pendingFiles_.count(file) != 0; }
    bool isStagePending(const std::string& stage) const { return stages_.count(stage) != 0; }
    // Runs `work` now when `file` is not on its way, else when it arrives.
    void whenReady(const std::string& file, std::function<void()> work) { whenReady(std::vector<std::string>{file}, std::move(work)); }
    // Runs `work` once none of `files` is on its way.
    void whenReady(std::vector<std::string> files, std::function<void()> work);

    // Back to nothing pending and no waiting work (tests).
    void reset();

private:
    bool anyPending(const std::vector<std::string>& files) const;

    struct Waiting {
        std::vector<std::string> files;
        std::function<void()> work;
    };
    std::map<std::string, std::set<std::string>> stages_;
    std::map<std::string, std::string> pendingFiles_;  // file -> its stage
    std::map<std::string, double> progress_;
    std::vector<Waiting> waiting_;
};

// The stages the web build fetches, by name.
namespace stages {
inline constexpr const char* kPlay = "play";    // what the play scene needs to come up
inline constexpr const char* kLater = "later";  // what is used after that
}  // namespace stages

}  // namespace engine
