// The order in which the action manager steps targets and their actions, across ends,
// removals, additions and node deaths in the middle of a frame.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/action.h"
#include "engine_fixture.h"

using namespace engine;

namespace {

// Logs its name each step and is done after `steps` of them; `onStep` runs before the log.
class Probe : public Action {
public:
    static Ref<Probe> create(std::string name, int steps, std::string* log, std::function<void()> onStep = {}) {
        return Ref<Probe>(new Probe(std::move(name), steps, log, std::move(onStep)));
    }
    // The copy starts with a count of zero, however far this probe has come, and writes to the
    // same log.
    Ref<Action> clone() const override { return create(name_, steps_, log_, onStep_); }
    void step(float) override {
        // Because the log is written after the callback, a probe that stops its own actions still
        // appears for that frame. The action object therefore has to stay alive until its step
        // returns.
        if (onStep_) onStep_();
        *log_ += name_ + " ";
        ++done_;
    }
    // The cases run at most three frames, so a probe given 9 steps never ends by itself there.
    bool isDone() const override { return done_ >= steps_; }

private:
    Probe(std::string name, int steps, std::string* log, std::function<void()> onStep)
        : name_(std::move(name)), steps_(steps), log_(log), onStep_(std::move(onStep)) {}
    std::string name_;
    int steps_;
    // Borrowed: the string must outlive each probe and clone that writes to it. Here it is the
    // fixture's log.
    std::string* log_;
    std::function<void()> onStep_;
    int done_ = 0;
};

// Calls fn on the nth call only.
std::function<void()> onNth(int n, std::function<void()> fn) {
    // The counter lives inside the closure, so a copy of the function counts on its own from where
    // the original stood.
    return [n, fn, calls = 0]() mutable {
        if (++calls == n) fn();
    };
}

}  // namespace

class ActionManagerTest : public EngineTest {
public:  // the cases' set-ups use these
    std::string log;
    std::map<std::string, Ref<Node>> nodes;

    Node* node(const std::string& name) {
        // A name not seen before gets an empty entry here and a node on the next line. After a
        // case erases a name, asking for it again would make a new node.
        auto& n = nodes[name];
        if (!n) n = addNode();
        return n.get();
    }
    // Runs a probe named after its node plus a digit, e.g. "a1" on node "a".
    Action* run(const std::string& probe, int steps, std::function<void()> onStep = {}) {
        return node(probe.substr(0, 1))->runAction(Probe::create(probe, steps, &log, std::move(onStep)));
    }
    // One line of the log per frame.
    std::vector<std::string> frameLog(int count) {
        std::vector<std::string> lines;
        for (int i = 0; i < count; ++i) {
            // Clearing before each frame leaves just that frame's steps in the line; a frame in
            // which nothing was stepped gives an empty line.
            log.clear();
            frames(1);
            lines.push_back(log);
        }
        return lines;
    }
};

TEST_F(ActionManagerTest, SteppingOrder) {
    struct Case {
        const char* what;
        std::function<void(ActionManagerTest&)> setUp;
        int frames;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"targets in the order they first got an action, actions in the order they were run",
         [](ActionManagerTest& t) {
             t.run("b1", 9);
             t.run("a1", 9);
             t.run("b2", 9);
             t.run("c1", 9);
         },
         1, {"b1 b2 a1 c1 "}},
        {"a target that ran out of actions goes last when it gets a new one",
         [](ActionManagerTest& t) {
             t.run("a1", 1);
             t.run("b1", 3);
             t.run("c1", 3);
             // a1 ends in frame 1, leaving a without actions. In frame 2 the second step of b2
             // runs a2, which puts a behind c and is too late for that frame, so a2 first shows in
             // frame 3.
             t.run("b2", 2, onNth(2, [&t] { t.run("a2", 5); }));
         },
         3, {"a1 b1 b2 c1 ", "b1 b2 c1 ", "b1 c1 a2 "}},
        {"a target that gets a new action in the frame its last one ends keeps its place",
         [](ActionManagerTest& t) {
             t.run("a1", 1);
             // b steps after a, so in frame 1 this callback sees a1 already ended and runs a2
             // before the frame is over. From frame 2 on the count is 1 and nothing more is added.
             t.run("b1", 3, [&t] {
                 if (t.node("a")->getNumberOfRunningActions() == 0) t.run("a2", 5);
             });
         },
         3, {"a1 b1 ", "a2 b1 ", "a2 b1 "}},
        {"a target emptied in the middle leaves the others in their order",
         [](ActionManagerTest& t) {
             t.run("a1", 3);
             t.run("b1", 1);
             t.run("c1", 3);
             t.run("d1", 3);
         },
         2, {"a1 b1 c1 d1 ", "a1 c1 d1 "}},
        {"an action run while stepping is first stepped in the next frame",
         [](ActionManagerTest& t) {
             // Both steps of a1 run a new a2 of one step. The a2 from frame 1 is stepped in frame
             // 2, right after a1 has started another, and that other one is the lone "a2" of frame
             // 3.
             t.run("a1", 2, [&t] { t.run("a2", 1); });
         },
         3, {"a1 ", "a1 a2 ", "a2 "}},
        {"a later action removed while stepping is not stepped",
         [](ActionManagerTest& t) {
             // b1 does not exist yet when the callback of a1 is made, and a1 has to be run first
             // to step first. The shared slot is filled afterwards and outlives this set-up
             // because the callback holds it too.
             auto b1 = std::make_shared<Action*>(nullptr);
             t.run("a1", 9, onNth(1, [&t, b1] { t.node("b")->stopAction(*b1); }));
             *b1 = t.run("b1", 9);
             t.run("b2", 9);
         },
         2, {"a1 b2 ", "a1 b2 "}},
        {"an action that stops its own node's actions ends the rest of that node's list",
         [](ActionManagerTest& t) {
             t.run("a1", 9, [&t] { t.node("a")->stopAllActions(); });
             t.run("a2", 9);
             t.run("b1", 9);
         },
         2, {"a1 b1 ", "b1 "}},
        {"a node destroyed while stepping takes its actions with it, the rest go on",
         [](ActionManagerTest& t) {
             t.run("a1", 9, [&t] {
                 // The callback runs in each frame, so it looks the name up with find; node("b")
                 // would make a new node in frame 2. Removing the node from its parent and erasing
                 // the entry drops both the scene's and the map's reference in the middle of the
                 // frame.
                 if (auto it = t.nodes.find("b"); it != t.nodes.end()) {
                     it->second->removeFromParent();
                     t.nodes.erase(it);
                 }
             });
             t.run("b1", 9);
             t.run("c1", 9);
         },
         3, {"a1 c1 ", "a1 c1 ", "a1 c1 "}},
        {"a paused target keeps its place",
         [](ActionManagerTest& t) {
             t.run("a1", 9);
             t.run("b1", 9);
             t.run("c1", 9);
             auto& actions = Director::instance().actionManager();
             // a2 steps ahead of b, so pausing and resuming take effect in the same frame: b1 is
             // missing from frame 1 and back in its old place in frame 2. After two steps a2 is
             // done.
             t.run("a2", 2, [&t, &actions, paused = false]() mutable {
                 paused = !paused;
                 if (paused) actions.pauseTarget(t.node("b"));
                 else actions.resumeTarget(t.node("b"));
             });
         },
         3, {"a1 a2 c1 ", "a1 a2 b1 c1 ", "a1 b1 c1 "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Gives each case a new engine state inside one test. The pair stays balanced with the
        // framework's own SetUp before the test and TearDown after it. The log and the nodes
        // belong to this class, so the base fixture cannot clear them and it is done here.
        TearDown();
        SetUp();
        log.clear();
        nodes.clear();
        c.setUp(*this);
        EXPECT_EQ(frameLog(c.frames), c.expected);
    }
}

TEST_F(ActionManagerTest, AfterRemovalsTheRemainingTargetsAreFoundAgain) {
    // Emptied targets before and after each survivor shift where the survivors are kept.
    for (const char* probe : {"a1", "b1", "c1", "d1", "e1"}) run(probe, 9);
    node("b")->stopAllActions();
    node("d")->stopAllActions();
    // A frame in between makes the manager step over the two emptied targets before the survivors
    // are looked up.
    frames(1);
    for (const char* name : {"a", "c", "e"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(node(name)->getNumberOfRunningActions(), 1u);
        node(name)->stopAllActions();
        EXPECT_EQ(node(name)->getNumberOfRunningActions(), 0u);
    }
    for (const char* name : {"b", "d"}) EXPECT_EQ(node(name)->getNumberOfRunningActions(), 0u);
    run("b2", 9);
    // The nodes of a, c and e still exist but have no actions left, so b2 must be alone in the
    // frame.
    EXPECT_EQ(frameLog(1), std::vector<std::string>{"b2 "});
}
