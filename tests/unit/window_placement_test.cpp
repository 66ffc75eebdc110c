// How large the desktop window opens, and the size it keeps for the next run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "apps/desktop/window_memory.h"
#include "engine/backends/window_placement.h"

using engine::Size;

namespace {
const Size kShape(720, 1280);
}

TEST(WindowPlacement, OpensAtAboutEightyPercentOfTheScreenAndNeverBelowTheMinimum) {
    struct Case {
        const char* what;
        Size usable;
        Size opening;
    };
    const Case cases[] = {
        {"a 4K screen: 80 % of its height, larger than the design", Size(3840, 2112), Size(951, 1690)},
        {"a 1080p screen", Size(1920, 1050), Size(473, 840)},
        {"a 1024-high screen", Size(1280, 1024), Size(461, 819)},
        {"a 768-high laptop: 80 % is below the minimum, so the minimum", Size(1366, 740), Size(360, 640)},
        {"too low for the minimum: what fits under the title bar", Size(1024, 600), Size(311, 552)},
        {"a narrow, tall area: narrowed to its width", Size(400, 2000), Size(400, 711)},
    };
    for (const Case& c : cases) {
        const engine::WindowLimits limits = engine::placeWindow(kShape, c.usable);
        EXPECT_EQ(limits.opening, c.opening) << c.what << ": got " << limits.opening.width << " x " << limits.opening.height;
        EXPECT_LE(limits.opening.height, c.usable.height) << c.what;
        EXPECT_LE(limits.opening.width, c.usable.width) << c.what;
        EXPECT_LE(limits.minimum.height, limits.opening.height) << c.what;
    }
    EXPECT_EQ(engine::placeWindow(kShape, Size(1920, 1050)).minimum, Size(360, 640));
}

TEST(WindowPlacement, ARememberedSizeIsUsedWithinTheMinimumAndTheScreen) {
    struct Case {
        const char* what;
        Size remembered;
        Size opening;
    };
    const Case cases[] = {
        {"as it was", Size(900, 1000), Size(900, 1000)},
        {"widened, with bars at the sides", Size(1600, 900), Size(1600, 900)},
        {"below the minimum: the minimum", Size(100, 100), Size(360, 640)},
        {"from a larger screen: the screen's", Size(5000, 3000), Size(1920, 1002)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::placeWindow(kShape, Size(1920, 1050), c.remembered).opening, c.opening) << c.what;
}

TEST(WindowMemory, ReadsOnlyAWellFormedSize) {
    struct Case {
        const char* text;
        Size size;
    };
    const Case cases[] = {
        {"900 1000\n", Size(900, 1000)},
        {"  900   1000  ", Size(900, 1000)},
        {"", Size()},
        {"900\n", Size()},
        {"900 1000 7\n", Size()},
        {"900 x\n", Size()},
        {"-900 1000\n", Size()},
        {"0 1000\n", Size()},
        {"900 99999999999\n", Size()},
        {"\x01\x02 binary", Size()},
    };
    for (const Case& c : cases) EXPECT_EQ(desktop::parseWindowSize(c.text), c.size) << "'" << c.text << "'";
    EXPECT_EQ(desktop::parseWindowSize(desktop::formatWindowSize(Size(901.4f, 1000.6f))), Size(901, 1001));
}

TEST(WindowMemory, KeepsTheSizeInTheDataFolderForTheNextRun) {
    const auto dir = std::filesystem::temp_directory_path() / ("tessary-window-memory-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    EXPECT_EQ(desktop::rememberedWindowSize(dir.string()), Size()) << "nothing kept yet";
    ASSERT_TRUE(desktop::rememberWindowSize(dir.string(), Size(800, 1100)));
    EXPECT_EQ(desktop::rememberedWindowSize(dir.string()), Size(800, 1100));
    EXPECT_FALSE(desktop::rememberWindowSize(dir.string(), Size(0, 0))) << "no size is no size to keep";
    EXPECT_EQ(desktop::rememberedWindowSize(dir.string()), Size(800, 1100)) << "the kept size stays";
    std::ofstream(dir / "window.txt") << "garbage";
    EXPECT_EQ(desktop::rememberedWindowSize(dir.string()), Size()) << "a damaged file reads as none";
    std::filesystem::remove_all(dir);
}
