// The headless programs' shared ground: the finger's path of a drag, where content is read
// from, and the services a harness wires and puts back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Classes/GameIdentity.h"
#include "Classes/HostBridge.h"
#include "Classes/rules/board_geometry.h"
#include "apps/common/content_root.h"
#include "apps/common/drag_path.h"
#include "apps/common/headless_harness.h"
#include "engine/content/file_utils.h"
#include "engine/content/texture_cache.h"
#include "engine/director.h"

using engine::Vec2;

// Compares drag paths with computed end points, then tests the content root and the harness, which
// both depend on process-wide state: the current folder, the wired services, the clock. Those
// tests work in inner scopes, so a destructor puts the state back before the checks that follow
// the scope. Folders made here are removed at the end of the test that made them.
TEST(QuarterCellDrag, OnePointPerQuarterCellBegunEndingWhereTheDragEnds) {
    struct Case {
        double cells;
        size_t points;
    };
    // The count is the distance in quarter cells rounded up, and at least 1: 0.26 cells are 1.04
    // quarters and take 2 points, 2.6 are 10.4 and take 11. The sign does not matter.
    const Case cases[] = {
        {1, 4},      {0.25, 1},  {0.26, 2},    {0.3, 2},  {-1.5, 6}, {2.6, 11},
        {-0.01, 1},  {100, 400}, {-100, 400},
        {0, 1},                 // no distance is still one move, to where the finger is
        {2.0000000001, 8},      // noise above a whole number of quarters is no extra step
    };
    const Vec2 from(123.5f, 456.25f);
    for (const Case& c : cases) {
        const std::vector<Vec2> path = tools::quarterCellDrag(from, c.cells);
        ASSERT_EQ(path.size(), c.points) << c.cells;
        const double end = from.x + c.cells * rules::kCellSize;
        // Each point is placed from the start: even 400 steps end on the float nearest the end.
        EXPECT_EQ(path.back().x, static_cast<float>(end)) << c.cells;
        // The path leaves out the starting point, so the first step is measured from there.
        double previous = from.x;
        for (const Vec2 p : path) {
            EXPECT_EQ(p.y, from.y) << c.cells;
            const double step = p.x - previous;
            // The small allowance covers the rounding of each point to a float.
            EXPECT_LE(std::abs(step), rules::kCellSize / 4 + 1e-3) << c.cells << ": a step longer than a quarter cell";
            // Multiplying by the distance makes a step in the drag's direction positive for
            // leftward drags too; a drag of 0 passes with 0.
            EXPECT_GE(step * c.cells, 0) << c.cells << ": a step back";
            previous = p.x;
        }
    }
}

namespace {

// Runs in `dir` until it goes.
struct WorkingFolder {
    // Initialised before the constructor's body runs, so it holds the old folder and not dir.
    std::filesystem::path before = std::filesystem::current_path();
    explicit WorkingFolder(const std::filesystem::path& dir) { std::filesystem::current_path(dir); }
    ~WorkingFolder() { std::filesystem::current_path(before); }
};

// The process id keeps test programs running at the same time apart, and removing the folder first
// clears what an earlier run with the same id left.
std::filesystem::path freshFolder(const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace

TEST(ContentRoot, TheWorkingFolderWhenItHoldsResElseTheCheckout) {
    const auto dir = freshFolder("tessary-content-root");
    {
        WorkingFolder in(dir);
        EXPECT_EQ(tools::contentRoot(), TESSARY_SOURCE_DIR) << "no res/ here: the checkout's";
        // Created between two calls in one process, so the second answer must come from a new look
        // at the folder.
        std::filesystem::create_directory(dir / "res");
        EXPECT_EQ(tools::contentRoot(), "") << "res/ here: read relative to the working folder";
    }
    // Comes after the inner scope, when the process no longer has this folder as its current one.
    std::filesystem::remove_all(dir);
}

// The lookup order, in a fixture of folders: an installed tree (prefix/bin, prefix/share/
// tessary/res), a checkout with res/ and a build folder in it, and a working folder.
TEST(ContentRoot, LooksInTheEnvironmentThenBesideTheProgramThenTheWorkingFolderThenTheCheckout) {
    namespace fs = std::filesystem;
    const auto dir = freshFolder("tessary-content-order");
    const fs::path prefix = dir / "prefix", checkout = dir / "checkout", build = checkout / "build", empty = dir / "empty";
    for (const fs::path& p : {prefix / "bin", prefix / "share" / "tessary" / "res", checkout / "res", build / "tests", empty / "bin", dir / "work" / "res"})
        fs::create_directories(p);
    const std::string installed = (prefix / "share" / "tessary").string();
    struct Case {
        const char* what;
        std::string environment;
        fs::path executable, working;
        std::string expected;
    };
    const Case cases[] = {
        {"the environment wins, even over an installed tree", "/somewhere/else", prefix / "bin" / "tessary", dir / "work", "/somewhere/else"},
        {"installed: ../share/tessary beside the program", "", prefix / "bin" / "tessary", empty, installed},
        {"installed: the working folder's res/ is not read", "", prefix / "bin" / "tessary", dir / "work", installed},
        {"in the build folder, res/ in the working folder", "", build / "tessary", dir / "work", ""},
        {"in the build folder: the checkout", "", build / "tessary", empty, checkout.string()},
        {"deeper in the build folder: the checkout", "", build / "tests" / "unit_tests", empty, checkout.string()},
        {"elsewhere, no installed tree: never the checkout", "", empty / "bin" / "tessary", empty, ""},
        {"a build folder named like a prefix of this one is not it", "", fs::path(build.string() + "-other") / "tessary", empty, ""},
    };
    for (const Case& c : cases) {
        WorkingFolder in(c.working);
        const tools::ContentPlaces places{c.environment, c.executable, checkout.string(), build.string()};
        EXPECT_EQ(tools::contentRoot(places), c.expected) << c.what;
    }
    fs::remove_all(dir);
}

TEST(HeadlessHarness, WiresTheServicesAndPutsThemBack) {
    // Declared outside the harness's scope because the callbacks hold references to them and the
    // checks read them once the harness is gone.
    std::vector<std::string> lines, calls;
    std::string folder;
    // A time far from the present, so the checks can tell this clock from the system's, both while
    // the harness runs and afterwards.
    auto clock = std::make_shared<engine::ManualWallClock>(1'000'000);
    {
        tools::HeadlessHarness::Options options;
        options.temporaryName = "tessary-harness-test";
        options.platform = engine::Platform::Android;
        options.clock = clock;
        options.logSink = [&](const std::string& line) { lines.push_back(line); };
        options.hostCallRecorder = [&](const std::string& call) { calls.push_back(call); };
        tools::HeadlessHarness harness(std::move(options));
        ASSERT_TRUE(harness.ready()) << harness.error();
        folder = harness.dataDir();
        EXPECT_TRUE(std::filesystem::is_directory(folder));
        EXPECT_EQ(&engine::Services::instance().settings(), harness.settings().get());
        EXPECT_EQ(&engine::Services::instance().audio(), harness.audio().get());
        EXPECT_EQ(&engine::Services::instance().http(), harness.http().get());
        EXPECT_EQ(engine::Services::instance().platform().platform(), engine::Platform::Android);
        EXPECT_EQ(currentHost(), harness.host().get()) << "a plain scripted host when none is given";
        EXPECT_EQ(engine::wallClock().nowSeconds(), 1'000'000);
        EXPECT_TRUE(engine::TextureCache::instance().isDecodeOnFirstUse());
        engine::log("while it runs");
        // The caller owns the result and must free it; the call is made for the one entry it
        // leaves in calls.
        free(getDeviceId());
        harness.settings()->setInt("kept", 7);
    }
    // The whole list is compared, so a line logged by the harness's own setup or teardown would
    // fail here.
    EXPECT_EQ(lines, std::vector<std::string>{"while it runs"});
    EXPECT_EQ(calls, std::vector<std::string>{"getDeviceId"});
    EXPECT_FALSE(std::filesystem::exists(folder)) << "its temporary folder goes with it";
    EXPECT_FALSE(engine::Services::instance().settings().isPersistent()) << "no file store is left wired";
    EXPECT_EQ(currentHost(), nullptr);
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_NEAR(static_cast<double>(engine::wallClock().nowSeconds()), static_cast<double>(now), 5) << "the system clock is back";
    EXPECT_EQ(engine::FileUtils::instance().getRoot(), "");
    EXPECT_FALSE(engine::TextureCache::instance().isDecodeOnFirstUse());
    // Since lines is still alive, a sink left in place would show up as a second entry.
    engine::log("after it");
    EXPECT_EQ(lines.size(), 1u) << "the sink is gone";
}

TEST(HeadlessHarness, AGivenFolderStaysWithTheSettingsWritten) {
    const auto dir = freshFolder("tessary-harness-given");
    {
        tools::HeadlessHarness::Options options;
        options.dataDir = dir.string();
        tools::HeadlessHarness harness(std::move(options));
        ASSERT_TRUE(harness.ready());
        harness.settings()->setInt("kept", 7);
    }
    ASSERT_TRUE(std::filesystem::is_directory(dir));
    // A second store on the same folder and name reads the value from disk, so it must have been
    // written by the time the harness was destroyed.
    EXPECT_EQ(engine::SettingsStore(dir.string(), GameIdentity::kAppName).getInt("kept", 0), 7);
    std::filesystem::remove_all(dir);
}

// A tool's one-run settings written by its own writer: the store hands it the whole file
// each time, and nothing reaches the folder.
TEST(HeadlessHarness, AGivenWriterTakesEveryWriteOfTheSettings) {
    const auto dir = freshFolder("tessary-harness-writer");
    std::vector<std::string> written;
    {
        tools::HeadlessHarness::Options options;
        options.dataDir = dir.string();
        options.settingsWriter = [&written](const std::string&, const std::string& text) {
            written.push_back(text);
            return engine::FileReplaceResult{};
        };
        tools::HeadlessHarness harness(std::move(options));
        ASSERT_TRUE(harness.ready());
        harness.settings()->setInt("kept", 7);
        EXPECT_EQ(harness.settings()->getInt("kept", 0), 7);
    }
    ASSERT_FALSE(written.empty());
    EXPECT_NE(written.back().find("int kept 7\n"), std::string::npos) << written.back();
    EXPECT_FALSE(std::filesystem::exists(dir / "settings.txt")) << "nothing written to the folder";
    std::filesystem::remove_all(dir);
}

TEST(HeadlessHarness, NotReadyWithTheReasonWhenNoTemporaryFolderCanBeMade) {
    tools::HeadlessHarness::Options options;
    // The slash puts the folder inside a parent that does not exist, so creating it fails; the
    // test relies on that parent being absent.
    options.temporaryName = "no-such-folder/harness";
    tools::HeadlessHarness harness(std::move(options));
    EXPECT_FALSE(harness.ready());
    EXPECT_FALSE(harness.error().empty());
    // Checked while the failed harness still exists, so this shows that it wired nothing, not that
    // it cleaned up.
    EXPECT_FALSE(engine::Services::instance().settings().isPersistent()) << "nothing is wired";
}
