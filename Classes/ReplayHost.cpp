#include "Classes/ReplayHost.h"

ReplayHost::ReplayHost(std::shared_ptr<Host> player, std::function<bool()> continueComesNext)
    : player_(std::move(player)), continueComesNext_(std::move(continueComesNext)) {}

std::string ReplayHost::getDeviceID() { return player_ ? player_->getDeviceID() : std::string(); }

std::string ReplayHost::getAppVersionName() { return player_ ? player_->getAppVersionName() : std::string(); }

std::string ReplayHost::getText(const std::string& key) { return player_ ? player_->getText(key) : std::string(); }

void ReplayHost::showRewarded() {
    // No video in a replay: the continue it stands for was taken when the game was played.
    ::rewardedClosed(true);
}
