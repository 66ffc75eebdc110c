// The scene draws the model: each sprite of `blocks` is one of the model's blocks, known by
// its id, at the model's row and column with its width, colour and break mark, in the
// model's list order, through whole turns of moves, falls, waves, explosions, pushes and undos.
#include <sstream>

#include "Classes/rules/preview_cell.h"
#include "Classes/rules/saved_look.h"
#include "game_scene_fixture.h"

using namespace engine;

namespace {

// Every way the sprites and the model's blocks disagree, one a line; empty when they agree.
std::string spritesAgainstModel(const GameScene& s) {
    std::ostringstream out;
    if (s.blocks.size() != s.model.blocks.size()) {
        out << "the scene has " << s.blocks.size() << " sprites, the model " << s.model.blocks.size() << " blocks\n";
        return out.str();
    }
    if (s.blockSprites.size() != s.blocks.size()) out << "the id map holds " << s.blockSprites.size() << " sprites\n";
    for (size_t i = 0; i < s.blocks.size(); ++i) {
        const Block& b = *s.blocks[i];
        const rules::GameBlock& m = s.model.blocks[i];
        if (b.id != m.id || s.spriteOf(m.id) != &b) out << "place " << i << ": sprite of block " << b.id << ", model block " << m.id << "\n";
        if (b.row != m.row || b.col != m.col || b.width != m.width || b.color != m.colour || b.isBreakBlock != m.breakMark ||
            static_cast<int>(b.velocity.x) != m.drift)
            out << "block " << m.id << ": sprite r" << b.row << " c" << b.col << " w" << b.width << " colour " << b.color
                << (b.isBreakBlock ? " break" : "") << ", model r" << m.row << " c" << m.col << " w" << m.width << " colour " << m.colour
                << (m.breakMark ? " break" : "") << "\n";
    }
    return out.str();
}

}  // namespace

class SceneViewTest : public GameSceneTest {
protected:
    void settle() {
        for (int i = 0; i < 600 && (scene->gameIsBusy() || scene->addingRow); ++i) frames(1);
    }
    // The hinted move, else the first block one cell to whichever side is open.
    void playAMove() {
        Block* block = nullptr;
        float cells = 1;
        if (scene->canTipUser()) {
            scene->tipUser();
            for (auto& b : scene->blocks)
                if (b->isHinting) block = b.get();
            if (block) cells = (scene->hintTarget->getPositionX() - block->hintOrigin.x) / rules::kCellSize;
        }
        if (!block) block = scene->blocks.front().get();
        drag(block->row, block->col, cells);
    }
};

TEST_F(SceneViewTest, EverySpriteDrawsItsModelBlockThroughWholeTurns) {
    store->setInt(rules::keys::itemReturn, 5);
    storeBoard({"22033322", "10000000"});
    start();
    ASSERT_EQ(spritesAgainstModel(*scene), "") << "the board built from the stored game";
    int undos = 0;
    for (int move = 0; move < 40 && scene->gameState == Playing; ++move) {
        settle();
        ASSERT_EQ(spritesAgainstModel(*scene), "") << "at rest before move " << move;
        playAMove();
        EXPECT_EQ(spritesAgainstModel(*scene), "") << "right after move " << move;
        frames(7);  // mid-turn: some blocks on their way
        if (move % 7 == 3 && !scene->gameIsBusy() && scene->hasLastStep && !scene->lastStepUsed) {
            scene->returnToLastStep();
            ++undos;
            EXPECT_EQ(spritesAgainstModel(*scene), "") << "after the undo at move " << move;
        }
    }
    settle();
    EXPECT_EQ(spritesAgainstModel(*scene), "") << "at the end";
    EXPECT_GT(scene->model.score, 0) << "the moves cleared rows";
}

TEST_F(SceneViewTest, AResumedGameGivesTheModelItsBlocksLooks) {
    storeBoard({"22033322"});
    // The middle block of width 3 is stored as a cracked colour-4 block, the first as colour 5.
    store->setInt(rules::savedlookKey(0, 0), rules::encodePreviewCell(2, 5, false));
    store->setInt(rules::savedlookKey(0, 1), rules::encodePreviewCell(2, 5, false));
    for (int c = 3; c < 6; ++c) store->setInt(rules::savedlookKey(0, c), rules::encodePreviewCell(3, 4, true));
    start();
    const int first = scene->model.indexOf(scene->blocks.front()->id);
    ASSERT_GE(first, 0);
    bool sawBreak = false;
    for (const rules::GameBlock& b : scene->model.blocks) {
        if (b.row == 0 && b.col == 0) {
            EXPECT_EQ(b.colour, 5);
        }
        if (b.row == 0 && b.col == 3) {
            EXPECT_EQ(b.colour, 4);
            EXPECT_TRUE(b.breakMark);
            sawBreak = true;
        }
    }
    EXPECT_TRUE(sawBreak);
    EXPECT_EQ(spritesAgainstModel(*scene), "");
}

// Tools see what the model did as the scene plays it: an explosive wave lights its break
// blocks and clears its row, and a final end follows the end of the game.
TEST_F(SceneViewTest, ToolsSeeTheModelsEventsAsTheScenePlaysThem) {
    storeBoard({"33311111", "11000000", "11000000", "11000000", "11000000", "11000000", "11000000", "11000000", "11000000", "11000000"});
    host->rewardedReady = false;  // no continue offered: the end is final at once
    start();
    stopTurnDriver();
    std::vector<std::string> seen;
    scene->modelObserver = [&seen](const rules::Event& e) {
        if (const auto* wave = std::get_if<rules::RowsCleared>(&e)) seen.push_back("wave x" + std::to_string(wave->combo));
        if (std::holds_alternative<rules::BreakersLit>(e)) seen.push_back("lit");
        if (std::holds_alternative<rules::GameOver>(e)) seen.push_back("over");
        if (std::holds_alternative<rules::GameEnded>(e)) seen.push_back("ended");
    };
    for (auto& b : scene->blocks)
        if (b->row == 0 && b->width == 3) markBreakBlock(b.get());
    scene->stepTurn(0);
    EXPECT_EQ(seen, (std::vector<std::string>{"lit", "wave x1"}));
    seen.clear();
    // A board with a block in every row and none full: the end.
    placeBoard(std::vector<std::string>(10, "11000000"));
    frames(60);  // the explosion's effects end
    scene->stepTurn(0);
    EXPECT_EQ(seen, (std::vector<std::string>{"over", "ended"}));
    EXPECT_EQ(scene->gameState, Over);
}
