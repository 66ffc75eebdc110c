// The desktop host: the shared simulated cards, with the leaderboard and the device id kept
// in the data folder and sharing to the system clipboard.
#include "host/DesktopHost.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "engine/file_replace.h"
#include "engine/log.h"

using namespace engine;

namespace {
// A device id of our own: 32 random hex digits, never anything read from the hardware.
std::string makeDeviceId() {
    std::random_device device;
    std::string id;
    for (int i = 0; i < 4; ++i) {
        char part[9];
        // The zero padding keeps each part at eight digits, so four parts make the 32 that
        // plausibleDeviceId demands: a value of 0x2a becomes 0000002a.
        std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(device()));
        id += part;
    }
    return id;
}

// Accepts just the form makeDeviceId writes. An empty string, a shortened id or upper-case digits
// fail, and the constructor then makes a new id.
bool plausibleDeviceId(const std::string& id) {
    return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Written as the settings are (synced temporary, then rename): a full disk or a kill leaves
// the old file whole. A failure is logged and the file keeps what it had.
void keepFile(const std::string& path, const std::string& text, const char* what) {
    const FileReplaceResult written = replaceFile(path, text);
    if (!written)
        log("DesktopHost: %s could not be kept in %s (%s failed: %s); the file keeps what it had", what, path.c_str(),
            written.step, std::strerror(written.error));
}
}  // namespace

DesktopHost::DesktopHost(Options options)
    : SimulatedHost(options, "Best scores on this computer", "DesktopHost"), options_(std::move(options)) {}

std::string DesktopHost::keptDeviceId() {
    // Made once, kept in the data folder; a damaged file is replaced.
    const std::string idPath = options_.dataDir.empty() ? std::string() : options_.dataDir + "/device-id";
    std::string id;
    if (!idPath.empty()) {
        std::ifstream in(idPath);
        std::getline(in, id);
    }
    if (!plausibleDeviceId(id)) {
        id = makeDeviceId();
        if (!idPath.empty()) keepFile(idPath, id + "\n", "the device id");
    }
    return id;
}

std::vector<LeaderboardEntry> DesktopHost::keptLeaderboard() {
    if (options_.dataDir.empty()) return {};
    std::ifstream in(leaderboardPath());
    std::stringstream all;
    all << in.rdbuf();
    return readLeaderboard(all.str());
}

DesktopHost::~DesktopHost() = default;

void DesktopHost::share(int score, const std::string& replayCode) {
    const std::string line = shareLine(score, gameWebAddress(), replayCode);
    const bool copied = options_.copyToClipboard && options_.copyToClipboard(line);
    log("DesktopHost: share \"%s\"%s", line.c_str(), copied ? " (copied to the clipboard)" : " (no clipboard)");
    showToast(copied ? "Copied: " + line : line);
}

std::string DesktopHost::leaderboardPath() const { return options_.dataDir + "/leaderboard.txt"; }

void DesktopHost::saveLeaderboard() {
    if (options_.dataDir.empty()) return;
    keepFile(leaderboardPath(), writeLeaderboard(board_), "the leaderboard");
}

