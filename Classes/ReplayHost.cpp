#include "Classes/ReplayHost.h"

ReplayHost::ReplayHost(std::shared_ptr<Host> player, std::function<bool()> continueComesNext)
    : player_(std::move(player)), continueComesNext_(std::move(continueComesNext)) {}

// No record leaves while a replay runs, and asking the player's host would make and keep an
// id on a first visit that only watches; the own game's launch asks the player's host anew.
std::string ReplayHost::getDeviceID() { return {}; }

std::string ReplayHost::getAppVersionName() { return player_ ? player_->getAppVersionName() : std::string(); }

std::string ReplayHost::getText(const std::string& key) { return player_ ? player_->getText(key) : std::string(); }

void ReplayHost::showRewarded() {
    // No video in a replay: the continue it stands for was taken when the game was played.
    ::rewardedClosed(true);
}
