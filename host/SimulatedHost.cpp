// The simulated host side both hosts show: the ad cards, the banner, the leaderboard's list
// and the toast.
#include "host/SimulatedHost.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <climits>
#include <ctime>
#include <string_view>

#include "engine/content/panel.h"
#include "engine/content/text_label.h"
#include "engine/log.h"
#include "engine/render/viewport_fit.h"
#include "engine/services.h"
#include "engine/sprite.h"

using namespace engine;

namespace {
// A line of the saved list read as `line >> score >> date` with nothing after them would
// read it (the classic locale's blanks; a score above 0 that fits an int), without a
// stream: the web build links no iostreams.
bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool readScoreLine(std::string_view line, LeaderboardEntry& e) {
    size_t at = 0;
    const auto skipBlanks = [&] {
        while (at < line.size() && isBlank(line[at])) ++at;
    };
    skipBlanks();
    if (at < line.size() && line[at] == '+') ++at;  // a '-' makes no score above 0
    const size_t digits = at;
    long long score = 0;
    for (; at < line.size() && line[at] >= '0' && line[at] <= '9'; ++at) {
        score = score * 10 + (line[at] - '0');
        if (score > INT_MAX) return false;
    }
    if (at == digits || score <= 0) return false;
    skipBlanks();
    const size_t word = at;
    while (at < line.size() && !isBlank(line[at])) ++at;
    if (at == word) return false;
    e.score = static_cast<int>(score);
    e.date = std::string(line.substr(word, at - word));
    skipBlanks();
    return at == line.size();
}
constexpr const char* kBold = "res/fonts/DejaVuSans-Bold.ttf";
constexpr const char* kRegular = "res/fonts/DejaVuSans.ttf";
// The sibling games' promotion art, already loaded with the game-over screen's slots.
constexpr const char* kArt[] = {"aniad_fenmoor99", "aniad_corvalin_108", "aniad_fenmoor99_cat", "aniad_ostrel_108"};
constexpr const char* kArtTitle[] = {"Fenmoor 99", "Corvalin", "Fenmoor 99: Cats", "Ostrel"};
constexpr double kToastSeconds = 2.5;
constexpr double kArtFrameSeconds = 1.0 / 15;
// The click area: a tile round the art, which is drawn at its own size (its frames are small).
constexpr float kArtTile = 200;

Ref<TextLabel> text(Node* parent, const std::string& s, const char* font, float size, Color3B colour) {
    auto label = TextLabel::create(s, font, size);
    label->setColor(colour);
    label->setAlignment(TextAlignment::Center);
    label->setAnchorPoint(Vec2(0.5f, 0.5f));
    parent->addChild(label.get());
    return label;
}

Ref<Panel> box(Node* parent, Color3B colour, uint8_t opacity) {
    auto panel = Panel::create();
    panel->setBackgroundColorEnabled(true);
    panel->setBackgroundColor(colour);
    panel->setBackgroundOpacity(opacity);
    panel->setAnchorPoint(Vec2(0, 0));
    parent->addChild(panel.get());
    return panel;
}

bool inside(const Rect& r, Vec2 p) { return p.x >= r.origin.x && p.x <= r.origin.x + r.size.width && p.y >= r.origin.y && p.y <= r.origin.y + r.size.height; }
}  // namespace

bool parseAdReadiness(const std::string& text, AdReadiness& out) {
    if (text == "always") out = AdReadiness::Always;
    else if (text == "never") out = AdReadiness::Never;
    else if (text == "alternate") out = AdReadiness::Alternate;
    else return false;
    return true;
}

SimulatedHost::SimulatedHost(Options options, std::string leaderboardTitle, std::string logName)
    : settings_(std::move(options)), leaderboardTitle_(std::move(leaderboardTitle)), logName_(std::move(logName)) {
    overlay_ = Node::create();
    // Opaque: the game behind (the result card under the list) must not show through.
    cardPanel_ = box(overlay_.get(), Color3B{10, 14, 24}, 255).get();
    cardTitle_ = text(cardPanel_, "SIMULATED AD", kBold, 40, Color3B{255, 214, 90}).get();
    cardSubtitle_ = text(cardPanel_, "", kRegular, 24, Color3B{200, 210, 230}).get();
    artTile_ = box(cardPanel_, Color3B{28, 36, 56}, 255).get();
    auto art = Sprite::create();
    art->setAnchorPoint(Vec2(0.5f, 0.5f));
    cardPanel_->addChild(art.get());
    cardArt_ = art.get();
    cardHint_ = text(cardPanel_, "", kRegular, 26, Color3B{230, 236, 245}).get();
    cardCountdown_ = text(cardPanel_, "", kBold, 30, Color3B{255, 255, 255}).get();
    closeButton_ = box(cardPanel_, Color3B{70, 82, 110}, 255).get();
    closeLabel_ = text(closeButton_, "Close", kBold, 28, Color3B{255, 255, 255}).get();
    boardText_ = text(cardPanel_, "", kRegular, 30, Color3B{235, 240, 250}).get();
    toastPanel_ = box(overlay_.get(), Color3B{20, 24, 34}, 230).get();
    toastLabel_ = text(toastPanel_, "", kBold, 26, Color3B{255, 255, 255}).get();

    banner_ = Node::create();
    box(banner_.get(), Color3B{36, 42, 58}, 255)->setContentSize(Size(kBannerWidth, kBannerHeight));
    text(banner_.get(), "SIMULATED BANNER AD  \xC2\xB7  more games from our studio", kRegular, 20,
         Color3B{220, 226, 238})
        ->setPosition(Vec2(kBannerWidth / 2, kBannerHeight / 2));
    layOut(origin_, visible_);
}

SimulatedHost::~SimulatedHost() = default;

void SimulatedHost::note(const std::string& what) const { engine::log("%s: %s", logName_.c_str(), what.c_str()); }

std::string SimulatedHost::today() {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    char out[16];
    std::strftime(out, sizeof out, "%Y-%m-%d", &t);
    return out;
}

bool SimulatedHost::answer(AdReadiness mode, bool& turn) {
    switch (mode) {
        case AdReadiness::Always: return true;
        case AdReadiness::Never: return false;
        case AdReadiness::Alternate: {
            const bool now = turn;
            turn = !turn;
            return now;
        }
    }
    return false;
}

void SimulatedHost::report(const std::string& what) {
    note(what);
    if (settings_.reportObserver) settings_.reportObserver(what);
}

void SimulatedHost::loadAllAds() { note("simulated ads ready to show"); }

SimulatedHost::BannerLayout SimulatedHost::layOutWithBanner(int targetWidth, int targetHeight, Rect gameArea) {
    const Rect withBanner(gameArea.origin, Size(gameArea.size.width, gameArea.size.height + kBannerHeight));
    const Viewport all = fitViewport(targetWidth, targetHeight, withBanner);
    const int strip = static_cast<int>(std::lround(all.height * kBannerHeight / withBanner.size.height));
    BannerLayout out{all, all};
    out.game.y = all.y + strip;
    out.game.height = all.height - strip;
    out.banner.height = strip;
    out.banner.area = Rect(Vec2((kBannerWidth - gameArea.size.width) / 2, 0), Size(gameArea.size.width, kBannerHeight));
    return out;
}

void SimulatedHost::showBanner() {
    if (!bannerShown_) note("banner shown");
    bannerShown_ = true;
}

void SimulatedHost::logUmengEvent(const std::string& event) {
    engine::log("analytics: %s", event.c_str());
    if (event == kGameFinishedEvent) unfinishedGameEntry_ = 0;  // the next report is a new game's
}

std::string SimulatedHost::getText(const std::string& key) {
    if (key == "rateText") return "Tell others what you think with a rating in the store.";
    return {};
}

void SimulatedHost::rate() { Services::instance().urlOpener().openUrl(gameStorePage()); }

void SimulatedHost::loadKept() {
    if (keptLoaded_) return;
    keptLoaded_ = true;
    deviceId_ = keptDeviceId();
    board_ = keptLeaderboard();
}

void SimulatedHost::submitScoreToLeaderBoard(int score) {
    if (score <= 0) return;
    loadKept();
    // A continued game reports again at its last game over: its entry is replaced, not doubled.
    if (unfinishedGameEntry_ > 0 && score > unfinishedGameEntry_)
        board_.erase(std::remove_if(board_.begin(), board_.end(), [&](const LeaderboardEntry& e) { return e.score == unfinishedGameEntry_; }),
                     board_.end());
    const bool known = std::any_of(board_.begin(), board_.end(), [&](const LeaderboardEntry& e) { return e.score == score; });
    addScore(board_, {score, today()});
    if (!known && std::any_of(board_.begin(), board_.end(), [&](const LeaderboardEntry& e) { return e.score == score; }))
        unfinishedGameEntry_ = score;
    saveLeaderboard();
}

void SimulatedHost::showLeaderBoard() {
    if (card_ != Card::None) return;
    loadKept();
    openCard(Card::Leaderboard, "");
}

void SimulatedHost::showInterstitial(const std::string& moment) {
    // One card at a time, as a phone shows one ad at a time; a second request is dropped.
    if (card_ != Card::None) return;
    openCard(Card::Interstitial, "Interstitial (" + moment + ")");
    report("interstitial shown");
    interstitialShowed();
}

void SimulatedHost::showRewarded() {
    if (card_ != Card::None) {
        report("rewarded closed unearned");
        rewardedClosed(false);  // the game waits for an answer to every show
        return;
    }
    openCard(Card::Rewarded, "Rewarded video");
    report("rewarded shown");
    rewardedShowed();
}

void SimulatedHost::openCard(Card kind, const std::string& subtitle) {
    card_ = kind;
    cardSeconds_ = 0;
    clicked_ = false;
    pressedOnCard_ = false;
    if (kind != Card::Leaderboard) artSlot_ = (artSlot_ + 1) % 4;
    cardSubtitle_->setString(subtitle);
    refreshCard();
}

void SimulatedHost::closeCard() {
    const Card was = card_;
    const bool earned = was == Card::Rewarded && cardSeconds_ >= settings_.rewardedSeconds;
    card_ = Card::None;
    refreshCard();
    if (was == Card::Interstitial) {
        report("interstitial closed");
        interstitialClosed();
    }
    if (was == Card::Rewarded) {
        report(earned ? "rewarded closed earned" : "rewarded closed unearned");
        rewardedClosed(earned);
    }
}

bool SimulatedHost::mayClose() const {
    switch (card_) {
        case Card::Interstitial: return cardSeconds_ >= settings_.interstitialSeconds;
        case Card::Rewarded: return cardSeconds_ >= 1.0;  // early, and then without the reward
        case Card::Leaderboard: return true;
        case Card::None: return false;
    }
    return false;
}

void SimulatedHost::showToast(const std::string& line) {
    toastText_ = line;
    toastSeconds_ = kToastSeconds;
    toastLabel_->setString(line);
    refreshCard();
}

void SimulatedHost::update(double seconds) {
    if (card_ != Card::None) {
        cardSeconds_ += seconds;
        refreshCard();
    }
    if (toastSeconds_ > 0) {
        toastSeconds_ -= seconds;
        if (toastSeconds_ <= 0) {
            toastText_.clear();
            refreshCard();
        }
    }
}

// Bottom right, clear of the title at the top and of the countdown above it.
Rect SimulatedHost::closeButtonRect() const { return Rect(origin_.x + visible_.width - 200, origin_.y + 24, 176, 72); }

Rect SimulatedHost::clickAreaRect() const {
    const Vec2 centre(origin_.x + visible_.width / 2, origin_.y + visible_.height / 2 + 40);
    return Rect(centre.x - kArtTile / 2, centre.y - kArtTile / 2, kArtTile, kArtTile);
}

Rect SimulatedHost::titleRect() const {
    const Rect box = cardTitle_->getBoundingBox();
    return Rect(origin_ + box.origin, box.size);
}

Rect SimulatedHost::toastRect() const {
    return Rect(toastPanel_->getPosition(), toastPanel_->getContentSize());
}

std::string SimulatedHost::countdown() const { return card_ == Card::None ? std::string() : cardCountdown_->getString(); }

float SimulatedHost::artScale() const { return cardArt_->getScaleX(); }

bool SimulatedHost::pointerDown(Vec2 design) {
    if (card_ == Card::None) return false;
    pressedOnCard_ = true;
    (void)design;
    return true;
}

bool SimulatedHost::pointerUp(Vec2 design) {
    if (card_ == Card::None) return false;
    if (!pressedOnCard_) return true;
    pressedOnCard_ = false;
    if (card_ == Card::Leaderboard) {
        closeCard();
        return true;
    }
    if (mayClose() && inside(closeButtonRect(), design)) {
        closeCard();
    } else if (inside(clickAreaRect(), design) && !clicked_) {
        // Reported as an ad network reports a click; nothing is opened from a simulated ad.
        clicked_ = true;
        if (card_ == Card::Interstitial) {
            report("interstitial clicked");
            interstitialClicked();
        } else {
            report("rewarded clicked");
            rewardedClicked();
        }
        note("simulated ad clicked");
        refreshCard();
    }
    return true;
}

void SimulatedHost::layOut(Vec2 origin, Size visible) {
    origin_ = origin;
    visible_ = visible;
    cardPanel_->setPosition(origin);
    cardPanel_->setContentSize(visible);
    const float cx = visible.width / 2;
    cardTitle_->setPosition(Vec2(cx, visible.height - 70));
    cardSubtitle_->setPosition(Vec2(cx, visible.height - 180));
    cardArt_->setPosition(Vec2(cx, visible.height / 2 + 40));
    artTile_->setPosition(clickAreaRect().origin - origin);
    artTile_->setContentSize(clickAreaRect().size);
    cardHint_->setDimensions(Size(visible.width - 80, 0));
    cardHint_->setPosition(Vec2(cx, visible.height / 2 - 190));
    cardCountdown_->setPosition(Vec2(cx, 120));
    const Rect close = closeButtonRect();
    closeButton_->setPosition(close.origin - origin);
    closeButton_->setContentSize(close.size);
    closeLabel_->setPosition(Vec2(close.size.width / 2, close.size.height / 2));
    boardText_->setDimensions(Size(visible.width - 120, 0));
    boardText_->setPosition(Vec2(cx, visible.height / 2));
    // Near the top, above the result card: the promotion slots are near the bottom.
    toastPanel_->setContentSize(Size(visible.width - 80, 80));
    toastPanel_->setPosition(origin + Vec2(40, visible.height - 250));
    toastLabel_->setPosition(Vec2((visible.width - 80) / 2, 40));
    refreshCard();
}

void SimulatedHost::refreshCard() {
    const bool ad = card_ == Card::Interstitial || card_ == Card::Rewarded;
    cardPanel_->setVisible(card_ != Card::None);
    cardTitle_->setString(card_ == Card::Leaderboard ? leaderboardTitle_ : "SIMULATED AD");
    cardSubtitle_->setVisible(ad);
    cardArt_->setVisible(ad);
    artTile_->setVisible(ad);
    cardHint_->setVisible(ad);
    cardCountdown_->setVisible(card_ != Card::None);
    closeButton_->setVisible(ad && mayClose());
    boardText_->setVisible(card_ == Card::Leaderboard);
    toastPanel_->setVisible(!toastText_.empty());
    if (ad) {
        // The art plays as an animation of its frames.
        if (Animation* a = AnimationCache::instance().find(kArt[artSlot_]); a && !a->getFrames().empty()) {
            const auto& frames = a->getFrames();
            const size_t index = static_cast<size_t>(cardSeconds_ / kArtFrameSeconds) % frames.size();
            cardArt_->setSpriteFrame(frames[index]);
            const Size size = frames[index]->getOriginalSize();
            // Its own size, smaller only if it would not fit the tile: upscaled, it blurs.
            const float room = kArtTile - 20;
            if (size.width > 0 && size.height > 0) cardArt_->setScale(std::min({1.0f, room / size.width, room / size.height}));
        }
        cardHint_->setString(clicked_ ? "Clicked (a real ad would open its store page)"
                                      : std::string(kArtTitle[artSlot_]) + ", from the makers of Tessary.\nTap the picture to visit.");
    }
    if (card_ == Card::Interstitial) {
        const double left = settings_.interstitialSeconds - cardSeconds_;
        cardCountdown_->setString(left > 0 ? "You can close this in " + std::to_string(static_cast<int>(left) + 1) + " s" : "");
        closeLabel_->setString("Close");
    } else if (card_ == Card::Rewarded) {
        const double left = settings_.rewardedSeconds - cardSeconds_;
        cardCountdown_->setString(left > 0 ? "Reward in " + std::to_string(static_cast<int>(left) + 1) + " s" : "Reward earned");
        closeLabel_->setString(left > 0 ? "Skip" : "Close");
    } else if (card_ == Card::Leaderboard) {
        std::string lines;
        if (board_.empty()) lines = "No scores yet: finish a game.";
        for (size_t i = 0; i < board_.size(); ++i) {
            char line[64];
            std::snprintf(line, sizeof line, "%2zu.   %7d    %s\n", i + 1, board_[i].score, board_[i].date.c_str());
            lines += line;
        }
        boardText_->setString(lines);
        cardCountdown_->setString("Tap anywhere to close");
    }
}

std::vector<LeaderboardEntry> SimulatedHost::readLeaderboard(const std::string& text) {
    std::vector<LeaderboardEntry> entries;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        LeaderboardEntry e;
        // A line that is not "SCORE YYYY-MM-DD" (a hand edit, a torn write) is skipped.
        if (readScoreLine(std::string_view(text).substr(start, end - start), e) && e.date.size() == 10) addScore(entries, e);
        start = end + 1;
    }
    return entries;
}

std::string SimulatedHost::writeLeaderboard(const std::vector<LeaderboardEntry>& entries) {
    std::string out;
    for (const auto& e : entries) out += std::to_string(e.score) + " " + e.date + "\n";
    return out;
}

void SimulatedHost::addScore(std::vector<LeaderboardEntry>& entries, LeaderboardEntry entry) {
    for (const auto& e : entries)
        if (e.score == entry.score) return;
    const auto at = std::find_if(entries.begin(), entries.end(), [&](const LeaderboardEntry& e) { return e.score < entry.score; });
    entries.insert(at, std::move(entry));
    if (entries.size() > kLeaderboardSize) entries.resize(kLeaderboardSize);
}
