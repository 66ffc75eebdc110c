// Every piece of content the game names is shipped and loads: the paths written out in the
// game's sources (found by reading them, so a new path is checked without editing this
// test), the names it builds from parts, and every picture the layouts use.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/GameContent.h"
#include "Classes/GameEngine.h"
#include "engine/content/file_utils.h"
#include "engine/content/layout_loader.h"
#include "engine/content/particle_system.h"
#include "engine/content/sprite_sheet.h"
#include "engine/content/texture_cache.h"
#include "log_capture.h"
#include "engine/sprite.h"

using namespace engine;

namespace {

// Reads the game's sources for quoted content paths, frame names and animation names and looks
// each one up in the repository, so a name without its content fails. codeOf drops the line
// comments, literals gathers the matches of a pattern, and problemWith turns a path into a reason
// or an empty string. SetUp must point the file lookup at the repository before it fills the atlas
// and animation caches that the frame test looks in. The path and frame tests gather what is wrong
// in lists, so one run reports all of it.
const std::string kRoot = TESSARY_SOURCE_DIR;

// Source text without its // comments, so paths named in comments are not taken as used.
std::string codeOf(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::ostringstream out;
    std::string line;
    while (std::getline(in, line)) {
        // From a line such as load("a.png"); // was "b.png" the text after the slashes goes, and
        // a.png alone is left to be matched.
        const size_t comment = line.find("//");
        out << (comment == std::string::npos ? line : line.substr(0, comment)) << "\n";
    }
    return out.str();
}

// String literals of the game's and the apps' sources that match a pattern.
std::set<std::string> literals(const std::regex& pattern) {
    std::set<std::string> found;
    for (const char* folder : {"Classes", "apps", "engine"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(kRoot + "/" + folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h") continue;
            // Held in a variable because the regex iterator points into this string while it
            // walks.
            const std::string code = codeOf(entry.path());
            // Inserts the first group of each match, so a pattern needs a group around the wanted
            // text; the quotes around it are left out.
            for (std::sregex_iterator it(code.begin(), code.end(), pattern), end; it != end; ++it) found.insert((*it)[1].str());
        }
    }
    return found;
}

bool isMp3(const std::string& bytes) {
    if (bytes.size() < 1024) return false;
    // char may be signed, and 0xFF would then read as -1 and fail the comparison below.
    const auto b = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    // Accepts an ID3 tag or an MPEG frame header, which starts with eleven set bits: FF FB passes
    // since FB & E0 is E0, FF 1B does not.
    return bytes.compare(0, 3, "ID3") == 0 || (b(0) == 0xFF && (b(1) & 0xE0) == 0xE0);
}

class ContentCompleteTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtils::instance().setRoot(kRoot);
        // Frames and pictures left by earlier tests in the same process could hide missing ones.
        SpriteFrameCache::instance().clear();
        TextureCache::instance().clear();
        GameContent::loadAtlases();
        GameContent::loadCrackAnimations();
        GameEngine::getInstance()->loadNeiTui();
    }
    void TearDown() override {
        FileUtils::instance().setRoot("");
    }

    // Why the file at `path` is not usable content, or "" when it is.
    std::string problemWith(const std::string& path) {
        if (FileUtils::instance().fullPath(path).empty()) return "missing";
        logs.lines.clear();
        // An extension without a branch below, such as .ttf, passes when the file exists.
        const std::string ext = std::filesystem::path(path).extension().string();
        if (ext == ".csb") {
            if (!LayoutLoader::load(path).root) return "no layout";
        } else if (ext == ".plist" && path.find("res/particle/") == 0) {
            // Particle descriptions and atlases share the .plist extension, so the folder tells
            // them apart; this branch has to come before the general .plist one.
            if (!ParticleSystem::create(path)) return "no particle description";
        } else if (ext == ".plist") {
            if (loadSpriteFrames(path) == 0) return "no sprite frames";
        } else if (ext == ".png" || ext == ".jpg") {
            if (!TextureCache::instance().load(path)) return "no picture";
        } else if (ext == ".mp3") {
            const auto bytes = FileUtils::instance().readFile(FileUtils::instance().fullPath(path));
            if (!bytes || !isMp3(*bytes)) return "not an MP3";
        }
        // A loader can return something and still log a complaint; the lines were cleared above,
        // so those found here belong to this path.
        if (!logs.lines.empty()) return "loads with problems: " + logs.lines.front();
        return "";
    }

    LogCapture logs;
};

TEST_F(ContentCompleteTest, EveryPathTheCodeNamesLoads) {
    // The pattern leaves out literals with a %, which marks a format string and not a finished
    // path; names built from parts are added by hand below. The re delimiter is needed because the
    // pattern holds )", which would end a plain raw string.
    std::set<std::string> paths = literals(std::regex(R"re("(res/[^"%]+\.[a-z0-9]+)")re"));
    // Without this, finding no sources would leave little to check and the test could still pass.
    ASSERT_GT(paths.size(), 40u) << "the sources were not found under " << kRoot;
    // Names built from parts.
    for (int n : {1, 2, 3, 4, 5, 6, 9}) paths.insert("res/particle/p_cube_" + std::to_string(n) + ".plist");
    for (int n = 1; n <= 6; ++n) paths.insert("res/sound/block_eliminate_" + std::to_string(n) + ".mp3");
    for (int n = 2; n <= 6; ++n) paths.insert("res/sound/good_" + std::to_string(n) + ".mp3");
    for (const std::string& name : GameEngine::getInstance()->neiTuiNames) {
        paths.insert("res/images/" + name + ".plist");
        paths.insert("res/images/" + name + ".jpg");
    }
    // Loaded by the loading screen and preloaded there, also the sounds never played.
    for (const char* p : {"res/csb/loading.csb", "res/sound/loading.mp3", "res/sound/block_eliminate.mp3",
                          "res/sound/btn_restart.mp3", "res/sound/btn_return.mp3", "res/sound/btn_sound.mp3",
                          "res/sound/btn_tips.mp3", "res/sound/button.mp3"})
        paths.insert(p);

    std::vector<std::string> problems;
    for (const std::string& path : paths)
        if (const std::string why = problemWith(path); !why.empty()) problems.push_back(path + ": " + why);
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

TEST_F(ContentCompleteTest, EverySpriteFrameTheCodeNamesIsInTheAtlases) {
    // The name must start right after the quote and may not hold a slash, so "btn_head_bgm.png" is
    // taken as a frame and "res/images/x.png" is not.
    std::set<std::string> frames = literals(std::regex(R"re("([a-z][a-z0-9_]*\.png)")re"));
    for (int w = 1; w <= 4; ++w) {
        // Eight numbers for each of the four values make 32 cube names; 6 and 7 are left out.
        for (int c : {0, 1, 2, 3, 4, 5, 8, 9}) frames.insert("cube_" + std::to_string(w) + "_" + std::to_string(c) + ".png");
        frames.insert("next_" + std::to_string(w) + ".png");
    }
    std::vector<std::string> missing;
    for (const std::string& f : frames)
        if (!SpriteFrameCache::instance().find(f)) missing.push_back(f);
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);

    std::vector<std::string> empty;
    for (int w = 1; w <= 4; ++w)
        for (int v = 1; v <= 2; ++v) {
            const std::string name = "crack0" + std::to_string(w) + "_" + std::to_string(v);
            Animation* a = AnimationCache::instance().find(name);
            if (!a || a->getFrames().empty()) empty.push_back(name);
        }
    for (int slot = 0; slot < GameEngine::kSlots; ++slot) {
        Animation* a = GameEngine::getInstance()->getNeiTuiAnimation(slot);
        // One frame would be a still picture, so at least two are asked for. The slot is also the
        // index into neiTuiNames, which needs at least kSlots entries.
        if (!a || a->getFrames().size() < 2) empty.push_back(GameEngine::getInstance()->neiTuiNames[static_cast<size_t>(slot)]);
    }
    EXPECT_TRUE(empty.empty()) << "animations without frames: " << ::testing::PrintToString(empty);
}

TEST_F(ContentCompleteTest, TheBackgroundMusicLoopsLongEnough) {
    const auto bytes = FileUtils::instance().readFile(FileUtils::instance().fullPath("res/sound/background.mp3"));
    ASSERT_TRUE(bytes.has_value());
    // The sound tool encodes at a constant 128 kbit/s: 30 s take 480 000 bytes.
    EXPECT_GE(bytes->size(), 480000u);
}

// The play scene plays its layouts' animations by name; the frames each one covers are the
// game's rules (the countdown's exit is frames 390-425, the ad break 201-275, ...).
TEST_F(ContentCompleteTest, EveryAnimationTheCodePlaysHasItsFramesInItsLayout) {
    struct Named {
        const char* timeline;  // the scene's name for the layout's timeline
        const char* file;
        const char* animation;
        int start, end;
    };
    const Named named[] = {
        {"mainTimeline", "res/csb/MainScene.csb", "entrance", 0, 60},
        {"mainTimeline", "res/csb/MainScene.csb", "pause_in", 60, 90},
        {"mainTimeline", "res/csb/MainScene.csb", "pause_out", 90, 120},
        {"mainTimeline", "res/csb/MainScene.csb", "game_end", 120, 150},
        {"continueTimeline", "res/csb/countinue.csb", "countdown", 0, 425},
        {"continueTimeline", "res/csb/countinue.csb", "exit", 390, 425},
        {"resultTimeline", "res/csb/result_an.csb", "entrance", 0, 270},
        {"resultTimeline", "res/csb/result_an.csb", "exit", 270, 300},
        {"rateTimeline", "res/csb/fivestars.csb", "in", 0, 119},
        {"rateTimeline", "res/csb/fivestars.csb", "out", 120, 160},
        {"adBreakTimeline", "res/csb/ad.csb", "break", 201, 275},
        {"continueFirstTimeTimeline", "res/csb/countinue_first_time.csb", "in", 0, 48},
        {"continueFirstTimeTimeline", "res/csb/countinue_first_time.csb", "out", 50, 84},
    };
    for (const Named& n : named) {
        SCOPED_TRACE(std::string(n.file) + " " + n.animation);
        // Loaded for each row, so the range checked below comes from this row's animation.
        LoadedLayout layout = LayoutLoader::load(n.file);
        ASSERT_TRUE(layout.timeline);
        // Playing the animation sets the timeline's range to its frames, which the two checks
        // below read back.
        ASSERT_TRUE(layout.timeline->playAnimation(n.animation, false));
        EXPECT_EQ(layout.timeline->getStartFrame(), n.start);
        EXPECT_EQ(layout.timeline->getEndFrame(), n.end);
    }
    // Every name played in the code is one of the above (the first-time popup's timeline is
    // called `timeline` where it is built).
    const std::regex played(R"((\w+)->playAnimation\("(\w+)\")");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kRoot + "/Classes")) {
        const std::string file = entry.path().filename().string();
        const std::string code = codeOf(entry.path());
        for (std::sregex_iterator it(code.begin(), code.end(), played), end; it != end; ++it) {
            // The pattern's first group is the variable before the arrow, the second the quoted
            // animation name.
            std::string timeline = (*it)[1].str();
            if (timeline == "timeline") timeline = "continueFirstTimeTimeline";
            const std::string animation = (*it)[2].str();
            // Both must match: entrance belongs to mainTimeline and to resultTimeline, so the
            // animation name alone would not tell whether the right layout has it.
            const bool known = std::any_of(std::begin(named), std::end(named), [&](const Named& n) {
                return timeline == n.timeline && animation == n.animation;
            });
            EXPECT_TRUE(known) << file << ": " << timeline << " plays \"" << animation << "\"";
        }
    }
}

}  // namespace
