// Kept blocks (engine/pooled_memory.h) and the actions made from them: a block given back is
// the next one taken of its size on that thread, and an action made in a block another
// action had behaves exactly as the first one did, however that one ended.
#include "engine/pooled_memory.h"

#include <set>
#include <thread>
#include <vector>

#include "engine/action.h"
#include "engine_fixture.h"

using namespace engine;

TEST(PooledMemory, ABlockGivenBackIsTheNextTakenOfItsSizeClassAndLargeOnesGoToTheHeap) {
    if (!pooled_memory::keeps()) GTEST_SKIP() << "the sanitizer build keeps no block";
    struct Case {
        size_t given, taken;  // a block of `given` bytes goes back, then `taken` bytes are asked for
        bool reused;
    };
    const Case cases[] = {
        {1, 16, true},    // one class for 1..16 bytes
        {17, 32, true},   // and 17..32
        {96, 81, true},
        {256, 241, true},  // the largest class kept
        {16, 17, false},  // the next class up
        {257, 257, false},  // larger blocks are not kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.given) + " then " + std::to_string(c.taken));
        void* first = pooled_memory::take(c.given);
        const size_t keptBefore = pooled_memory::keptBlocks(c.given);
        pooled_memory::give(first, c.given);
        EXPECT_EQ(pooled_memory::keptBlocks(c.given), keptBefore + (c.given <= pooled_memory::kLargestKept ? 1 : 0));
        void* second = pooled_memory::take(c.taken);
        if (c.reused) EXPECT_EQ(second, first);
        else EXPECT_EQ(pooled_memory::keptBlocks(c.given), keptBefore + (c.given <= pooled_memory::kLargestKept ? 1 : 0));
        pooled_memory::give(second, c.taken);
    }
}

TEST(PooledMemory, EachThreadKeepsItsOwnBlocksUpToTheLimitAndReleasesThemAtItsEnd) {
    if (!pooled_memory::keeps()) GTEST_SKIP() << "the sanitizer build keeps no block";
    constexpr size_t kSize = 200;
    const size_t keptHere = pooled_memory::keptBlocks(kSize);
    size_t keptThere = 0, keptThereAfterReuse = 0;
    std::thread worker([&] {
        std::vector<void*> blocks;
        for (size_t i = 0; i < pooled_memory::kMostKeptPerClass + 10; ++i) blocks.push_back(pooled_memory::take(kSize));
        for (void* b : blocks) pooled_memory::give(b, kSize);
        keptThere = pooled_memory::keptBlocks(kSize);
        pooled_memory::give(pooled_memory::take(kSize), kSize);
        keptThereAfterReuse = pooled_memory::keptBlocks(kSize);
    });
    worker.join();  // the sanitizer build reports a leak if the thread's blocks outlive it
    EXPECT_EQ(keptThere, pooled_memory::kMostKeptPerClass);
    EXPECT_EQ(keptThereAfterReuse, pooled_memory::kMostKeptPerClass);
    EXPECT_EQ(pooled_memory::keptBlocks(kSize), keptHere) << "another thread's blocks are not this one's";
}

TEST(PooledMemory, AContainerGrowsAndShrinksOnKeptBlocks) {
    std::vector<int, PooledAllocator<int>> numbers;
    for (int i = 0; i < 1000; ++i) numbers.push_back(i);  // past the largest kept block too
    int sum = 0;
    for (int n : numbers) sum += n;
    EXPECT_EQ(sum, 999 * 1000 / 2);
    numbers.clear();
    numbers.shrink_to_fit();
    std::vector<bool, PooledAllocator<bool>> flags(70, true);
    EXPECT_EQ(std::count(flags.begin(), flags.end(), true), 70);
}

class PooledActionTest : public EngineTest {
protected:
    // The fall the game gives a block: an eased move and a call at its end. Each frame's
    // position is kept, and the frame the call came in.
    struct Run {
        std::vector<Vec2> positions;
        int calledAt = -1;
        bool operator==(const Run&) const = default;
    };
    Ref<Sequence> makeFall(int& calls) {
        return sequence(EaseCubicOut(MoveTo::create(0.3f, {40, 10})), CallFunc::create([&calls] { ++calls; }));
    }
    Run runFall(const Ref<Sequence>& fall, int& calls) {
        auto node = addNode();
        node->setPosition(40, 250);
        node->runAction(fall.get());
        Run run;
        for (int frame = 0; frame < 30; ++frame) {
            frames(1);
            run.positions.push_back(node->getPosition());
            if (calls == 1 && run.calledAt < 0) run.calledAt = frame;
        }
        EXPECT_EQ(calls, 1);
        node->removeFromParent();
        return run;
    }
};

// However the action that had the block ended (at its end, stopped half way, its node
// removed, stopped from inside a sequence holding it), the next one made there moves and
// calls exactly as a fall made in a block of its own.
TEST_F(PooledActionTest, AnActionInAReusedBlockBehavesExactlyAsAFreshOne) {
    int firstCalls = 0;
    const Run expected = runFall(makeFall(firstCalls), firstCalls);
    ASSERT_EQ(expected.calledAt, 17) << "0.3 s at 60 frames a second";
    struct Case {
        const char* how;
        std::function<void(Node*, Ref<Sequence>)> end;  // ends the first action, which the node runs
    };
    const std::vector<Case> cases = {
        {"ran to its end", [this](Node*, Ref<Sequence>) { frames(30); }},
        {"stopped half way", [this](Node* n, Ref<Sequence>) { frames(8); n->stopAllActions(); }},
        {"its node removed half way", [this](Node* n, Ref<Sequence>) { frames(8); n->removeFromParent(); }},
        {"nested in a sequence that a call stopped",
         [this](Node* n, Ref<Sequence> inner) {
             n->stopAllActions();
             n->runAction(sequence(inner, CallFunc::create([n] { n->stopAllActions(); }), DelayTime::create(1)));
             frames(30);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const void* firstBlock = nullptr;
        {
            int calls = 0;
            auto node = addNode();
            node->setPosition(5, 5);
            Ref<Sequence> first = makeFall(calls);
            firstBlock = first.get();
            node->runAction(first.get());
            c.end(node.get(), first);
            node->removeFromParent();
        }
        frames(1);  // the manager lets go of what it ran
        int calls = 0;
        Ref<Sequence> next = makeFall(calls);
        if (pooled_memory::keeps()) {
            EXPECT_EQ(static_cast<const void*>(next.get()), firstBlock) << "made in the block the first one had";
        }
        EXPECT_EQ(runFall(next, calls), expected);
    }
}
