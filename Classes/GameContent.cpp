// Atlases and crack animations.
#include "Classes/GameContent.h"

#include <cstdio>
#include <string>

#include "Classes/BlockStandIns.h"
#include "Classes/GameIdentity.h"
#include "engine/content/sprite_sheet.h"
#include "engine/content/text_label.h"
#include "engine/render/stand_in_look.h"
#include "engine/sprite.h"

using namespace engine;

namespace GameContent {

// Fills the caches that the game's sprites draw from and sets the engine's fallback look.
// loadAtlases has to run before loadCrackAnimations, which finds its frames by name in the
// sprite-frame cache. The resulting animations are what Block looks up for its crack loops.
int loadAtlases() {
    static const char* const atlases[] = {
        "res/csb/crack.plist",         "res/csb/cube.plist",          "res/csb/main.plist",
        "res/csb/popup.plist",         "res/csb/res.plist",           "res/image/gray0.plist",
        "res/image/gray1.plist",       "res/image/effect_color0.plist", "res/image/effect_color1.plist",
    };
    size_t frames = 0;
    for (const char* plist : atlases) frames += loadSpriteFrames(plist);
    return static_cast<int>(frames);
}

void loadCrackAnimations() {
    for (int width = 1; width <= 4; ++width) {
        for (int variant = 1; variant <= 2; ++variant) {
            const std::string name = "crack0" + std::to_string(width) + "_" + std::to_string(variant);
            auto animation = make<Animation>();
            for (int k = 5; k <= 50; ++k) {
                char frameName[64];
                // Width 3, variant 2, k = 5 gives "crack03_2_00005.png".
                std::snprintf(frameName, sizeof frameName, "%s_%05d.png", name.c_str(), k);
                SpriteFrame* frame = SpriteFrameCache::instance().find(frameName);
                if (!frame) break;  // the first gap ends the animation
                animation->addFrame(frame);
            }
            animation->setDelayPerUnit(1.0f / 30);
            // Added even when no frame was found, so each of the eight names is registered.
            AnimationCache::instance().add(name, animation);
        }
    }
}

// Launch calls this before building any scene, so the loading and error scenes already have the
// font and palette.
void useGameLook() {
    TextLabel::setDefaultFontFile(GameIdentity::kDefaultFont);
    setStandInPalette(BlockStandIns::styleOf);
}

}  // namespace GameContent
