// Building node trees from layout JSON, one reader per node type, with a log line for every
// problem.
#include "engine/content/layout_node_reader.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <set>
#include <vector>

#include "engine/content/bitmap_font_label.h"
#include "engine/content/button.h"
#include "engine/content/file_utils.h"
#include "engine/content/layout_fields.h"
#include "engine/content/layout_loader.h"
#include "engine/content/panel.h"
#include "engine/content/particle_system.h"
#include "engine/content/picture.h"
#include "engine/content/progress_bar.h"
#include "engine/content/text_label.h"
#include "engine/log.h"
#include "engine/sprite.h"

namespace engine {
namespace {

// The node types a layout's "type" names.
enum class NodeType { Node, Sprite, Panel, Button, Text, BitmapFont, ProgressBar, Particle, Layout };

// One row of the type table: findNodeType picks it by name, Builder::build checks the object's
// keys against its set, and its type chooses the reader in readTyped.
struct NodeTypeInfo {
    NodeType type;
    const char* name;             // as written in the file
    std::set<std::string> keys;  // the keys this type reads beyond the common ones
};

// A key that a reader takes must also stand in its row here. If it is left out, the value is still
// read but build logs the key as unknown and ignored, which misleads whoever edits the layout.
const NodeTypeInfo kNodeTypes[] = {
    {NodeType::Node, "node", {}},
    {NodeType::Sprite, "sprite", {"picture", "blend"}},
    {NodeType::Panel, "panel", {"clip", "background", "backgroundOpacity"}},
    {NodeType::Button, "button", {"normal", "pressed", "disabled", "title", "titleFont", "titleSize", "titleColor", "enabled", "swallowTouches"}},
    {NodeType::Text, "text", {"text", "font", "fontSize", "align", "box", "fitWidth", "outlineColor", "outlineWidth"}},
    {NodeType::BitmapFont, "bitmapfont", {"text", "font", "align", "fitWidth"}},
    {NodeType::ProgressBar, "progressbar", {"picture", "percent", "direction"}},
    {NodeType::Particle, "particle", {"file", "autoStart"}},
    {NodeType::Layout, "layout", {"file"}},
};

// Keys accepted on nodes of every type. build handles "type" and "children" itself and also takes
// "name" for log paths; applyCommon reads the others.
const std::set<std::string> kCommonKeys = {"type", "name", "position", "anchor", "size", "scale", "rotation", "opacity", "color",
                                           "visible", "z", "tag", "cascadeOpacity", "cascadeColor", "children"};

// The match is exact, so "Sprite" does not find "sprite". The pointer leads into the constant
// table and so stays valid; null means the name is unknown, and build then leaves the node out.
const NodeTypeInfo* findNodeType(const std::string& name) {
    for (const NodeTypeInfo& info : kNodeTypes)
        if (name == info.name) return &info;
    return nullptr;
}

// A reader's refusal: the node is left out with this reason.
Ref<Node> refuse(std::string& error, std::string why) {
    // The empty Ref tells build to drop the node, and build logs the text put in `error` here.
    // Readers can thus refuse in one return statement.
    error = std::move(why);
    return nullptr;
}

// Nodes still to be had in one load, shared by the nested layouts it builds.
struct NodeBudget {
    // Counted down by build for each object it starts on, across the outer layout and its nested
    // ones, so nesting cannot multiply the limit.
    int left = LayoutLoader::kMaxNodes;
    // Set with the first refusal, so a huge layout gives one log line about the limit and not one
    // for each node beyond it.
    bool reported = false;
};

// Turns one layout file's JSON into nodes. build makes the node through readTyped, lays the common
// keys over it with applyCommon, then recurses into the children. A nested layout gets a Builder
// of its own with a longer file stack but the same budget. A wrong key drops the node together
// with its children, while a missing picture, font or particle file is logged and the node stays.
class Builder {
public:
    // `stack` lists the layout files now open, outermost first, ending with the one being read.
    // The budget is held by reference and must outlive the builder.
    Builder(std::string file, std::vector<std::string> stack, NodeBudget& budget)
        : file_(std::move(file)), stack_(std::move(stack)), budget_(budget) {}

    // Returns null when this node is left out; the caller then goes on with its siblings. `index`
    // is the position in the parent's array and appears in log paths when the node has no name, so
    // the third child of "menu" without a name is logged as "menu/#2".
    Ref<Node> build(const JsonValue& v, const std::string& parentPath, size_t index, bool isRoot) {
        std::string path = parentPath.empty() ? "" : parentPath + "/";
        if (!v.isObject()) {
            report(path + "#" + std::to_string(index), "not an object; left out");
            return nullptr;
        }
        // The name is looked up directly, ahead of the checked field reading, because the log
        // lines below need the path. A name that is not a string counts as none here.
        const JsonValue* nameValue = v.find("name");
        const std::string name = nameValue && nameValue->isString() ? nameValue->text : "";
        path += name.empty() ? (isRoot ? std::string("<root>") : "#" + std::to_string(index)) : name;
        // This comes before any node is created, so a spent budget also stops the recursion into
        // this object's children.
        if (budget_.left <= 0) {
            if (!budget_.reported) report(path, "more than %d nodes in one load; this node and the rest left out", LayoutLoader::kMaxNodes);
            budget_.reported = true;
            return nullptr;
        }
        // Taken before the type and keys are checked, so an object that is refused further down
        // has still used up one node. Values that are not objects returned earlier and cost
        // nothing.
        --budget_.left;

        std::string error;
        // The field reader is given `error` to fill, which is why the failing reads below can hand
        // the same string to bad.
        LayoutFields f(v, error);
        std::string typeName = "node";
        if (!f.string("type", typeName)) return bad(path, error);
        const NodeTypeInfo* info = findNodeType(typeName);
        if (!info) return bad(path, "unknown type '" + typeName + "'");
        // Unknown keys are only reported. The node is still built, so a misspelt key costs its own
        // setting and nothing else.
        for (auto& [key, value] : v.members)
            if (!kCommonKeys.count(key) && !info->keys.count(key)) report(path, "unknown key '%s' ignored", key.c_str());

        // The type's own keys come first because applyCommon takes its starting values from the
        // finished node, such as the root of a nested layout.
        Ref<Node> node = readTyped(info->type, f, path, error);
        if (!node) return bad(path, error);
        if (!applyCommon(*node, f, info->type)) return bad(path, error);

        if (const JsonValue* kids = v.find("children")) {
            // By now the node is complete, but it is still dropped: returning null lets go of the
            // local reference and the node with it.
            if (!kids->isArray()) return bad(path, "'children' must be an array");
            // Children of the root get an empty parent path, so "<root>" or the root's name does
            // not appear in theirs. That gives the same form as the timeline's paths, which also
            // start below the root. A child that comes back null is passed over, and later ones
            // keep their own index. The z order read by applyCommon is handed to addChild so that
            // it holds in the parent.
            for (size_t i = 0; i < kids->items.size(); ++i)
                if (Ref<Node> child = build(kids->items[i], isRoot ? "" : path, i, false)) node->addChild(child.get(), child->getLocalZOrder());
        }
        return node;
    }

private:
    // The attribute counts the hidden `this` as argument 1, so the format is 3 and its values
    // start at 4. With that, the compiler can check calls against their format strings.
    __attribute__((format(printf, 3, 4))) void report(const std::string& path, const char* format, ...) const {
        va_list args;
        va_start(args, format);
        char buffer[512];
        // vsnprintf cuts the text at 511 characters plus the ending zero, so a very long name from
        // the file shortens the message and cannot overrun the buffer.
        std::vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        log("layout '%s': node '%s': %s", file_.c_str(), path.c_str(), buffer);
    }

    Ref<Node> bad(const std::string& path, const std::string& why) const {
        // The reason goes through "%s" and not in as the format, because it may hold text from the
        // file: a type named "50%d" must print as it is.
        report(path, "%s; left out", why.c_str());
        return nullptr;
    }

    // The picture, looked for through the search paths and then beside the layout file.
    Ref<SpriteFrame> picture(const std::string& name) const {
        // The name as given wins over a file beside the layout. For "ok.png" in "ui/menu.json",
        // findPicture is asked for "ok.png" first and for the joined "ui/ok.png" only if that
        // fails. Absolute names are not joined.
        if (Ref<SpriteFrame> f = findPicture(name)) return f;
        if (!FileUtils::isAbsolute(name) && !folder().empty()) return findPicture(FileUtils::join(folder(), name));
        return nullptr;
    }
    // The picture `name` names, logged against the node when there is none.
    Ref<SpriteFrame> pictureOrReport(const std::string& name, const std::string& path) const {
        Ref<SpriteFrame> frame = picture(name);
        if (!frame) report(path, "picture '%s' is neither a sprite frame nor an image file", name.c_str());
        return frame;
    }
    // Same order as picture, but for files, and it returns a name in every case. When neither
    // place has the file the name comes back unchanged, and the loader that is given it finds the
    // file missing.
    std::string asset(const std::string& name) const {
        if (FileUtils::instance().exists(name) || FileUtils::isAbsolute(name) || folder().empty()) return name;
        const std::string beside = FileUtils::join(folder(), name);
        return FileUtils::instance().exists(beside) ? beside : name;
    }
    // The last stack entry is the file being read, so names in a nested layout are taken relative
    // to that layout and not to the one that includes it.
    std::string folder() const { return FileUtils::directoryOf(stack_.empty() ? file_ : stack_.back()); }

    // The node for its type with the type's own keys applied; null with `error` set when a
    // key is wrong.
    Ref<Node> readTyped(NodeType type, LayoutFields& f, const std::string& path, std::string& error) {
        // There is no default case, so a compiler that warns about unhandled enum values can point
        // out a new type without a reader. The return after the switch is for a value outside the
        // enum.
        switch (type) {
            case NodeType::Node: return Node::create();
            case NodeType::Sprite: return readSprite(f, path, error);
            case NodeType::Panel: return readPanel(f);
            case NodeType::Button: return readButton(f, path);
            case NodeType::Text: return readText(f, error);
            case NodeType::BitmapFont: return readBitmapFont(f, path, error);
            case NodeType::ProgressBar: return readProgressBar(f, path, error);
            case NodeType::Particle: return readParticle(f, path, error);
            case NodeType::Layout: return readNestedLayout(f, path, error);
        }
        return nullptr;
    }

    Ref<Node> readSprite(LayoutFields& f, const std::string& path, std::string& error) const {
        std::string pic, blend = "normal";
        if (!f.string("picture", pic) || !f.string("blend", blend)) return nullptr;
        // Checked before the sprite is made. `blend` starts as "normal", so leaving the key out
        // passes.
        if (blend != "normal" && blend != "additive") return refuse(error, "'blend' must be \"normal\" or \"additive\"");
        Ref<Sprite> s = Sprite::create();
        // A picture that cannot be found does not refuse the node: it is logged and the sprite is
        // given the bare name, so its place in the tree, its children and paths through it remain.
        if (!pic.empty()) {
            if (Ref<SpriteFrame> frame = pictureOrReport(pic, path)) s->setSpriteFrame(frame);
            else s->setSpriteFrame(pic);
        }
        if (blend == "additive") s->setBlendFunc(kBlendAdditive);
        return s;
    }

    static Ref<Node> readPanel(LayoutFields& f) {
        Ref<Panel> p = Panel::create();
        bool clip = false;
        Color3B bg;
        int bgOpacity = 255;
        // The range 0 to 255 is enforced here, which is what lets the cast to uint8_t below keep
        // the value; 256 would otherwise wrap to 0.
        if (!f.boolean("clip", clip) || !f.color("background", bg) || !f.integer("backgroundOpacity", bgOpacity, 0, 255)) return nullptr;
        p->setClippingEnabled(clip);
        // Asked by key and not by value, since a colour that was left out cannot be told from one
        // that was written with the same numbers.
        if (f.get("background")) p->setBackgroundColor(bg);
        p->setBackgroundOpacity(static_cast<uint8_t>(bgOpacity));
        return p;
    }

    Ref<Node> readButton(LayoutFields& f, const std::string& path) const {
        std::string normal, pressed, disabled, title, font;
        float titleSize = 24;
        Color3B titleColor;
        bool enabled = true, swallow = true;
        if (!f.string("normal", normal) || !f.string("pressed", pressed) || !f.string("disabled", disabled) || !f.string("title", title) ||
            !f.string("titleFont", font) || !f.number("titleSize", titleSize) || !f.color("titleColor", titleColor) ||
            !f.boolean("enabled", enabled) || !f.boolean("swallowTouches", swallow))
            return nullptr;
        Ref<Button> b = make<Button>();
        // The name is set ahead of applyCommon so that the button already carries it while the
        // pictures below are loaded. applyCommon sets it again later.
        const JsonValue* n = f.get("name");
        if (n && n->isString()) b->setName(n->text);
        // Pairs each picture name with the member function that loads it, so the three states
        // share one loop. The pointers refer to the local strings and are good only within this
        // call.
        const std::pair<const std::string*, bool (Button::*)(const std::string&)> states[] = {
            {&normal, &Button::loadTextureNormal}, {&pressed, &Button::loadTexturePressed}, {&disabled, &Button::loadTextureDisabled}};
        for (auto& [name, loadState] : states) {
            // A state without a picture is skipped, leaving the button as it was made for that
            // state.
            if (name->empty()) continue;
            // Load by the found name (a file beside the layout has a longer one).
            Ref<SpriteFrame> frame = pictureOrReport(*name, path);
            (b.get()->*loadState)(frame ? frame->getName() : *name);
        }
        // One title key is enough to set up the title, even without text. With only "titleSize":
        // 30, the size becomes 30 and the text stays empty, ready for code that sets the text
        // later. With none of these keys the button's own title settings are untouched.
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

    // All values are read and checked before the label is created, so a refusal leaves nothing
    // half made.
    Ref<Node> readText(LayoutFields& f, std::string& error) const {
        std::string text, font, align = "left";
        float size = 24, boxW = 0, boxH = 0, fit = 0, outline = 0;
        Color3B outlineColor{0, 0, 0};
        if (!f.string("text", text) || !f.string("font", font) || !f.number("fontSize", size) || !f.string("align", align) ||
            !f.pair("box", boxW, boxH) || !f.number("fitWidth", fit) || !f.color("outlineColor", outlineColor) ||
            !f.number("outlineWidth", outline))
            return nullptr;
        if (fit < 0) return refuse(error, "'fitWidth' must be 0 or more");
        // Written as !(outline >= 0) because a comparison with NaN is false, so this form refuses
        // NaN as well as negative numbers. The font size test below does the same.
        if (!(outline >= 0) || outline > GlyphAtlas::kMaxOutline)
            return refuse(error, "'outlineWidth' must be from 0 to " + std::to_string(static_cast<int>(GlyphAtlas::kMaxOutline)));
        auto alignment = textAlignmentFromName(align);
        if (!alignment) return refuse(error, "'align' must be \"left\", \"center\" or \"right\"");
        if (!(size > 0) || size > 512) return refuse(error, "'fontSize' must be above 0 and at most 512");
        // An empty font name is passed on as it is and not sent through asset, which could
        // otherwise join it to the layout's folder.
        Ref<TextLabel> l = TextLabel::create(text, font.empty() ? font : asset(font), size);
        l->setAlignment(*alignment);
        l->setDimensions(Size(boxW, boxH));
        l->setFitWidth(fit);
        // An outline colour without a width above 0 therefore has no effect.
        if (outline > 0) l->setOutline(outlineColor, outline);
        return l;
    }

    Ref<Node> readBitmapFont(LayoutFields& f, const std::string& path, std::string& error) const {
        std::string text, font, align = "left";
        float fit = 0;
        if (!f.string("text", text) || !f.string("font", font) || !f.string("align", align) || !f.number("fitWidth", fit)) return nullptr;
        if (fit < 0) return refuse(error, "'fitWidth' must be 0 or more");
        auto alignment = textAlignmentFromName(align);
        if (!alignment) return refuse(error, "'align' must be \"left\", \"center\" or \"right\"");
        Ref<BitmapFontLabel> l = BitmapFontLabel::create();
        if (!font.empty()) {
            // Unlike the text label, this one is created first and then given its font, so a
            // failed load can be seen by asking for the font. The failure is logged and the label
            // kept.
            l->setFntFile(asset(font));
            if (!l->getFont()) report(path, "bitmap font '%s' missing or bad", font.c_str());
        }
        l->setAlignment(*alignment);
        l->setFitWidth(fit);
        l->setString(text);
        return l;
    }

    Ref<Node> readProgressBar(LayoutFields& f, const std::string& path, std::string& error) const {
        std::string pic, direction = "leftToRight";
        float percent = 100;
        if (!f.string("picture", pic) || !f.number("percent", percent) || !f.string("direction", direction)) return nullptr;
        // With other words refused here, the test for "leftToRight" at the end can take everything
        // else as right to left.
        if (direction != "leftToRight" && direction != "rightToLeft")
            return refuse(error, "'direction' must be \"leftToRight\" or \"rightToLeft\"");
        Ref<ProgressBar> bar = ProgressBar::create();
        if (!pic.empty()) {
            // Without a frame the bar gets no texture, where a sprite would still be given the
            // name. Percent and direction are set either way.
            if (Ref<SpriteFrame> frame = pictureOrReport(pic, path)) bar->loadTexture(frame->getName());
        }
        bar->setPercent(percent);
        bar->setDirection(direction == "leftToRight" ? ProgressBar::Direction::LeftToRight : ProgressBar::Direction::RightToLeft);
        return bar;
    }

    // Leaving out "file" refuses the node, but a file that will not load gives a plain node. The
    // common keys and children then still apply, and timeline paths through the node still find
    // it.
    Ref<Node> readParticle(LayoutFields& f, const std::string& path, std::string& error) const {
        std::string file;
        bool autoStart = false;
        if (!f.string("file", file) || !f.boolean("autoStart", autoStart)) return nullptr;
        if (file.empty()) return refuse(error, "'file' is required");
        Ref<ParticleSystem> p = ParticleSystem::create(asset(file));
        if (!p) {
            report(path, "particle file '%s' missing or bad; a plain node stands in", file.c_str());
            return Node::create();
        }
        if (autoStart) p->resetSystem();
        return p;
    }

    // The nested root itself becomes this node, with no wrapper around it. Common keys of the
    // including object are then laid over it and that object's children are added to its own.
    Ref<Node> readNestedLayout(LayoutFields& f, const std::string& path, std::string& error) {
        std::string file;
        if (!f.string("file", file)) return nullptr;
        if (file.empty()) return refuse(error, "'file' is required");
        Ref<Node> nested = nestedRoot(file, path);
        return nested ? nested : Node::create();
    }

    // Null means that no nested tree could be had, and readNestedLayout puts a plain node in its
    // place.
    Ref<Node> nestedRoot(const std::string& file, const std::string& path) {
        FileUtils& files = FileUtils::instance();
        // The full path is what the stack stores for nested files, so a file reached by two
        // different relative names is still recognised.
        const std::string full = files.fullPath(asset(file));
        if (full.empty()) {
            report(path, "nested layout '%s' not found; a plain node stands in", file.c_str());
            return nullptr;
        }
        // The stack holds only files still open, so a layout may be included twice side by side
        // but not inside itself. If A includes B, B includes C and C includes B, the stack is A,
        // B, C and B is found in it. The size test counts the outermost file too.
        if (static_cast<int>(stack_.size()) >= LayoutLoader::kMaxNesting || std::find(stack_.begin(), stack_.end(), full) != stack_.end()) {
            report(path, "nested layout '%s' includes itself or nests too deep; a plain node stands in", file.c_str());
            return nullptr;
        }
        auto text = files.readFile(full);
        // An unreadable file is turned into a failed parse with its own message, so one check
        // below covers reading, parsing and a missing "root".
        JsonParse parsed = text ? parseJson(*text) : JsonParse{std::nullopt, "cannot read the file"};
        // Points into `parsed`, which must stay alive until the inner build has returned.
        const JsonValue* root = parsed.value ? parsed.value->find("root") : nullptr;
        if (!root) {
            report(path, "nested layout '%s' unusable (%s); a plain node stands in", file.c_str(),
                   parsed.value ? "no \"root\" object" : parsed.error.c_str());
            return nullptr;
        }
        // A copy, so that this builder's own stack is unchanged when it goes on to the next
        // sibling.
        std::vector<std::string> stack = stack_;
        stack.push_back(full);
        Builder inner(full, std::move(stack), budget_);
        // Built as a root with an empty parent path: its log lines name the nested file and paths
        // within it.
        return inner.build(*root, "", 0, true);
    }

    // Each variable starts as the node's present value, so a key that is absent writes back what
    // was there. If a nested root has opacity 128 and the including object gives only "position",
    // the opacity stays 128. All keys are read before the first setter runs; false leaves the node
    // unchanged, with the reason in the `error` behind `f`.
    static bool applyCommon(Node& n, LayoutFields& f, NodeType type) {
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
        if (f.get("size") && type != NodeType::Text && type != NodeType::BitmapFont) n.setContentSize(size);
        n.setScale(sx, sy);
        n.setRotation(rotation);
        // The integer read above limited this to 0 to 255, so the cast loses nothing.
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
    // Shared with the builders of nested layouts, so a node made in one counts for all.
    NodeBudget& budget_;
};

}  // namespace

// Each call starts a fresh budget, which lives here until the whole tree is built. The file opens
// the stack, so it counts as the first nesting level and gives the folder for relative names.
Ref<Node> readLayoutNodes(const JsonValue& root, const std::string& file) {
    NodeBudget budget;
    Builder builder(file, {file}, budget);
    return builder.build(root, "", 0, true);
}

}  // namespace engine
