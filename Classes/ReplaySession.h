// What a replay's run plays on in place of the player's own services, from its start to its
// end: settings in a store of its own in memory (the player's settings, saved game, best and
// counters are never read or written), no network (no usage record leaves), and the replay's
// host (no ads, leaderboard or analytics). The player's services come back when it ends.
#pragma once

#include <functional>
#include <memory>

#include "Classes/rules/replay.h"

class Host;
namespace engine {
class HttpClient;
class SettingsStore;
}  // namespace engine

class ReplaySession {
public:
    ReplaySession(const rules::Replay& replay, std::function<bool()> continueComesNext);
    ~ReplaySession();
    ReplaySession(const ReplaySession&) = delete;
    ReplaySession& operator=(const ReplaySession&) = delete;

    // The store the replay's run reads and writes.
    engine::SettingsStore& settings() { return *store_; }

    // The keys the run's store starts with: a player past the tutorial who has seen the
    // first continue offer, with no items (no nudges; the viewer gives an undo its item),
    // and the replay's start as the saved game, so the scene resumes on it.
    static void fillStartingStore(engine::SettingsStore& store, const rules::Replay& replay);

private:
    std::shared_ptr<engine::SettingsStore> store_;
    std::shared_ptr<engine::SettingsStore> playerSettings_;
    std::shared_ptr<engine::HttpClient> playerHttp_;
    std::shared_ptr<Host> playerHost_;
};
