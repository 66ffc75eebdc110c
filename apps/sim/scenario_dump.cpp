// The runner's dumps: one line of JSON with the fields asked for, or a picture of the board,
// each taking the events (sounds, music, host calls, requests, alerts, log lines) since the
// previous dump.
#include <algorithm>

#include "Classes/GameScene.h"
#include "apps/common/in_view.h"
#include "engine/director.h"
#include "engine/settings_store.h"
#include "json.h"
#include "scenario_runner.h"

using namespace engine;

namespace {

// The fields a dump may be asked for by name.
constexpr const char* kDumpFields[] = {"state", "score", "highScore", "map", "preview", "blocks", "combo", "level",
                                       "fixed", "tips", "backs", "continues", "paused", "busy", "moving", "labels",
                                       "replay", "settings", "sounds", "music", "host", "http", "alerts", "log", "in_view"};

}  // namespace

// Compares text, not pointers, since name is a std::string. runDump() asks this for each name
// before dumping, so a misspelt field is an error rather than a silent gap. A new field needs an
// entry in kDumpFields as well as its code in dump().
bool ScenarioRunner::isDumpField(const std::string& name) {
    return std::count(std::begin(kDumpFields), std::end(kDumpFields), name) != 0;
}

void ScenarioRunner::dumpPretty() {
    ++dumps_;
    out_ << "--- dump " << dumps_ << " at " << Director::instance().getTime() << " s";
    if (!scene_) {
        out_ << " (not started)\n";
        return;
    }
    GameScene& s = *scene_;
    const rules::Game& m = s.model;  // the rules' state; the scene gives its state and motion
    out_ << "  score " << m.score << "  best " << m.best << "  state " << static_cast<int>(s.gameState)
         << (s.blocksIsRunningAction() ? "  (moving)" : "") << "\n";
    for (int r = rules::kRows - 1; r >= 0; --r) {
        out_ << "  " << r << " |";
        for (int v : m.grid[static_cast<size_t>(r)]) out_ << ' ' << (v ? static_cast<char>('0' + v) : '.');
        out_ << " |\n";
    }
    out_ << "    +-----------------+\n  next ";
    for (int v : m.preview) out_ << ' ' << (v ? static_cast<char>('0' + (v / 10) % 10) : '.');
    out_ << "\n";
    for (const std::string& sound : harness_.audio()->takeEffects()) out_ << "  sound " << sound << "\n";
    for (const std::string& line : logLines_) out_ << "  log   " << line << "\n";
    logLines_.clear();
    hostCalls_.clear();
    harness_.audio()->takeMusic();
    out_.flush();
}

void ScenarioRunner::dump(const std::set<std::string>& fields) {
    if (pretty_) {
        dumpPretty();
        return;
    }
    // Every field without names; the events since the last dump are consumed either way.
    auto want = [&](const char* name) { return fields.empty() || fields.count(name) != 0; };
    JsonWriter j;
    j.beginObject();
    if (scene_) {
        GameScene& s = *scene_;
        const rules::Game& m = s.model;  // the rules' state; the scene gives its state and motion
        if (want("state")) j.key("state").value(static_cast<int>(s.gameState));
        if (want("score")) j.key("score").value(m.score);
        if (want("highScore")) j.key("highScore").value(m.best);
        if (want("map")) {
            j.key("map").beginArray();
            for (const auto& row : m.grid) {
                std::string digits;
                for (int v : row) digits += (v >= 0 && v <= 9) ? static_cast<char>('0' + v) : '?';
                j.value(digits);
            }
            j.endArray();
        }
        if (want("preview")) {
            j.key("preview").beginArray();
            for (int v : m.preview) j.value(v);
            j.endArray();
        }
        if (want("blocks")) {
            j.key("blocks").beginArray();
            for (auto& b : s.blocks) {
                const rules::CellIndex first = b->cellMarkers.empty() ? rules::kNoCell : s.markerCell(b.get(), 0);
                j.beginObject();
                j.key("row").value(b->row).key("col").value(first.col).key("width").value(b->width);
                j.key("color").value(b->color).key("break").value(b->isBreakBlock);
                j.endObject();
            }
            j.endArray();
        }
        if (want("combo")) j.key("combo").value(m.combo);
        if (want("level")) j.key("level").value(m.soundLevel);
        if (want("fixed")) j.key("fixed").value(m.fixedMode);
        if (want("tips")) j.key("tips").value(s.tipsNum);
        if (want("backs")) j.key("backs").value(s.backNum);
        if (want("continues")) j.key("continues").value(m.continueCount);
        if (want("paused")) j.key("paused").value(s.isPaused);
        if (want("busy")) j.key("busy").value(s.gameIsBusy());
        if (want("moving")) j.key("moving").value(s.blocksIsRunningAction());
        // Only when named: a bare dump keeps the fields it always had.
        if (fields.count("in_view")) j.key("in_view").strings(tools::layersInView(s));
        if (want("labels")) {
            j.key("labels").beginObject();
            j.key("score").value(s.scoreLabel ? s.scoreLabel->getString() : std::string());
            j.key("best").value(s.bestLabel ? s.bestLabel->getString() : std::string());
            j.endObject();
        }
        // Empty until the game's first move: a replay starts there.
        if (want("replay")) j.key("replay").value(s.replayRecorder.code());
    }
    if (want("settings")) {
        j.key("settings").beginObject();
        for (const auto& [name, v] : harness_.settings()->all()) {
            j.key(name);
            if (v.kind == SettingsStore::Kind::Bool)
                j.value(v.value != 0);
            else
                j.value(v.value);
        }
        j.endObject();
    }
    const auto events = [&](const char* name, const std::vector<std::string>& list) {
        if (want(name)) j.key(name).strings(list);
    };
    events("sounds", harness_.audio()->takeEffects());
    events("music", harness_.audio()->takeMusic());
    events("host", hostCalls_);
    hostCalls_.clear();
    events("http", harness_.http()->takeUrls());
    events("alerts", alerts_);
    alerts_.clear();
    events("log", logLines_);
    logLines_.clear();
    j.endObject();
    out_ << j.str() << "\n";
    out_.flush();
}
