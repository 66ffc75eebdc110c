// Keyframe sampling with easing, and applying tracks to the nodes they name.
#include "engine/content/layout_timeline.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/action.h"
#include "engine/content/picture.h"
#include "engine/content/button.h"

namespace engine {

// Plays keyframe tracks: for a given frame it works out each track's value and writes it to the
// node that the track's path names. applyFrame drives this, calling findByPath for the node and
// sample for the value, and sample bends the progress between two keyframes with applyEasing.
// Tracks must come in through addTrack, which sorts them and turns away empty ones, since sample
// relies on both. Named ranges and events are stored here as well as in the base class so that
// clone can rebuild them. The two name lookups turn the words of a layout file into enum values
// and return nothing for an unknown word.
std::optional<Easing> easingFromName(const std::string& n) {
    static const std::pair<const char*, Easing> kNames[] = {
        {"linear", Easing::Linear},       {"step", Easing::Step},         {"quadIn", Easing::QuadIn},
        {"quadOut", Easing::QuadOut},     {"quadInOut", Easing::QuadInOut}, {"cubicIn", Easing::CubicIn},
        {"cubicOut", Easing::CubicOut},   {"cubicInOut", Easing::CubicInOut}, {"sineIn", Easing::SineIn},
        {"sineOut", Easing::SineOut},     {"sineInOut", Easing::SineInOut},
    };
    for (auto& [name, e] : kNames)
        if (n == name) return e;
    return std::nullopt;
}

float applyEasing(Easing e, float t) {
    // Keeps rounding or a stray caller from running past the end values.
    t = std::clamp(t, 0.0f, 1.0f);
    constexpr float kPi = std::numbers::pi_v<float>;
    switch (e) {
        case Easing::Linear: return t;
        case Easing::Step: return t >= 1 ? 1 : 0;
        case Easing::QuadIn: return t * t;
        case Easing::QuadOut: return t * (2 - t);
        // Two half curves that meet at 0.5: t = 0.25 gives 2 * 0.0625 = 0.125, t = 0.75 gives 1 -
        // 2 * 0.0625 = 0.875, and both formulas give 0.5 in the middle.
        case Easing::QuadInOut: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        // The same curves as the engine's cubic ease actions.
        case Easing::CubicIn: return easeValue(EaseKind::CubicIn, t);
        case Easing::CubicOut: return easeValue(EaseKind::CubicOut, t);
        case Easing::CubicInOut: return easeValue(EaseKind::CubicInOut, t);
        case Easing::SineIn: return 1 - std::cos(t * kPi / 2);
        case Easing::SineOut: return std::sin(t * kPi / 2);
        case Easing::SineInOut: return -(std::cos(kPi * t) - 1) / 2;
    }
    return t;
}

// Names are matched exactly, case included. A new property also needs a case in applyFrame and one
// in the reader's readKeyValue.
std::optional<TrackProperty> trackPropertyFromName(const std::string& n) {
    if (n == "position") return TrackProperty::Position;
    if (n == "scale") return TrackProperty::Scale;
    if (n == "rotation") return TrackProperty::Rotation;
    if (n == "opacity") return TrackProperty::Opacity;
    if (n == "color") return TrackProperty::Color;
    if (n == "visible") return TrackProperty::Visible;
    if (n == "frame") return TrackProperty::Frame;
    return std::nullopt;
}

void LayoutTimeline::addTrack(Track track) {
    // sample reads a keyframe without checking that there is one, so an empty track must not get
    // in.
    if (track.keyframes.empty()) return;
    // A stable sort keeps keyframes of the same frame in the order given, and sample then takes
    // the last of them once that frame is reached.
    std::stable_sort(track.keyframes.begin(), track.keyframes.end(), [](const Keyframe& a, const Keyframe& b) { return a.frame < b.frame; });
    tracks_.push_back(std::move(track));
}

bool LayoutTimeline::shiftPositionKeyframe(const std::string& nodePath, int frame, Vec2 by) {
    for (Track& track : tracks_) {
        if (track.nodePath != nodePath || track.property != TrackProperty::Position) continue;
        for (Keyframe& k : track.keyframes) {
            if (k.frame != frame) continue;
            k.values[0] += by.x;
            k.values[1] += by.y;
            return true;
        }
    }
    return false;
}

void LayoutTimeline::addNamedAnimation(const std::string& name, int start, int end) {
    animations_.push_back({name, start, end});
    addAnimation(name, start, end);
}

void LayoutTimeline::addNamedFrameEvent(int frame, const std::string& name) {
    events_.emplace_back(frame, name);
    addFrameEvent(frame, name);
}

// An empty path gives `from` itself, and a missing child ends the walk with null. For "menu/ok"
// the first round takes "menu" and moves start to 5, the second takes "ok" and moves it to 8, past
// the end.
Node* LayoutTimeline::findByPath(Node* from, const std::string& path) {
    Node* n = from;
    size_t start = 0;
    while (n && start < path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        n = n->getChildByName(path.substr(start, slash - start));
        start = slash + 1;
    }
    return n;
}

void LayoutTimeline::sample(const Track& track, double frame, float out[3], std::string* picture) {
    const auto& keys = track.keyframes;
    // The last keyframe at or before the frame; the first one before it begins.
    size_t i = 0;
    while (i + 1 < keys.size() && keys[i + 1].frame <= frame) ++i;
    const Keyframe& a = keys[i];
    // These have no in-between values, so the earlier keyframe holds until the next one and its
    // easing plays no part.
    const bool discrete = track.property == TrackProperty::Visible || track.property == TrackProperty::Frame;
    if (picture) *picture = a.picture;
    // Covers a frame before or on the first keyframe and one past the last. After this test
    // b.frame > frame > a.frame holds, so the division below cannot be by zero.
    if (frame <= a.frame || i + 1 >= keys.size() || discrete) {
        std::copy(a.values, a.values + 3, out);
        return;
    }
    const Keyframe& b = keys[i + 1];
    const float t = applyEasing(a.easing, static_cast<float>((frame - a.frame) / (b.frame - a.frame)));
    // With 0 at frame 10 and 100 at frame 20, frame 15 gives progress 0.5: linear yields 50,
    // QuadIn yields 25.
    for (int k = 0; k < 3; ++k) out[k] = a.values[k] + (b.values[k] - a.values[k]) * t;
}

namespace {
// Rounds and then limits before the cast, which would otherwise wrap: 127.5 becomes 128, and 256
// becomes 255 and not 0.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }
}  // namespace

void LayoutTimeline::bindTracks(Node* root) {
    bound_.resize(tracks_.size());
    for (size_t i = 0; i < tracks_.size(); ++i) bound_[i] = findByPath(root, tracks_[i].nodePath);
    boundRoot_ = root;
    boundTreeVersion_ = root->subtreeVersion();
    boundValid_ = true;
}

void LayoutTimeline::applyFrame(double frame) {
    Node* root = getTarget();
    if (!root) return;
    if (!boundValid_ || boundRoot_ != root || boundTreeVersion_ != root->subtreeVersion() || bound_.size() != tracks_.size())
        bindTracks(root);
    std::string picture;
    for (size_t t = 0; t < tracks_.size(); ++t) {
        const Track& track = tracks_[t];
        Node* node = bound_[t];
        if (!node) continue;  // taken out of the tree since the layout was loaded
        float v[3];
        sample(track, frame, v, track.property == TrackProperty::Frame ? &picture : nullptr);
        switch (track.property) {
            case TrackProperty::Position: node->setPosition(v[0], v[1]); break;
            case TrackProperty::Scale: node->setScale(v[0], v[1]); break;
            case TrackProperty::Rotation: node->setRotation(v[0]); break;
            case TrackProperty::Opacity: node->setOpacity(toByte(v[0])); break;
            case TrackProperty::Color: node->setColor({toByte(v[0]), toByte(v[1]), toByte(v[2])}); break;
            case TrackProperty::Visible: node->setVisible(v[0] != 0); break;
            case TrackProperty::Frame:
                if (auto* sprite = dynamic_cast<Sprite*>(node)) {
                    if (sprite->getSpriteFrameName() == picture) break;
                    if (Ref<SpriteFrame> f = findPicture(picture)) sprite->setSpriteFrame(f);
                    else sprite->setSpriteFrame(picture);  // remembered, so the gap can be seen
                } else if (auto* button = dynamic_cast<Button*>(node)) {
                    if (button->getNormalName() != picture) button->loadTextureNormal(picture);
                }
                break;
        }
        // A property setter that changed the tree (a node's own override may): the later
        // tracks find their nodes again, as a lookup at each track would.
        if (root->subtreeVersion() != boundTreeVersion_) bindTracks(root);
    }
}

Ref<Action> LayoutTimeline::clone() const {
    Ref<LayoutTimeline> copy = create(getDuration());
    // Copied directly because these tracks have already been through addTrack. Ranges and events
    // go through their add methods instead, so that the copy's base class gets them too.
    copy->tracks_ = tracks_;
    for (auto& a : animations_) copy->addNamedAnimation(a.name, a.start, a.end);
    for (auto& [frame, name] : events_) copy->addNamedFrameEvent(frame, name);
    return copy;
}

}  // namespace engine
