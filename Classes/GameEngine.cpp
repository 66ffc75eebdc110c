// Promotion slots and background fitting.
#include "Classes/GameEngine.h"

#include <cstdio>

#include "engine/content/sprite_sheet.h"
#include "engine/director.h"

using namespace engine;

// TESSARY_SIBLING_PAGE_1..3 are build settings (cmake/settings.cmake).

GameEngine* GameEngine::getInstance() {
    static GameEngine* engine = new GameEngine();  // lives for the process
    return engine;
}

// The three arrays are parallel: index i describes slot i in each, so reorder them together. Slots
// 0 and 2 share a page but keep their own animation and event name.
GameEngine::GameEngine()
    : neiTuiNames{"aniad_fenmoor99", "aniad_corvalin_108", "aniad_fenmoor99_cat", "aniad_ostrel_108"},
      // Slot 2 promotes the same game as slot 0.
      neiTuiUrls{TESSARY_SIBLING_PAGE_1, TESSARY_SIBLING_PAGE_2, TESSARY_SIBLING_PAGE_1, TESSARY_SIBLING_PAGE_3},
      neiTuiEventNames{"inner_ad_click_fenmoor99_1", "inner_ad_click_corvalin108", "inner_ad_click_fenmoor99_2",
                       "inner_ad_click_ostrel"} {}

std::vector<std::string> GameEngine::neiTuiFiles() const {
    std::vector<std::string> files;
    for (const std::string& name : neiTuiNames) {
        files.push_back("res/images/" + name + ".plist");
        files.push_back("res/images/" + name + ".jpg");
    }
    return files;
}

void GameEngine::loadNeiTui() {
    for (int slot : {0, 2, 1, 3}) {
        const std::string base = "res/images/" + neiTuiNames[static_cast<size_t>(slot)];
        loadSpriteFrames(base + ".plist", base + ".jpg");
    }
    // Runs after the sheets are loaded, because the frames are looked up by name in the cache.
    for (const std::string& name : neiTuiNames) {
        auto animation = make<Animation>();
        for (int j = 0; j <= kLastFrameNumber; ++j) {
            char frameName[96];
            std::snprintf(frameName, sizeof frameName, "%s_%03d.png", name.c_str(), j);
            // A gap is skipped here, not treated as the end as in loadCrackAnimations. With all
            // 121 frames present, an animation lasts about 8 seconds.
            if (SpriteFrame* frame = SpriteFrameCache::instance().find(frameName)) animation->addFrame(frame);
        }
        animation->setDelayPerUnit(kFrameDelay);
        AnimationCache::instance().add(name, animation);
    }
}

// Needs loadNeiTui to have run, since that is what registers the names.
Animation* GameEngine::getNeiTuiAnimation(int slot) const {
    return AnimationCache::instance().find(neiTuiNames[static_cast<size_t>(slot)]);
}

void GameEngine::adaptBg(Node* node) {
    if (!node) return;
    // Set before the size check, so a node without a size is still scaled.
    node->setScale(1.2f);
    const Size visible = Director::instance().view().getVisibleSize();
    const Size content = node->getContentSize();
    if (content.width <= 0 || content.height <= 0 || visible.height <= 0) return;  // nothing to keep in proportion
    // Compares proportions to pick the side that must match. For a 720 x 1280 view and a square
    // node, 0.5625 is below 1, so the height is matched and the node becomes 1280 x 1280, drawn at
    // 1536 x 1536 after scaling.
    if (visible.width / visible.height >= content.width / content.height)
        node->setContentSize(Size(visible.width, visible.width * content.height / content.width));
    else
        node->setContentSize(Size(visible.height * content.width / content.height, visible.height));
}
