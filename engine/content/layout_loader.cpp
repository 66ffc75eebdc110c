// Building node trees and timelines from layout JSON, with a log line for every problem.
#include "engine/content/layout_loader.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <set>
#include <vector>

#include "engine/content/bitmap_font_label.h"
#include "engine/content/button.h"
#include "engine/content/file_utils.h"
#include "engine/content/layout_timeline.h"
#include "engine/content/panel.h"
#include "engine/content/particle_system.h"
#include "engine/content/picture.h"
#include "engine/content/progress_bar.h"
#include "engine/content/text_label.h"
#include "engine/log.h"
#include "engine/sprite.h"

namespace engine {
namespace {

// A frame number from a JSON value: the integer, or -1 when it is missing or not an integer.
int frameOrMissing(const JsonValue* v) {
    if (!v) return -1;
    const std::optional<int> n = v->asInt();
    return n.has_value() ? n.value() : -1;
}

const std::set<std::string> kCommonKeys = {"type", "name", "position", "anchor", "size", "scale", "rotation", "opacity", "color",
                                           "visible", "z", "tag", "cascadeOpacity", "cascadeColor", "children"};
const std::set<std::string> kTypeKeys[] = {
    {},                                                                                                  // node
    {"picture", "blend"},                                                                                // sprite
    {"clip", "background", "backgroundOpacity"},                                                         // panel
    {"normal", "pressed", "disabled", "title", "titleFont", "titleSize", "titleColor", "enabled", "swallowTouches"},  // button
    {"text", "font", "fontSize", "align", "box", "fitWidth", "outlineColor", "outlineWidth"},             // text
    {"text", "font", "align", "fitWidth"},                                                               // bitmapfont
    {"picture", "percent", "direction"},                                                                 // progressbar
    {"file", "autoStart"},                                                                               // particle
    {"file"},                                                                                            // layout
};
const char* const kTypeNames[] = {"node", "sprite", "panel", "button", "text", "bitmapfont", "progressbar", "particle", "layout"};

int typeIndex(const std::string& name) {
    for (int i = 0; i < static_cast<int>(std::size(kTypeNames)); ++i)
        if (name == kTypeNames[i]) return i;
    return -1;
}

// Typed reads of a node's members: each returns false with `error_` set on a wrong value.
class Fields {
public:
    Fields(const JsonValue& obj, std::string& error) : obj_(obj), error_(error) {}

    const JsonValue* get(const char* key) const { return obj_.find(key); }

    bool number(const char* key, float& out) {
        const JsonValue* v = get(key);
        if (!v) return true;
        if (!v->isNumber() || std::abs(v->number) > 1e7) return wrong(key, "a number");
        out = static_cast<float>(v->number);
        return true;
    }
    bool integer(const char* key, int& out, int lo, int hi) {
        const JsonValue* v = get(key);
        if (!v) return true;
        auto i = v->asInt();
        if (!i || *i < lo || *i > hi) return wrong(key, "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
        out = *i;
        return true;
    }
    bool boolean(const char* key, bool& out) {
        const JsonValue* v = get(key);
        if (!v) return true;
        if (!v->isBool()) return wrong(key, "true or false");
        out = v->boolean;
        return true;
    }
    bool string(const char* key, std::string& out) {
        const JsonValue* v = get(key);
        if (!v) return true;
        if (!v->isString()) return wrong(key, "a string");
        out = v->text;
        return true;
    }
    bool pair(const char* key, float& a, float& b) {
        const JsonValue* v = get(key);
        if (!v) return true;
        if (!isNumbers(*v, 2)) return wrong(key, "[number, number]");
        a = static_cast<float>(v->items[0].number);
        b = static_cast<float>(v->items[1].number);
        return true;
    }
    // A number for both axes or a pair.
    bool scale(const char* key, float& a, float& b) {
        const JsonValue* v = get(key);
        if (v && v->isNumber()) {
            if (!number(key, a)) return false;
            b = a;
            return true;
        }
        return pair(key, a, b);
    }
    bool color(const char* key, Color3B& out) {
        const JsonValue* v = get(key);
        if (!v) return true;
        if (!isColor(*v)) return wrong(key, "[r, g, b] with whole numbers from 0 to 255");
        out = {static_cast<uint8_t>(v->items[0].number), static_cast<uint8_t>(v->items[1].number), static_cast<uint8_t>(v->items[2].number)};
        return true;
    }

    static bool isNumbers(const JsonValue& v, size_t n) {
        if (!v.isArray() || v.items.size() != n) return false;
        for (auto& i : v.items)
            if (!i.isNumber() || std::abs(i.number) > 1e7) return false;
        return true;
    }
    static bool isColor(const JsonValue& v) {
        if (!isNumbers(v, 3)) return false;
        for (auto& i : v.items)
            if (!i.asInt() || i.number < 0 || i.number > 255) return false;
        return true;
    }

private:
    bool wrong(const char* key, const std::string& expected) {
        error_ = std::string("'") + key + "' must be " + expected;
        return false;
    }
    const JsonValue& obj_;
    std::string& error_;
};

// Nodes still to be had in one load, shared by the nested layouts it builds.
struct NodeBudget {
    int left = LayoutLoader::kMaxNodes;
    bool reported = false;
};

class Builder {
public:
    Builder(std::string file, std::vector<std::string> stack, NodeBudget& budget)
        : file_(std::move(file)), stack_(std::move(stack)), budget_(budget) {}

    __attribute__((format(printf, 3, 4))) void report(const std::string& path, const char* format, ...) const {
        va_list args;
        va_start(args, format);
        char buffer[512];
        std::vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        log("layout '%s': node '%s': %s", file_.c_str(), path.c_str(), buffer);
    }

    // The picture, looked for through the search paths and then beside the layout file.
    Ref<SpriteFrame> picture(const std::string& name) const {
        if (Ref<SpriteFrame> f = findPicture(name)) return f;
        if (!FileUtils::isAbsolute(name) && !folder().empty()) return findPicture(FileUtils::join(folder(), name));
        return nullptr;
    }
    std::string asset(const std::string& name) const {
        if (FileUtils::instance().exists(name) || FileUtils::isAbsolute(name) || folder().empty()) return name;
        const std::string beside = FileUtils::join(folder(), name);
        return FileUtils::instance().exists(beside) ? beside : name;
    }
    std::string folder() const { return FileUtils::directoryOf(stack_.empty() ? file_ : stack_.back()); }

    Ref<Node> build(const JsonValue& v, const std::string& parentPath, size_t index, bool isRoot) {
        std::string path = parentPath.empty() ? "" : parentPath + "/";
        if (!v.isObject()) {
            report(path + "#" + std::to_string(index), "not an object; left out");
            return nullptr;
        }
        const JsonValue* nameValue = v.find("name");
        const std::string name = nameValue && nameValue->isString() ? nameValue->text : "";
        path += name.empty() ? (isRoot ? std::string("<root>") : "#" + std::to_string(index)) : name;
        if (budget_.left <= 0) {
            if (!budget_.reported) report(path, "more than %d nodes in one load; this node and the rest left out", LayoutLoader::kMaxNodes);
            budget_.reported = true;
            return nullptr;
        }
        --budget_.left;

        std::string error;
        Fields f(v, error);
        std::string typeName = "node";
        if (!f.string("type", typeName)) return bad(path, error);
        const int type = typeIndex(typeName);
        if (type < 0) return bad(path, "unknown type '" + typeName + "'");
        for (auto& [key, value] : v.members)
            if (!kCommonKeys.count(key) && !kTypeKeys[type].count(key)) report(path, "unknown key '%s' ignored", key.c_str());

        Ref<Node> node = makeTyped(type, f, path, error);
        if (!node) return bad(path, error);
        if (!applyCommon(*node, f, type)) return bad(path, error);

        if (const JsonValue* kids = v.find("children")) {
            if (!kids->isArray()) return bad(path, "'children' must be an array");
            for (size_t i = 0; i < kids->items.size(); ++i)
                if (Ref<Node> child = build(kids->items[i], isRoot ? "" : path, i, false)) node->addChild(child.get(), child->getLocalZOrder());
        }
        return node;
    }

private:
    Ref<Node> bad(const std::string& path, const std::string& why) const {
        report(path, "%s; left out", why.c_str());
        return nullptr;
    }

    Ref<Node> makeTyped(int type, Fields& f, const std::string& path, std::string& error) {
        switch (type) {
            case 1: {  // sprite
                std::string pic, blend = "normal";
                if (!f.string("picture", pic) || !f.string("blend", blend)) return nullptr;
                if (blend != "normal" && blend != "additive") {
                    error = "'blend' must be \"normal\" or \"additive\"";
                    return nullptr;
                }
                Ref<Sprite> s = Sprite::create();
                if (!pic.empty()) {
                    if (Ref<SpriteFrame> frame = picture(pic)) {
                        s->setSpriteFrame(frame);
                    } else {
                        report(path, "picture '%s' is neither a sprite frame nor an image file", pic.c_str());
                        s->setSpriteFrame(pic);
                    }
                }
                if (blend == "additive") s->setBlendFunc(kBlendAdditive);
                return s;
            }
            case 2: {  // panel
                Ref<Panel> p = Panel::create();
                bool clip = false;
                Color3B bg;
                int bgOpacity = 255;
                if (!f.boolean("clip", clip) || !f.color("background", bg) || !f.integer("backgroundOpacity", bgOpacity, 0, 255)) return nullptr;
                p->setClippingEnabled(clip);
                if (f.get("background")) p->setBackgroundColor(bg);
                p->setBackgroundOpacity(static_cast<uint8_t>(bgOpacity));
                return p;
            }
            case 3: {  // button
                std::string normal, pressed, disabled, title, font;
                float titleSize = 24;
                Color3B titleColor;
                bool enabled = true, swallow = true;
                if (!f.string("normal", normal) || !f.string("pressed", pressed) || !f.string("disabled", disabled) ||
                    !f.string("title", title) || !f.string("titleFont", font) || !f.number("titleSize", titleSize) ||
                    !f.color("titleColor", titleColor) || !f.boolean("enabled", enabled) || !f.boolean("swallowTouches", swallow))
                    return nullptr;
                Ref<Button> b = make<Button>();
                const JsonValue* n = f.get("name");
                if (n && n->isString()) b->setName(n->text);
                const std::pair<const std::string*, bool (Button::*)(const std::string&)> states[] = {
                    {&normal, &Button::loadTextureNormal}, {&pressed, &Button::loadTexturePressed}, {&disabled, &Button::loadTextureDisabled}};
                for (auto& [name, loadState] : states) {
                    if (name->empty()) continue;
                    Ref<SpriteFrame> frame = picture(*name);
                    // Load by the found name (a file beside the layout has a longer one).
                    if (!frame) report(path, "picture '%s' is neither a sprite frame nor an image file", name->c_str());
                    (b.get()->*loadState)(frame ? frame->getName() : *name);
                }
                if (!title.empty() || f.get("titleFont") || f.get("titleSize") || f.get("titleColor")) {
                    if (!font.empty()) b->setTitleFontFile(asset(font));
                    b->setTitleFontSize(titleSize);
                    if (f.get("titleColor")) b->setTitleColor(titleColor);
                    b->setTitleText(title);
                }
                b->setEnabled(enabled);
                b->setSwallowTouches(swallow);
                return b;
            }
            case 4: {  // text
                std::string text, font, align = "left";
                float size = 24, boxW = 0, boxH = 0, fit = 0, outline = 0;
                Color3B outlineColor{0, 0, 0};
                if (!f.string("text", text) || !f.string("font", font) || !f.number("fontSize", size) || !f.string("align", align) ||
                    !f.pair("box", boxW, boxH) || !f.number("fitWidth", fit) || !f.color("outlineColor", outlineColor) ||
                    !f.number("outlineWidth", outline))
                    return nullptr;
                if (fit < 0) {
                    error = "'fitWidth' must be 0 or more";
                    return nullptr;
                }
                if (!(outline >= 0) || outline > GlyphAtlas::kMaxOutline) {
                    error = "'outlineWidth' must be from 0 to " + std::to_string(static_cast<int>(GlyphAtlas::kMaxOutline));
                    return nullptr;
                }
                auto alignment = textAlignmentFromName(align);
                if (!alignment) {
                    error = "'align' must be \"left\", \"center\" or \"right\"";
                    return nullptr;
                }
                if (!(size > 0) || size > 512) {
                    error = "'fontSize' must be above 0 and at most 512";
                    return nullptr;
                }
                Ref<TextLabel> l = TextLabel::create(text, font.empty() ? font : asset(font), size);
                l->setAlignment(*alignment);
                l->setDimensions(Size(boxW, boxH));
                l->setFitWidth(fit);
                if (outline > 0) l->setOutline(outlineColor, outline);
                return l;
            }
            case 5: {  // bitmapfont
                std::string text, font, align = "left";
                float fit = 0;
                if (!f.string("text", text) || !f.string("font", font) || !f.string("align", align) || !f.number("fitWidth", fit))
                    return nullptr;
                if (fit < 0) {
                    error = "'fitWidth' must be 0 or more";
                    return nullptr;
                }
                auto alignment = textAlignmentFromName(align);
                if (!alignment) {
                    error = "'align' must be \"left\", \"center\" or \"right\"";
                    return nullptr;
                }
                Ref<BitmapFontLabel> l = BitmapFontLabel::create();
                if (!font.empty()) {
                    l->setFntFile(asset(font));
                    if (!l->getFont()) report(path, "bitmap font '%s' missing or bad", font.c_str());
                }
                l->setAlignment(*alignment);
                l->setFitWidth(fit);
                l->setString(text);
                return l;
            }
            case 6: {  // progressbar
                std::string pic, direction = "leftToRight";
                float percent = 100;
                if (!f.string("picture", pic) || !f.number("percent", percent) || !f.string("direction", direction)) return nullptr;
                if (direction != "leftToRight" && direction != "rightToLeft") {
                    error = "'direction' must be \"leftToRight\" or \"rightToLeft\"";
                    return nullptr;
                }
                Ref<ProgressBar> bar = ProgressBar::create();
                if (!pic.empty()) {
                    Ref<SpriteFrame> frame = picture(pic);
                    if (frame) bar->loadTexture(frame->getName());
                    else report(path, "picture '%s' is neither a sprite frame nor an image file", pic.c_str());
                }
                bar->setPercent(percent);
                bar->setDirection(direction == "leftToRight" ? ProgressBar::Direction::LeftToRight : ProgressBar::Direction::RightToLeft);
                return bar;
            }
            case 7: {  // particle
                std::string file;
                bool autoStart = false;
                if (!f.string("file", file) || !f.boolean("autoStart", autoStart)) return nullptr;
                if (file.empty()) {
                    error = "'file' is required";
                    return nullptr;
                }
                Ref<ParticleSystem> p = ParticleSystem::create(asset(file));
                if (!p) {
                    report(path, "particle file '%s' missing or bad; a plain node stands in", file.c_str());
                    return Node::create();
                }
                if (autoStart) p->resetSystem();
                return p;
            }
            case 8: {  // layout
                std::string file;
                if (!f.string("file", file)) return nullptr;
                if (file.empty()) {
                    error = "'file' is required";
                    return nullptr;
                }
                Ref<Node> nested = nestedRoot(file, path);
                return nested ? nested : Node::create();
            }
            default: return Node::create();
        }
    }

    Ref<Node> nestedRoot(const std::string& file, const std::string& path) {
        FileUtils& files = FileUtils::instance();
        const std::string full = files.fullPath(asset(file));
        if (full.empty()) {
            report(path, "nested layout '%s' not found; a plain node stands in", file.c_str());
            return nullptr;
        }
        if (static_cast<int>(stack_.size()) >= LayoutLoader::kMaxNesting || std::find(stack_.begin(), stack_.end(), full) != stack_.end()) {
            report(path, "nested layout '%s' includes itself or nests too deep; a plain node stands in", file.c_str());
            return nullptr;
        }
        auto text = files.readFile(full);
        JsonParse parsed = text ? parseJson(*text) : JsonParse{std::nullopt, "cannot read the file"};
        const JsonValue* root = parsed.value ? parsed.value->find("root") : nullptr;
        if (!root) {
            report(path, "nested layout '%s' unusable (%s); a plain node stands in", file.c_str(),
                   parsed.value ? "no \"root\" object" : parsed.error.c_str());
            return nullptr;
        }
        std::vector<std::string> stack = stack_;
        stack.push_back(full);
        Builder inner(full, std::move(stack), budget_);
        return inner.build(*root, "", 0, true);
    }

    bool applyCommon(Node& n, Fields& f, int type) {
        std::string name = n.getName();
        Vec2 pos = n.getPosition(), anchor = n.getAnchorPoint();
        Size size = n.getContentSize();
        float sx = n.getScaleX(), sy = n.getScaleY(), rotation = n.getRotation();
        int opacity = n.getOpacity(), z = n.getLocalZOrder(), tag = n.getTag();
        Color3B color = n.getColor();
        bool visible = n.isVisible(), cascadeOpacity = n.isCascadeOpacityEnabled(), cascadeColor = n.isCascadeColorEnabled();
        if (!f.string("name", name) || !f.pair("position", pos.x, pos.y) || !f.pair("anchor", anchor.x, anchor.y) ||
            !f.pair("size", size.width, size.height) || !f.scale("scale", sx, sy) || !f.number("rotation", rotation) ||
            !f.integer("opacity", opacity, 0, 255) || !f.color("color", color) || !f.boolean("visible", visible) ||
            !f.integer("z", z, -1000000, 1000000) || !f.integer("tag", tag, -1000000000, 1000000000) ||
            !f.boolean("cascadeOpacity", cascadeOpacity) || !f.boolean("cascadeColor", cascadeColor))
            return false;
        n.setName(name);
        n.setPosition(pos);
        n.setAnchorPoint(anchor);
        // A label's size is its text's; "box" sets a text label's frame instead.
        if (f.get("size") && type != 4 && type != 5) n.setContentSize(size);
        n.setScale(sx, sy);
        n.setRotation(rotation);
        n.setOpacity(static_cast<uint8_t>(opacity));
        n.setColor(color);
        n.setVisible(visible);
        n.setLocalZOrder(z);
        n.setTag(tag);
        n.setCascadeOpacityEnabled(cascadeOpacity);
        n.setCascadeColorEnabled(cascadeColor);
        return true;
    }

    std::string file_;
    std::vector<std::string> stack_;
    NodeBudget& budget_;
};

void reportFile(const std::string& file, const std::string& what) { log("layout '%s': %s", file.c_str(), what.c_str()); }

// One keyframe's value for a property; false with `error` on a wrong shape.
bool readKeyValue(const JsonValue& v, TrackProperty p, Keyframe& k, std::string& error) {
    switch (p) {
        case TrackProperty::Position:
            if (!Fields::isNumbers(v, 2)) return (error = "value must be [x, y]", false);
            k.values[0] = static_cast<float>(v.items[0].number);
            k.values[1] = static_cast<float>(v.items[1].number);
            return true;
        case TrackProperty::Scale:
            if (v.isNumber() && std::abs(v.number) <= 1e7) {
                k.values[0] = k.values[1] = static_cast<float>(v.number);
                return true;
            }
            if (!Fields::isNumbers(v, 2)) return (error = "value must be a number or [x, y]", false);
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
            if (!Fields::isColor(v)) return (error = "value must be [r, g, b] from 0 to 255", false);
            for (int i = 0; i < 3; ++i) k.values[i] = static_cast<float>(v.items[static_cast<size_t>(i)].number);
            return true;
        case TrackProperty::Visible:
            if (!v.isBool()) return (error = "value must be true or false", false);
            k.values[0] = v.boolean ? 1 : 0;
            return true;
        case TrackProperty::Frame:
            if (!v.isString()) return (error = "value must be a picture name", false);
            k.picture = v.text;
            return true;
    }
    return false;
}

Ref<LayoutTimeline> buildTimeline(const JsonValue& t, const std::string& file, Node* root) {
    if (!t.isObject()) {
        reportFile(file, "'timeline' is not an object; no timeline");
        return nullptr;
    }
    for (auto& [key, value] : t.members)
        if (key != "duration" && key != "animations" && key != "events" && key != "tracks")
            reportFile(file, "timeline: unknown key '" + key + "' ignored");
    int duration = 0;
    if (const JsonValue* d = t.find("duration")) {
        auto i = d->asInt();
        if (!i || *i < 0) {
            reportFile(file, "timeline: 'duration' must be a whole number of frames, 0 or more; no timeline");
            return nullptr;
        }
        duration = *i;
    }
    Ref<LayoutTimeline> tl = LayoutTimeline::create(duration);
    const auto list = [&](const char* key) -> const std::vector<JsonValue>* {
        const JsonValue* v = t.find(key);
        if (!v) return nullptr;
        if (!v->isArray()) {
            reportFile(file, std::string("timeline: '") + key + "' must be an array; ignored");
            return nullptr;
        }
        return &v->items;
    };
    if (auto* anims = list("animations"))
        for (size_t i = 0; i < anims->size(); ++i) {
            const JsonValue& a = (*anims)[i];
            const JsonValue* name = a.find("name");
            const JsonValue* start = a.find("start");
            const JsonValue* end = a.find("end");
            // Plain ints with -1 for "missing": gcc 12 misreads optionals built in a ?: at -O2.
            const int s = frameOrMissing(start), e = frameOrMissing(end);
            if (!name || !name->isString() || name->text.empty() || s < 0 || e < s) {
                reportFile(file, "timeline: animation " + std::to_string(i) + " needs a name and frames 0 <= start <= end; skipped");
                continue;
            }
            tl->addNamedAnimation(name->text, s, e);
        }
    if (auto* events = list("events"))
        for (size_t i = 0; i < events->size(); ++i) {
            const JsonValue& ev = (*events)[i];
            const JsonValue* name = ev.find("name");
            const JsonValue* frame = ev.find("frame");
            const int fr = frameOrMissing(frame);
            if (!name || !name->isString() || name->text.empty() || fr < 0) {
                reportFile(file, "timeline: event " + std::to_string(i) + " needs a name and a frame of 0 or more; skipped");
                continue;
            }
            tl->addNamedFrameEvent(fr, name->text);
        }
    if (auto* tracks = list("tracks"))
        for (size_t i = 0; i < tracks->size(); ++i) {
            const JsonValue& tr = (*tracks)[i];
            const JsonValue* node = tr.find("node");
            const JsonValue* prop = tr.find("property");
            const JsonValue* keys = tr.find("keyframes");
            const std::string label = "timeline: track " + std::to_string(i) + (node && node->isString() ? " (node '" + node->text + "')" : "");
            std::optional<TrackProperty> property;
            if (prop && prop->isString()) property = trackPropertyFromName(prop->text);
            if (!node || !node->isString() || !property || !keys || !keys->isArray() || keys->items.empty()) {
                reportFile(file, label + " needs a node path, a known property and keyframes; skipped");
                continue;
            }
            Node* target = LayoutTimeline::findByPath(root, node->text);
            if (!target) {
                reportFile(file, label + ": no node at that path; skipped");
                continue;
            }
            if (*property == TrackProperty::Frame && !dynamic_cast<Sprite*>(target) && !dynamic_cast<Button*>(target)) {
                reportFile(file, label + ": a frame track needs a sprite or a button; skipped");
                continue;
            }
            Track track;
            track.nodePath = node->text;
            track.property = *property;
            std::string error;
            for (size_t k = 0; k < keys->items.size() && error.empty(); ++k) {
                const JsonValue& kv = keys->items[k];
                Keyframe key;
                const JsonValue* frame = kv.find("frame");
                const JsonValue* value = kv.find("value");
                const JsonValue* easing = kv.find("easing");
                const int fr = frameOrMissing(frame);
                if (!kv.isObject() || fr < 0) {
                    error = "keyframe " + std::to_string(k) + " needs a frame of 0 or more";
                } else if (!value) {
                    error = "keyframe " + std::to_string(k) + " has no value";
                } else if (readKeyValue(*value, *property, key, error)) {
                    key.frame = fr;
                    if (easing) {
                        std::optional<Easing> e;
                        if (easing->isString()) e = easingFromName(easing->text);
                        if (!e) error = "keyframe " + std::to_string(k) + " has an unknown easing";
                        else key.easing = *e;
                    }
                    if (error.empty()) track.keyframes.push_back(key);
                } else {
                    error = "keyframe " + std::to_string(k) + ": " + error;
                }
            }
            if (!error.empty()) {
                reportFile(file, label + ": " + error + "; skipped");
                continue;
            }
            tl->addTrack(std::move(track));
        }
    return tl;
}

LoadedLayout buildLayout(const std::string& text, const std::string& file) {
    LoadedLayout out;
    JsonParse parsed = parseJson(text);
    if (!parsed.value) {
        reportFile(file, parsed.error);
        return out;
    }
    const JsonValue& doc = *parsed.value;
    if (!doc.isObject()) {
        reportFile(file, "not a layout (the top level is not an object)");
        return out;
    }
    if (const JsonValue* version = doc.find("version"); version && version->asInt() != 1) {
        reportFile(file, "unsupported version (this engine reads version 1)");
        return out;
    }
    for (auto& [key, value] : doc.members)
        if (key != "version" && key != "root" && key != "timeline") reportFile(file, "unknown key '" + key + "' ignored");
    const JsonValue* root = doc.find("root");
    if (!root || !root->isObject()) {
        reportFile(file, "not a layout (no \"root\" object)");
        return out;
    }
    NodeBudget budget;
    Builder builder(file, {file}, budget);
    out.root = builder.build(*root, "", 0, true);
    if (!out.root) return out;  // the root itself was bad: already logged
    if (const JsonValue* t = doc.find("timeline")) out.timeline = buildTimeline(*t, file, out.root.get());
    return out;
}

}  // namespace

LoadedLayout LayoutLoader::load(const std::string& path) {
    FileUtils& files = FileUtils::instance();
    const std::string full = files.fullPath(path);
    if (full.empty()) {
        reportFile(path, "file not found");
        return {};
    }
    auto text = files.readFile(full);
    if (!text) {
        reportFile(full, "cannot read the file");
        return {};
    }
    return buildLayout(*text, full);
}

LoadedLayout LayoutLoader::loadFromString(const std::string& json, const std::string& name) { return buildLayout(json, name); }

}  // namespace engine
