// The scripted host's answers.
#include "host/ScriptedHost.h"

#include "engine/director.h"
#include "engine/services.h"

void ScriptedHost::showRewarded() {
    // Copied when the call is made, so a later change to rewardEarned can't alter an answer
    // already queued, and the task reads nothing from this host when it runs.
    const bool earned = rewardEarned;
    engine::Director::instance().postToMainThread([earned] {
        rewardedShowed();
        rewardedClosed(earned);
    });
}

std::string ScriptedHost::getText(const std::string& key) {
    if (key == "rateText") return "Tell others what you think with a rating in the store.";
    return {};
}

void ScriptedHost::rate() { engine::Services::instance().urlOpener().openUrl(gameStorePage()); }
