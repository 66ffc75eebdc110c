// Scene-graph node: hierarchy, transform, colour and opacity, z-order, names and tags,
// plus the node's entry points to the director's scheduler and action manager.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/ref.h"

namespace engine {

class Action;
class DrawList;
struct DrawContext;

inline constexpr int kInvalidTag = -1;

class Node : public RefCounted {
public:
    Node();
    ~Node() override;
    static Ref<Node> create() { return make<Node>(); }

    // --- hierarchy -------------------------------------------------------
    // The parent holds a reference to each child. While a tree traversal is running
    // (see TreeTraversal), additions and removals are queued and applied after it.
    void addChild(Node* child);
    void addChild(Node* child, int localZOrder);
    void addChild(Node* child, int localZOrder, int tag);
    void addChild(Node* child, int localZOrder, const std::string& name);
    // cleanup stops the node's actions, schedules and touch listeners, recursively.
    void removeFromParent(bool cleanup = true);
    void removeChild(Node* child, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    Node* getParent() const { return parent_; }
    // Children in the order they were added.
    const std::vector<Ref<Node>>& getChildren() const { return children_; }
    // Children sorted by z-order, insertion order breaking ties.
    std::vector<Node*> getChildrenInDrawOrder() const;
    Node* getChildByName(const std::string& name) const;
    Node* getChildByTag(int tag) const;
    bool isAncestorOf(const Node* other) const;

    // --- identity --------------------------------------------------------
    const std::string& getName() const { return name_; }
    // A new name changes the tree version too: paths by name may now lead elsewhere.
    void setName(const std::string& name);
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    // --- geometry --------------------------------------------------------
    const Vec2& getPosition() const { return position_; }
    virtual void setPosition(Vec2 p) { position_ = p; }
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    // Position given as a fraction of the parent's content size.
    void setNormalizedPosition(Vec2 fraction);

    const Vec2& getAnchorPoint() const { return anchor_; }
    void setAnchorPoint(Vec2 a) { anchor_ = a; }
    Vec2 getAnchorPointInPoints() const { return {anchor_.x * size_.width, anchor_.y * size_.height}; }
    const Size& getContentSize() const { return size_; }
    virtual void setContentSize(Size s) { size_ = s; }

    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScale(float sx, float sy) { scaleX_ = sx; scaleY_ = sy; }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    // Degrees, clockwise.
    float getRotation() const { return rotation_; }
    void setRotation(float degrees) { rotation_ = degrees; }

    // Parent space <- node space.
    Affine nodeToParentTransform() const;
    Affine nodeToWorldTransform() const;
    Affine worldToNodeTransform() const { return nodeToWorldTransform().inverse(); }
    Vec2 convertToWorldSpace(Vec2 nodePoint) const { return nodeToWorldTransform().apply(nodePoint); }
    Vec2 convertToNodeSpace(Vec2 worldPoint) const { return worldToNodeTransform().apply(worldPoint); }
    // Rectangle of the content in the parent's space (axis-aligned hull).
    Rect getBoundingBox() const;

    // --- look ------------------------------------------------------------
    bool isVisible() const { return visible_; }
    virtual void setVisible(bool v) { visible_ = v; }
    uint8_t getOpacity() const { return opacity_; }
    virtual void setOpacity(uint8_t o) { opacity_ = o; }
    // Own opacity times the opacity passed down by ancestors that cascade theirs.
    uint8_t getDisplayedOpacity() const;
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeOpacityEnabled(bool on) { cascadeOpacity_ = on; }
    const Color3B& getColor() const { return color_; }
    virtual void setColor(Color3B c) { color_ = c; }
    Color3B getDisplayedColor() const;
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    void setCascadeColorEnabled(bool on) { cascadeColor_ = on; }

    int getLocalZOrder() const { return zOrder_; }
    void setLocalZOrder(int z);
    unsigned long getOrderOfArrival() const { return arrival_; }
    // Changes whenever any node anywhere gains or loses a child, changes its z-order or is
    // renamed, so what is derived from the tree (the touch listeners' order, the nodes a
    // timeline's tracks name) is made again only then.
    static unsigned long treeVersion();
    // The same for this node's own subtree: changes whenever it or a node under it gains or
    // loses a child, changes its z-order or is renamed, and only then. Values are never
    // reused, by this node or any other, so a node made where a dropped one was has another.
    unsigned long subtreeVersion() const { return subtreeVersion_; }

    // --- lifecycle -------------------------------------------------------
    // True while the node is part of the running scene; actions and schedules run only then.
    bool isRunning() const { return running_; }
    virtual void onEnter();
    virtual void onExit();
    // Stops actions, schedules and touch listeners of this node and its subtree.
    void cleanup();

    // --- actions ---------------------------------------------------------
    Action* runAction(Action* action);
    template <class A>
    A* runAction(const Ref<A>& action) {
        runAction(static_cast<Action*>(action.get()));
        return action.get();
    }
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- schedules -------------------------------------------------------
    using ScheduleCallback = std::function<void(float dt)>;
    // Every `interval` seconds (0 = every frame) under `key`. Scheduling a key that is
    // already scheduled on this node keeps its callback and only takes the new interval.
    void schedule(ScheduleCallback callback, float interval, const std::string& key);
    // Once after `delay` seconds under `key`. A key still pending on this node keeps its
    // first callback; its timer restarts with the new delay.
    void scheduleOnce(ScheduleCallback callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    // Calls update(dt) every frame.
    void scheduleUpdate();
    void unscheduleUpdate();
    void unscheduleAllCallbacks();
    virtual void update(float dt) { (void)dt; }

    // Whether the children are drawn only inside this node's content rectangle.
    virtual bool clipsChildren() const { return false; }

    // Adds this node's own quads (not its children's) to a frame's draw list.
    virtual void draw(DrawList& out, const DrawContext& context) const {
        (void)out;
        (void)context;
    }

    // Walks the subtree depth-first, pre-order, in draw order; tree changes made by the
    // visitor are applied after the walk.
    void visitTree(const std::function<void(Node*)>& visitor);

private:
    void insertChild(Node* child, int z);
    void detachChild(Node* child, bool cleanup);
    void setParent(Node* p) { parent_ = p; }
    // Counts a change of the tree at this node: its subtree's and each ancestor's version.
    void treeChangedHere();

    Node* parent_ = nullptr;
    std::vector<Ref<Node>> children_;
    std::string name_;
    int tag_ = kInvalidTag;
    Vec2 position_;
    Vec2 anchor_;
    Size size_;
    float scaleX_ = 1, scaleY_ = 1, rotation_ = 0;
    bool visible_ = true;
    uint8_t opacity_ = 255;
    Color3B color_ = kWhite;
    bool cascadeOpacity_ = false, cascadeColor_ = false;
    int zOrder_ = 0;
    unsigned long arrival_ = 0;
    bool running_ = false;
    // Where the action manager keeps this node's actions; -1 while it keeps none.
    int actionSlot_ = -1;
    unsigned long subtreeVersion_;

    friend class TreeTraversal;
    friend class ActionManager;
};

// Marks a walk over the tree: while any is alive, addChild/removeChild are queued.
class TreeTraversal {
public:
    TreeTraversal();
    ~TreeTraversal();
    TreeTraversal(const TreeTraversal&) = delete;
    TreeTraversal& operator=(const TreeTraversal&) = delete;
    static bool active();
};

// The root of what the director runs.
class Scene : public Node {
public:
    Scene();
    static Ref<Scene> create() { return make<Scene>(); }
};

}  // namespace engine
