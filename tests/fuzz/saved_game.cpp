// A saved game: a well-formed settings file whose values come from the input (counters,
// flags, scores, the 80 board cells, and the blocks' looks, the preview row and the replay), then the play scene started on it and a few moves
// made from the rest of the input, with frames in between.
#include <filesystem>

#include "Classes/GameApp.h"
#include "Classes/GameIdentity.h"
#include "Classes/GameScene.h"
#include "Classes/HostBridge.h"
#include "Classes/NetLogTool.h"
#include <algorithm>

#include "Classes/rules/preview_cell.h"
#include "Classes/rules/replay_code.h"
#include "Classes/rules/row_pattern.h"
#include "Classes/rules/saved_look.h"
#include "Classes/rules/settings_keys.h"
#include "engine/content/texture_cache.h"
#include "engine/director.h"
#include "engine/random.h"
#include "engine/recording_services.h"
#include "engine/settings_store.h"
#include "engine/wall_clock.h"
#include "fuzz_support.h"
#include "host/ScriptedHost.h"

using namespace engine;

namespace {

// Mostly small counts, sometimes negative, sometimes anything an int holds.
int number(fuzz::Bytes& in) {
    const uint8_t b = in.byte();
    if (b < 0xe0) return b;
    if (b < 0xf0) return -(b - 0xdf);
    return static_cast<int>(in.u32());
}

// One board row: mostly whole blocks (widths 1 to 4 in a row, gaps between), else raw cells.
void boardRow(fuzz::Bytes& in, int out[rules::kCols]) {
    if (in.byte() < 0xc0) {
        for (int c = 0; c < rules::kCols;) {
            const int width = in.byte() % 5;
            if (width == 0 || c + width > rules::kCols) {
                out[c++] = 0;
                continue;
            }
            for (int i = 0; i < width; ++i) out[c++] = width;
        }
    } else {
        for (int c = 0; c < rules::kCols; ++c) out[c] = number(in);
    }
}

// The looks and the preview row are read off the whole input without consuming it, so the
// corpus made before they were stored still plays the same moves. Mostly values that fit,
// sometimes anything.
int lookValue(const uint8_t* data, size_t size, size_t index, int width) {
    const uint8_t b = size == 0 ? 0 : data[(index * 131 + 7) % size];
    if (b < 0xc0) return rules::encodePreviewCell(width, 1 + b % 5, (b & 0x20) != 0);
    return static_cast<int>(b) * 37 - 4000;
}

std::string lookKeys(const uint8_t* data, size_t size, const std::string& board) {
    std::string text;
    for (int r = 0; r < rules::kRows; ++r)
        for (int c = 0; c < rules::kCols; ++c) {
            const size_t i = static_cast<size_t>(r * rules::kCols + c);
            text += "int " + rules::savedlookKey(r, c) + " " + std::to_string(lookValue(data, size, i, board[i] - '0')) + "\n";
        }
    for (int c = 0; c < rules::kCols; ++c)
        text += "int " + rules::savedpreviewKey(c) + " " + std::to_string(lookValue(data, size, 80 + static_cast<size_t>(c), 1 + c % 4)) + "\n";
    return text;
}

// The saved replay, read off the input like the looks: none, text that is mostly no code, or
// the code of a replay that starts on the saved board (so a resume may take it and go on).
std::string replayKey(const uint8_t* data, size_t size, const std::string& board) {
    const uint8_t choice = size == 0 ? 0 : data[(size * 17 + 3) % size];
    if (choice % 3 == 0) return "";
    std::string code;
    if (choice % 3 == 1) {
        static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
        for (size_t i = 0; i < size && i < 64; ++i) code += alphabet[data[i] % 64];
    } else {
        rules::Replay replay;
        for (int r = 0; r < rules::kRows; ++r)
            for (int c = 0; c < rules::kCols; ++c)
                replay.start.grid[static_cast<size_t>(r)][static_cast<size_t>(c)] = board[static_cast<size_t>(r * rules::kCols + c)] - '0';
        for (int r = 0; r < rules::kRows; ++r)
            for (const rules::BlockSpan& span : rules::decodeRow(replay.start.grid[static_cast<size_t>(r)])) {
                const int look = lookValue(data, size, static_cast<size_t>(r * rules::kCols + span.col), span.width);
                replay.start.looks.push_back({std::clamp(rules::previewColor(look), 1, 5), rules::previewIsBreak(look)});
            }
        for (int c = 0; c < rules::kCols; ++c)
            replay.start.preview[static_cast<size_t>(c)] = lookValue(data, size, 80 + static_cast<size_t>(c), 1 + c % 4);
        code = rules::encodeReplayCode(replay);  // empty for a board the code cannot hold
    }
    return std::string("text ") + rules::keys::savedReplay + " :" + code + "\n";
}

std::string settingsFile(fuzz::Bytes& in, const uint8_t* data, size_t size) {
    std::string text = "# tessary settings 1\n";
    for (const rules::SettingKey& key : rules::kSettingKeys) {
        if (key.kind == rules::SettingKind::Flag) text += std::string("bool ") + key.name + (in.byte() & 1 ? " true\n" : " false\n");
        else text += std::string("int ") + key.name + " " + std::to_string(number(in)) + "\n";
    }
    std::string board;  // the width digits, for looks that fit
    for (int r = 0; r < rules::kRows; ++r) {
        int row[rules::kCols];
        boardRow(in, row);
        for (int c = 0; c < rules::kCols; ++c) {
            text += "int " + rules::savedataKey(r, c) + " " + std::to_string(row[c]) + "\n";
            board += static_cast<char>('0' + (row[c] >= 1 && row[c] <= 4 ? row[c] : 0));
        }
    }
    return text + lookKeys(data, size, board) + replayKey(data, size, board);
}

void frames(int n) {
    for (int i = 0; i < n; ++i) Director::instance().step(1.0 / 60);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogs();
    fuzz::contentFromSources();
    TextureCache::instance().setDecodeOnFirstUse(true);
    setenv("TESSARY_LOG_SERVER", "", 1);  // no usage records
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Bytes in(data, size);
    const std::string folder = fuzz::scratchFolder() + "/game";
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder);
    fuzz::writeFile(folder + "/settings.txt", settingsFile(in, data, size));

    seedRandom(1);
    Director::instance().reset();
    Services& services = Services::instance();
    services.reset();
    auto store = std::make_shared<SettingsStore>(folder, GameIdentity::kAppName);
    fuzz::check(!store->all().empty(), "the well-formed file was refused");
    services.setSettings(store);
    services.setAudio(std::make_shared<RecordingAudio>());
    services.setHttp(std::make_shared<RecordingHttp>());
    services.setPlatform(std::make_shared<FixedPlatform>(Platform::Android));
    NetLogTool::resetInstance();
    setWallClock(std::make_shared<ManualWallClock>(1'767'225'600));
    setHost(std::make_shared<ScriptedHost>());
    GameApp::getInstance()->reset();
    const bool launched = GameApp::getInstance()->applicationDidFinishLaunching(Size(GameApp::kDesignWidth, GameApp::kDesignHeight));
    if (launched) frames(30);  // the loading frames build the play scene and switch to it
    if (launched && pGameScene) {
        // Up to eight drags: a cell and a distance of -4 to 4 cells.
        for (int move = 0; move < 8 && !in.empty(); ++move) {
            GameScene& scene = *pGameScene;
            const int row = in.byte() % rules::kRows, col = in.byte() % rules::kCols, cells = in.byte() % 9 - 4;
            Vec2 at = scene.geometry.cellPos[static_cast<size_t>(row)][static_cast<size_t>(col)];
            auto& touch = Director::instance().touchDispatcher();
            touch.touchBegan(1, at);
            for (int step = 0; step < 4; ++step) {
                at.x += static_cast<float>(cells) * rules::kCellSize / 4;
                touch.touchMoved(1, at);
            }
            touch.touchEnded(1, at);
            frames(30);
        }
    }
    Director::instance().reset();
    setHost(nullptr);
    setWallClock(nullptr);
    services.reset();
    return 0;
}
