// The timeline of a layout file: property keyframe tracks on nodes found by path from the
// node the timeline runs on, over the engine's frame playback, named ranges and events.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/timeline.h"

namespace engine {

// How a value moves from one keyframe to the next; set on the earlier keyframe.
enum class Easing { Linear, Step, QuadIn, QuadOut, QuadInOut, CubicIn, CubicOut, CubicInOut, SineIn, SineOut, SineInOut };
std::optional<Easing> easingFromName(const std::string& name);
// Eased progress for t in [0, 1]; Step stays 0 until the next keyframe.
float applyEasing(Easing e, float t);

enum class TrackProperty { Position, Scale, Rotation, Opacity, Color, Visible, Frame };
std::optional<TrackProperty> trackPropertyFromName(const std::string& name);

struct Keyframe {
    int frame = 0;
    float values[3] = {0, 0, 0};  // position x y, scale x y, rotation, opacity, colour r g b, visible 0/1
    std::string picture;          // Frame: a sprite-frame name or image file
    Easing easing = Easing::Linear;
};

struct Track {
    std::string nodePath;  // names joined by '/', from the timeline's target; empty = the target
    TrackProperty property = TrackProperty::Position;
    std::vector<Keyframe> keyframes;  // ascending frames
};

// Run it on the layout's root (root->runAction(timeline)); while it plays (and when it is
// parked on a frame) every track puts its node's property at the current frame. Before a
// track's first keyframe it holds the first value, after the last one the last value.
class LayoutTimeline : public Timeline {
public:
    static Ref<LayoutTimeline> create(int durationFrames) { return Ref<LayoutTimeline>(new LayoutTimeline(durationFrames)); }

    // Keyframes are sorted by frame here; a track without keyframes is ignored.
    void addTrack(Track track);
    const std::vector<Track>& getTracks() const { return tracks_; }
    // Moves the position keyframe at `frame` of the node at `nodePath` by `by` (a layer fitting
    // its motion to the screen it is shown on); false when there is no such keyframe.
    bool shiftPositionKeyframe(const std::string& nodePath, int frame, Vec2 by);

    // Named ranges and events are kept here too, so a clone carries them.
    void addNamedAnimation(const std::string& name, int start, int end);
    void addNamedFrameEvent(int frame, const std::string& name);

    // The node a path names below `from`, or null.
    static Node* findByPath(Node* from, const std::string& path);
    // A track's value at a frame (for inspection and tests); picture name through `picture`.
    static void sample(const Track& track, double frame, float out[3], std::string* picture);

    Ref<Action> clone() const override;

protected:
    explicit LayoutTimeline(int durationFrames) : Timeline(durationFrames) {}
    void applyFrame(double frame) override;

private:
    // The node each track names, found by path once and again only after the root's subtree
    // changed (Node::subtreeVersion): until then every bound node is still where its path
    // leads, whatever changed elsewhere in the tree (blocks coming and going on the board).
    void bindTracks(Node* root);

    std::vector<Track> tracks_;
    std::vector<Node*> bound_;  // per track; null where the path leads nowhere
    const Node* boundRoot_ = nullptr;
    unsigned long boundTreeVersion_ = 0;
    bool boundValid_ = false;
    struct Named {
        std::string name;
        int start, end;
    };
    std::vector<Named> animations_;
    std::vector<std::pair<int, std::string>> events_;
};

}  // namespace engine
