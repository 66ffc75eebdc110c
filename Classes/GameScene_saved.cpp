// The saved game: what it holds (board, score, each block's look, the preview row), when it
// is written (the app leaving, each turn at rest, a final game end) and how a start takes
// the look and the preview row back.
#include "Classes/GameScene.h"
#include "Classes/rules/preview_cell.h"
#include "Classes/rules/saved_look.h"
#include "Classes/rules/settings_keys.h"
#include "engine/services.h"
#include "engine/settings_store.h"

using namespace engine;
using rules::kCols;
using rules::kRows;

GameScene::SavedGameImage GameScene::savedGameImage() const {
    SavedGameImage image;
    image.highScore = highScore;
    if (gameState != Playing) return image;  // an ended game is stored empty: never resumed
    image.board = map;
    image.score = score;
    image.preview = preData;
    image.replay = replayRecorder.code();  // encoded again only when the replay changed
    for (const Ref<Block>& ref : blocks) {
        const Block* b = ref.get();
        // A block held by the finger is out of the grid; it is saved where it was picked up,
        // so leaving the app mid-drag loses no block.
        const bool held = b == pressingBlock && pickRow >= 0 && pickCol >= 0;
        const int r = held ? pickRow : b->row;
        const int c = held ? pickCol : b->col;
        if (r < 0 || r >= kRows || c < 0 || c + b->width > kCols) continue;
        auto& boardRow = image.board[static_cast<size_t>(r)];
        auto& lookRow = image.looks[static_cast<size_t>(r)];
        const int look = rules::encodePreviewCell(b->width, b->color, b->isBreakBlock);
        for (int i = 0; i < b->width; ++i) {
            if (held) boardRow[static_cast<size_t>(c + i)] = b->width;
            lookRow[static_cast<size_t>(c + i)] = look;
        }
    }
    // A look stays only where the board holds its block.
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            int& look = image.looks[static_cast<size_t>(r)][static_cast<size_t>(c)];
            if (rules::previewWidth(look) != image.board[static_cast<size_t>(r)][static_cast<size_t>(c)]) look = 0;
        }
    return image;
}

namespace {

// The saved game's keys in the order savedGameValues lists their values: each cell's width
// and look, row by row, then the preview row and the score. Named once: a save at rest then
// formats no key and looks none up by name (SettingsStore::KeyGroup).
const SettingsStore::KeyGroup& savedGameKeys() {
    static const SettingsStore::KeyGroup keys = [] {
        std::vector<std::string> names;
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c) {
                names.push_back(rules::savedataKey(r, c));
                names.push_back(rules::savedlookKey(r, c));
            }
        for (int c = 0; c < kCols; ++c) names.push_back(rules::savedpreviewKey(c));
        names.push_back(rules::keys::savedScore);
        return SettingsStore::KeyGroup(std::move(names));
    }();
    return keys;
}

constexpr size_t kSavedGameValues = 2 * kRows * kCols + kCols + 1;

std::array<int, kSavedGameValues> savedGameValues(const rules::Grid& board, const rules::Grid& looks,
                                                  const rules::RowPattern& preview, int score) {
    std::array<int, kSavedGameValues> values{};
    size_t i = 0;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            values[i++] = board[static_cast<size_t>(r)][static_cast<size_t>(c)];
            values[i++] = looks[static_cast<size_t>(r)][static_cast<size_t>(c)];
        }
    for (int c = 0; c < kCols; ++c) values[i++] = preview[static_cast<size_t>(c)];
    values[i++] = score;
    return values;
}

}  // namespace

void GameScene::writeSavedGame(const SavedGameImage& image) {
    // One batch, one write of the file: a kill during the save leaves the game as it was
    // before it or after it, never a board that was never played.
    SettingsStore& store = Services::instance().settings();
    SettingsStore::Batch batch(store);
    store.setInts(savedGameKeys(), savedGameValues(image.board, image.looks, image.preview, image.score));
    store.setText(rules::keys::savedReplay, image.replay);
    storeHighScore();
    lastSaved_ = image;
}

void GameScene::saveGame() {
    if (gameState != Playing && gameState != Over) return;  // the tutorial writes nothing
    writeSavedGame(savedGameImage());
}

void GameScene::saveEndedGame() {
    SavedGameImage ended;
    ended.highScore = highScore;
    writeSavedGame(ended);
}

void GameScene::saveGameAtRest() {
    if (gameState != Playing) return;
    const SavedGameImage image = savedGameImage();
    if (lastSaved_ && *lastSaved_ == image) return;  // nothing changed since the last save
    writeSavedGame(image);
}

void GameScene::restoreSavedLook() {
    const SettingsStore& store = Services::instance().settings();
    for (const Ref<Block>& ref : blocks) {
        Block* b = ref.get();
        const auto look = rules::lookFor(store.getInt(rules::savedlookKey(b->row, b->col), 0), b->width);
        if (!look) continue;  // a file from before looks were kept: the dealt colour stays
        if (look->color != b->color) {
            b->color = look->color;
            b->setSpriteFrame(Block::pictureName(b->width, b->color));
            b->setContentSize(Size(static_cast<float>(b->width) * rules::kCellSize, rules::kCellSize));
        }
        if (look->breakMark) b->setAsBreakBlock();
        if (const int index = model.indexOf(b->id); index >= 0) {
            rules::GameBlock& m = model.blocks[static_cast<size_t>(index)];
            m.colour = b->color;
            m.breakMark = b->isBreakBlock;
        }
    }
    rules::RowPattern preview{};
    for (int c = 0; c < kCols; ++c) preview[static_cast<size_t>(c)] = store.getInt(rules::savedpreviewKey(c), 0);
    if (rules::isStorablePreviewRow(preview)) {
        preData = preview;
        showPreview();
    }
}
