// Alerts that float up over the board, and the rating request's store page.
#include "Classes/GameScene.h"
#include "Classes/HostBridge.h"
#include "engine/action.h"
#include "engine/content/text_label.h"
#include "engine/director.h"
#include "engine/services.h"

using namespace engine;

namespace {
constexpr Color3B kAlertOutline{22, 26, 44};  // the board's night blue, a shade darker
constexpr float kAlertMargin = 24;
}  // namespace

void GameScene::showAlertText(const std::string& text) {
    auto alert = TextLabel::create(text, "", 40);
    // Alerts float over blocks of every colour; white alone vanishes on the light ones.
    alert->setOutline(kAlertOutline, 3);
    const View& view = Director::instance().view();
    // A long one (a failed save names its cause) shrinks to the screen rather than run off it.
    alert->setFitWidth(view.getVisibleSize().width - 2 * kAlertMargin);
    alert->setPosition(view.getVisibleOrigin() + Vec2(view.getVisibleSize().width / 2, view.getVisibleSize().height / 2));
    addChild(alert.get(), 1000);
    alert->runAction(sequence(MoveBy::create(0.6f, Vec2(0, 100)), RemoveSelf::create(true)));
    if (alertObserver) alertObserver(text);
}

void GameScene::rate() {
    if (Services::instance().platform().platform() == Platform::Android)
        Services::instance().urlOpener().openUrl(gameStorePage());
    else
        ::rate();
}
