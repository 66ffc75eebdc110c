// Layout files: the tree built (nested layouts from res/csb), its timeline played looping
// and parked, and the scene drawn through the recording renderer, stand-ins included.
#include "engine/content/file_utils.h"
#include "engine/content/layout_loader.h"
#include "engine/content/sprite_sheet.h"
#include "engine/content/texture_cache.h"
#include "engine/director.h"
#include "engine/draw_list.h"
#include "engine/render/recording_renderer.h"
#include "engine/render/stand_in_look.h"
#include "engine/timeline.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogs();
    fuzz::contentFromSources();
    engine::FileUtils::instance().addSearchPath("res/csb");
    engine::TextureCache::instance().setDecodeOnFirstUse(true);
    // Loaded once at start-up instead of for each input, after the content root is set, since
    // these paths are relative to it.
    for (const char* atlas : {"res/csb/main.plist", "res/csb/cube.plist", "res/csb/popup.plist"}) engine::loadSpriteFrames(atlas);
    engine::setDrawMissingPicturesAsColour(true);
    return 0;
}

namespace {

// Draws the scene once from a fresh list. The viewport's area covers the full 720 x 1280, so there
// are no bars around the picture.
void drawFrame(engine::Scene* scene, engine::RecordingRenderer& renderer) {
    engine::DrawList list;
    engine::buildDrawList(scene, list);
    engine::Viewport viewport;
    viewport.width = 720;
    viewport.height = 1280;
    viewport.area = engine::Rect(0, 0, 720, 1280);
    renderer.render(list, viewport);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Director& director = engine::Director::instance();
    // The director is shared by the whole process, so each input starts by dropping whatever scene
    // state it still holds.
    director.reset();
    engine::Ref<engine::Scene> scene = engine::Scene::create();
    director.runWithScene(scene.get());
    engine::LoadedLayout layout = engine::LayoutLoader::loadFromString(fuzz::text(data, size), "res/csb/fuzz.csb");
    // A tree without a timeline is fine, which is why the timeline is tested again before each use
    // below.
    fuzz::check(layout.root || !layout.timeline, "a timeline without its tree");
    if (layout.root) {
        scene->addChild(layout.root.get());
        engine::RecordingRenderer renderer;
        engine::Timeline* timeline = layout.timeline.get();
        if (timeline) {
            layout.root->runAction(layout.timeline);
            timeline->play(0, timeline->getDuration(), true);
        }
        // Ninety steps of 1/60 are one and a half seconds. Frames 0, 30 and 60 are drawn, enough
        // to see the tree at several points without rendering each step.
        for (int frame = 0; frame < 90; ++frame) {
            director.step(1.0 / 60);
            if (frame % 30 == 0) drawFrame(scene.get(), renderer);
        }
        if (timeline) {
            // Parks the timeline halfway, then steps once more, so the paused state goes through
            // an update before it is drawn.
            timeline->gotoFrameAndPause(timeline->getDuration() / 2);
            director.step(1.0 / 60);
            drawFrame(scene.get(), renderer);
        }
    }
    // The local references go first, the layout's tree and timeline and then the scene, so that
    // the director's reset lets go of what it still holds with no local owner left.
    layout = {};
    scene.reset();
    director.reset();
    return 0;
}
