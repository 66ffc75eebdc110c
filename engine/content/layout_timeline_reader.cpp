// The timeline of a layout file: its named animations, its events and its keyframe tracks.
#include "engine/content/layout_timeline_reader.h"

#include <cmath>
#include <optional>
#include <vector>

#include "engine/content/button.h"
#include "engine/content/layout_fields.h"
#include "engine/sprite.h"

namespace engine {
namespace {

// A frame number from a JSON value: the integer, or -1 when it is missing or not an integer.
int frameOrMissing(const JsonValue* v) {
    // The callers refuse negative frames, so -1 can stand for "missing" without a clash; a -1
    // written in the file is refused in the same way.
    if (!v) return -1;
    const std::optional<int> n = v->asInt();
    return n.has_value() ? n.value() : -1;
}

// One keyframe's value for a property; false with `error` on a wrong shape.
bool readKeyValue(const JsonValue& v, TrackProperty p, Keyframe& k, std::string& error) {
    // Fills only the slots that the property uses; the others keep the 0 from Keyframe. The slot
    // order must match what LayoutTimeline::applyFrame reads back.
    switch (p) {
        case TrackProperty::Position:
            // The comma expression sets the message and then yields false, so the refusal fits in
            // one return.
            if (!LayoutFields::isNumbers(v, 2)) return (error = "value must be [x, y]", false);
            k.values[0] = static_cast<float>(v.items[0].number);
            k.values[1] = static_cast<float>(v.items[1].number);
            return true;
        case TrackProperty::Scale:
            // A single number sets both axes, so 2 means [2, 2]. One larger than 1e7 falls through
            // to the pair check and is refused there.
            if (v.isNumber() && std::abs(v.number) <= 1e7) {
                k.values[0] = k.values[1] = static_cast<float>(v.number);
                return true;
            }
            if (!LayoutFields::isNumbers(v, 2)) return (error = "value must be a number or [x, y]", false);
            k.values[0] = static_cast<float>(v.items[0].number);
            k.values[1] = static_cast<float>(v.items[1].number);
            return true;
        case TrackProperty::Rotation:
            if (!v.isNumber() || std::abs(v.number) > 1e7) return (error = "value must be a number of degrees", false);
            k.values[0] = static_cast<float>(v.number);
            return true;
        case TrackProperty::Opacity:
            if (!v.isNumber() || v.number < 0 || v.number > 255) return (error = "value must be from 0 to 255", false);
            k.values[0] = static_cast<float>(v.number);
            return true;
        case TrackProperty::Color:
            if (!LayoutFields::isColor(v)) return (error = "value must be [r, g, b] from 0 to 255", false);
            for (int i = 0; i < 3; ++i) k.values[i] = static_cast<float>(v.items[static_cast<size_t>(i)].number);
            return true;
        case TrackProperty::Visible:
            if (!v.isBool()) return (error = "value must be true or false", false);
            // Stored as a number so that it fits the same array; applyFrame shows the node for a
            // value other than 0.
            k.values[0] = v.boolean ? 1 : 0;
            return true;
        case TrackProperty::Frame:
            if (!v.isString()) return (error = "value must be a picture name", false);
            // Only the type is checked here. The picture itself is looked up when the track is
            // applied.
            k.picture = v.text;
            return true;
    }
    return false;
}

// Keyframe `index` of a track; false with `error` saying which keyframe and what is wrong.
bool readKeyframe(const JsonValue& kv, size_t index, TrackProperty property, Keyframe& key, std::string& error) {
    // Counted from 0 in file order, before addTrack sorts the keyframes.
    const std::string which = "keyframe " + std::to_string(index);
    const int frame = frameOrMissing(kv.find("frame"));
    const JsonValue* value = kv.find("value");
    if (!kv.isObject() || frame < 0) return (error = which + " needs a frame of 0 or more", false);
    if (!value) return (error = which + " has no value", false);
    // The right side is built in full before it replaces `error`, so the inner message is kept
    // behind the keyframe's number.
    if (!readKeyValue(*value, property, key, error)) return (error = which + ": " + error, false);
    key.frame = frame;
    // Without this key the easing stays linear. One that is present but no string, or not a known
    // name, refuses the keyframe and is not taken as linear.
    if (const JsonValue* easing = kv.find("easing")) {
        std::optional<Easing> e;
        if (easing->isString()) e = easingFromName(easing->text);
        if (!e) return (error = which + " has an unknown easing", false);
        key.easing = *e;
    }
    return true;
}

// Reads the timeline object in one pass: read checks the object and its duration, creates the
// timeline, then hands each entry of the three lists to its own reader. Those add to the timeline
// only once the entry has passed its checks, so a bad entry is logged and skipped without touching
// the others.
class TimelineReader {
public:
    TimelineReader(const JsonValue& t, const std::string& file, Node* root) : t_(t), file_(file), root_(root) {}

    // Null comes back only when the timeline is not an object or its duration is bad. Other faults
    // cost the entry or list they are in.
    Ref<LayoutTimeline> read() {
        if (!t_.isObject()) {
            reportLayoutFile(file_, "'timeline' is not an object; no timeline");
            return nullptr;
        }
        for (auto& [key, value] : t_.members)
            if (key != "duration" && key != "animations" && key != "events" && key != "tracks")
                reportLayoutFile(file_, "timeline: unknown key '" + key + "' ignored");
        // Stays 0 when the key is absent; the timeline is still created.
        int duration = 0;
        if (const JsonValue* d = t_.find("duration")) {
            auto i = d->asInt();
            if (!i || *i < 0) {
                reportLayoutFile(file_, "timeline: 'duration' must be a whole number of frames, 0 or more; no timeline");
                return nullptr;
            }
            duration = *i;
        }
        Ref<LayoutTimeline> tl = LayoutTimeline::create(duration);
        // Ranges, events and tracks are independent of one another here, and a list that is absent
        // or no array is passed over.
        if (auto* anims = list("animations"))
            for (size_t i = 0; i < anims->size(); ++i) readAnimation((*anims)[i], i, *tl);
        if (auto* events = list("events"))
            for (size_t i = 0; i < events->size(); ++i) readEvent((*events)[i], i, *tl);
        if (auto* tracks = list("tracks"))
            for (size_t i = 0; i < tracks->size(); ++i) readTrack((*tracks)[i], i, *tl);
        return tl;
    }

private:
    // The array under `key`; null (logged when it is there but no array) otherwise.
    const std::vector<JsonValue>* list(const char* key) const {
        // Absence is normal and gives no log line, while a value of another kind is reported. Both
        // look the same to read.
        const JsonValue* v = t_.find(key);
        if (!v) return nullptr;
        if (!v->isArray()) {
            reportLayoutFile(file_, std::string("timeline: '") + key + "' must be an array; ignored");
            return nullptr;
        }
        return &v->items;
    }

    void readAnimation(const JsonValue& a, size_t index, LayoutTimeline& tl) const {
        const JsonValue* name = a.find("name");
        // Plain ints with -1 for "missing": gcc 12 misreads optionals built in a ?: at -O2.
        const int start = frameOrMissing(a.find("start")), end = frameOrMissing(a.find("end"));
        // `end < start` also catches a missing end: with start 5 and no end the test is -1 < 5.
        // Equal frames pass, giving a range of one frame.
        if (!name || !name->isString() || name->text.empty() || start < 0 || end < start) {
            reportLayoutFile(file_, "timeline: animation " + std::to_string(index) + " needs a name and frames 0 <= start <= end; skipped");
            return;
        }
        tl.addNamedAnimation(name->text, start, end);
    }

    void readEvent(const JsonValue& ev, size_t index, LayoutTimeline& tl) const {
        const JsonValue* name = ev.find("name");
        const int frame = frameOrMissing(ev.find("frame"));
        if (!name || !name->isString() || name->text.empty() || frame < 0) {
            reportLayoutFile(file_, "timeline: event " + std::to_string(index) + " needs a name and a frame of 0 or more; skipped");
            return;
        }
        // The frame is not compared with the duration here.
        tl.addNamedFrameEvent(frame, name->text);
    }

    void readTrack(const JsonValue& tr, size_t index, LayoutTimeline& tl) const {
        const JsonValue* node = tr.find("node");
        const JsonValue* prop = tr.find("property");
        const JsonValue* keys = tr.find("keyframes");
        // The node's path is added only if it is a string, so the label can be built before the
        // entry has been checked.
        const std::string label = "timeline: track " + std::to_string(index) + (node && node->isString() ? " (node '" + node->text + "')" : "");
        std::optional<TrackProperty> property;
        if (prop && prop->isString()) property = trackPropertyFromName(prop->text);
        // Ordered so that each pointer is tested before it is used. An empty keyframe list is
        // refused here with a log line, since addTrack would drop it silently.
        if (!node || !node->isString() || !property || !keys || !keys->isArray() || keys->items.empty()) {
            reportLayoutFile(file_, label + " needs a node path, a known property and keyframes; skipped");
            return;
        }
        // Checks at load that the path leads somewhere, so a misspelt name is logged. The track
        // keeps the path and not this pointer, because applyFrame searches again from the node it
        // runs on. An empty path means the root.
        Node* target = LayoutTimeline::findByPath(root_, node->text);
        if (!target) {
            reportLayoutFile(file_, label + ": no node at that path; skipped");
            return;
        }
        // These are the two classes that applyFrame can give a picture to; on another node the
        // track would do nothing.
        if (*property == TrackProperty::Frame && !dynamic_cast<Sprite*>(target) && !dynamic_cast<Button*>(target)) {
            reportLayoutFile(file_, label + ": a frame track needs a sprite or a button; skipped");
            return;
        }
        Track track;
        track.nodePath = node->text;
        track.property = *property;
        // One bad keyframe drops the whole track: if the second of three fails, the first is
        // discarded along with the local track and `tl` is unchanged.
        for (size_t k = 0; k < keys->items.size(); ++k) {
            Keyframe key;
            std::string error;
            if (!readKeyframe(keys->items[k], k, *property, key, error)) {
                reportLayoutFile(file_, label + ": " + error + "; skipped");
                return;
            }
            track.keyframes.push_back(key);
        }
        // addTrack sorts, so the file may list keyframes in another order.
        tl.addTrack(std::move(track));
    }

    // This and the file name are references, so the caller's objects must outlive the reader.
    const JsonValue& t_;
    const std::string& file_;
    Node* root_;
};

}  // namespace

// `root` should be the tree that the timeline will run on, since track paths are resolved below it
// both here and at playback. With a null root no path is found and the tracks are skipped. The
// reader lasts for this one statement, well within the life of its arguments.
Ref<LayoutTimeline> readLayoutTimeline(const JsonValue& timeline, const std::string& file, Node* root) {
    return TimelineReader(timeline, file, root).read();
}

}  // namespace engine
