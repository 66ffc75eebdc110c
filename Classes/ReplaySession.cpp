#include "Classes/ReplaySession.h"

#include "Classes/HostBridge.h"
#include "Classes/ReplayHost.h"
#include "Classes/ReplayStartStore.h"
#include "Classes/rules/preview_cell.h"
#include "Classes/rules/row_pattern.h"
#include "Classes/rules/settings_keys.h"
#include "engine/director.h"
#include "engine/services.h"
#include "engine/settings_store.h"

using namespace engine;

namespace {

// Every request fails without leaving the process, as with no network; the answer comes
// on the main thread, as a real client's does.
class NoNetwork : public HttpClient {
public:
    void get(const std::string&, Handler handler, double) override { fail(std::move(handler)); }
    void postForm(const std::string&, const std::string&, Handler handler, double) override { fail(std::move(handler)); }

private:
    static void fail(Handler handler) {
        if (!handler) return;
        Director::instance().postToMainThread([handler = std::move(handler)] { handler(HttpResponse{}); });
    }
};

}  // namespace

void ReplaySession::fillStartingStore(SettingsStore& store, const rules::Replay& replay) {
    const rules::ReplayStart& start = replay.start;
    SettingsStore::Batch batch(store);
    store.setBool(rules::keys::hasOpen, true);
    store.setBool(rules::keys::tutorialFinished, true);
    store.setBool(rules::keys::hasShowedRewarded, true);
    store.setBool(rules::keys::isMuteMusic, true);
    store.setInt(rules::keys::itemReturn, 0);
    store.setInt(rules::keys::itemTip, 0);
    store.setInt(rules::keys::highScore, start.best);
    store.setInt(rules::keys::savedScore, start.score);
    // The launch counts one more game begun.
    store.setInt(rules::keys::roundCount, start.roundCount - 1);
    // The looks in the order a saved board's blocks are built: bottom row first, left to right.
    rules::Grid looks{};
    size_t next = 0;
    for (int r = 0; r < rules::kRows; ++r)
        for (const rules::BlockSpan& span : rules::decodeRow(start.grid[static_cast<size_t>(r)])) {
            const rules::BlockLook look = next < start.looks.size() ? start.looks[next] : rules::BlockLook{};
            ++next;
            for (int i = 0; i < span.width; ++i)
                looks[static_cast<size_t>(r)][static_cast<size_t>(span.col + i)] = rules::encodePreviewCell(span.width, look.colour, look.breakMark);
        }
    writeSavedBoard(store, start.grid, looks, start.preview);
}

ReplaySession::ReplaySession(const rules::Replay& replay, std::function<bool()> continueComesNext)
    : store_(std::make_shared<SettingsStore>(SettingsStore::inMemory())) {
    Services& services = Services::instance();
    playerSettings_ = services.sharedSettings();
    playerHttp_ = services.sharedHttp();
    playerHost_ = installedHost();
    fillStartingStore(*store_, replay);
    services.setSettings(store_);
    services.setHttp(std::make_shared<NoNetwork>());
    setHost(std::make_shared<ReplayHost>(playerHost_, std::move(continueComesNext)));
}

ReplaySession::~ReplaySession() {
    Services& services = Services::instance();
    services.setSettings(playerSettings_);
    services.setHttp(playerHttp_);
    setHost(playerHost_);
}
