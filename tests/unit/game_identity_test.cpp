// The names and looks the game hands the engine: a player's settings file where it has
// always been, and the game's font and block stand-ins once the game is set up.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "Classes/GameContent.h"
#include "Classes/GameIdentity.h"
#include "engine/content/file_utils.h"
#include "engine/content/text_label.h"
#include "engine/render/stand_in_look.h"
#include "engine/settings_store.h"

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace

TEST(GameIdentity, APlayersSettingsFileInTheDataFolderVariableIsReadAsItWasWritten) {
    char pattern[] = "/tmp/tessary-identity-XXXXXX";
    const fs::path folder = ::mkdtemp(pattern);
    // A file as every earlier version of the game wrote it.
    std::ofstream(folder / "settings.txt") << "# tessary settings 1\nint highScore 940\nbool tutorialFinished true\n";
    {
        ScopedEnv dataDir("TESSARY_DATA_DIR", folder.string());
        const std::string found = GameIdentity::dataDir("");
        ASSERT_EQ(found, folder.string());
        engine::SettingsStore store(found, GameIdentity::kAppName);
        EXPECT_TRUE(store.isPersistent());
        EXPECT_EQ(store.getInt("highScore", 0), 940);
        EXPECT_TRUE(store.getBool("tutorialFinished", false));
        EXPECT_TRUE(fs::exists(folder / "settings.txt")) << "read, not set aside";
    }
    fs::remove_all(folder);
}

TEST(GameIdentity, TheGamesLookGivesLabelsItsFontAndBlocksTheirStandIns) {
    GameContent::useGameLook();
    engine::FileUtils::instance().setRoot(TESSARY_SOURCE_DIR);
    EXPECT_TRUE(engine::FileUtils::instance().exists(engine::TextLabel::getDefaultFontFile()))
        << engine::TextLabel::getDefaultFontFile();
    engine::FileUtils::instance().setRoot("");
    // Cracked blocks draw their cracks; the other block colours and other pictures do not.
    EXPECT_TRUE(engine::standInStyle("cube_3_9.png").crackLine);
    EXPECT_FALSE(engine::standInStyle("cube_3_8.png").crackLine);
    EXPECT_FALSE(engine::standInStyle("btn_home.png").crackLine);
    EXPECT_NE(engine::standInStyle("cube_1_1.png").fill, engine::standInStyle("cube_1_2.png").fill);
    engine::setStandInPalette(nullptr);
    EXPECT_FALSE(engine::standInStyle("cube_3_9.png").crackLine) << "without the game the engine knows no block";
}
