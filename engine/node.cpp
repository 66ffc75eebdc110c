// Node hierarchy, transforms and the node's forwarding to scheduler, actions and touch.
#include "engine/node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/log.h"

namespace engine {
namespace {

// Maintains the node tree and its derived values, and hands actions and schedules to the
// director's services with the node as their target. Additions and removals take effect at once
// unless a TreeTraversal is alive; then they wait in one list shared by all trees, and the
// outermost guard replays them as it ends. insertChild and detachChild do the linking and raise
// the shared version counter. These statics are unsynchronised, so tree changes must stay on one
// thread.
unsigned long nextArrival() {
    static unsigned long counter = 0;
    return ++counter;
}

unsigned long treeVersionCounter = 0;
unsigned long subtreeVersionCounter = 0;  // shared by every node, so no value comes twice

// A depth, not a flag, so that walks may nest and only the outermost one applies the queue.
int traversalDepth = 0;

// The references keep both nodes alive until the replay, even if the caller drops its own
// meanwhile.
struct PendingChange {
    enum class Kind { Add, Remove, RemoveAll } kind;
    Ref<Node> parent;
    Ref<Node> child;
    int z = 0;
    bool cleanup = true;
};
std::vector<PendingChange>& pendingChanges() {
    static std::vector<PendingChange> list;
    return list;
}

}  // namespace

// --- traversal guard ----------------------------------------------------------

TreeTraversal::TreeTraversal() { ++traversalDepth; }

// The depth drops before the replay; otherwise the calls below would queue themselves again and
// the loop would never end.
TreeTraversal::~TreeTraversal() {
    if (--traversalDepth > 0) return;
    // Applying a change may run onEnter/onExit, which may queue more; drain until empty.
    while (!pendingChanges().empty()) {
        std::vector<PendingChange> batch;
        // Swapping leaves the batch fixed while it is iterated: a nested walk started by a
        // callback may push to the shared list.
        batch.swap(pendingChanges());
        for (auto& change : batch) {
            switch (change.kind) {
                case PendingChange::Kind::Add:
                    change.parent->addChild(change.child.get(), change.z);
                    break;
                case PendingChange::Kind::Remove:
                    change.parent->removeChild(change.child.get(), change.cleanup);
                    break;
                case PendingChange::Kind::RemoveAll:
                    change.parent->removeAllChildren(change.cleanup);
                    break;
            }
        }
    }
}

bool TreeTraversal::active() { return traversalDepth > 0; }

// --- node ---------------------------------------------------------------------

Node::Node() : subtreeVersion_(++subtreeVersionCounter) {}

Node::~Node() {
    Director& director = Director::instance();
    director.scheduler().unscheduleAll(this);
    director.actionManager().removeAllActionsFromTarget(this);
    director.actionManager().forgetTarget(this);
    director.touchDispatcher().removeListenersForNode(this);
    // A child with another owner outlives this node, and its plain parent pointer must not dangle.
    for (auto& child : children_) child->setParent(nullptr);
}

// The null test lets a null child reach the overload that logs it.
void Node::addChild(Node* child) { addChild(child, child ? child->zOrder_ : 0); }

// The tag is set at once, even when the addition itself is queued or refused.
void Node::addChild(Node* child, int localZOrder, int tag) {
    if (child) child->setTag(tag);
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (child) child->setName(name);
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder) {
    if (!child) {
        log("Node::addChild: null child ignored");
        return;
    }
    // Queuing comes before the parent check, which then runs at replay: a child removed from one
    // node and added to another during a walk has no parent left when its addition is applied.
    if (TreeTraversal::active()) {
        pendingChanges().push_back({PendingChange::Kind::Add, Ref<Node>(this), Ref<Node>(child), localZOrder, true});
        return;
    }
    if (child->parent_) {
        log("Node::addChild: node '%s' already has a parent; ignored", child->name_.c_str());
        return;
    }
    // Linking comes first so that onEnter already sees the parent. Under a parent that is not
    // running, the child enters later, from the parent's own onEnter.
    insertChild(child, localZOrder);
    if (running_) child->onEnter();
}

unsigned long Node::treeVersion() { return treeVersionCounter; }

void Node::treeChangedHere() {
    ++treeVersionCounter;
    const unsigned long version = ++subtreeVersionCounter;
    for (Node* n = this; n; n = n->parent_) n->subtreeVersion_ = version;
}

void Node::setName(const std::string& name) {
    if (name == name_) return;
    treeChangedHere();
    name_ = name;
}

void Node::insertChild(Node* child, int z) {
    treeChangedHere();
    children_.emplace_back(child);
    child->parent_ = this;
    child->zOrder_ = z;
    child->arrival_ = nextArrival();
}

void Node::setLocalZOrder(int z) {
    treeChangedHere();
    zOrder_ = z;
    arrival_ = nextArrival();
}

// If the parent held the last reference, this node is destroyed before the call returns, so don't
// touch it afterwards.
void Node::removeFromParent(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    if (TreeTraversal::active()) {
        pendingChanges().push_back({PendingChange::Kind::Remove, Ref<Node>(this), Ref<Node>(child), 0, cleanup});
        return;
    }
    // Another node's child, or one already detached, is ignored, so a removal queued twice does no
    // harm.
    if (child->parent_ != this) return;
    detachChild(child, cleanup);
}

// The list is tested afresh for each child, because callbacks run by detachChild may change it.
void Node::removeAllChildren(bool cleanup) {
    if (TreeTraversal::active()) {
        pendingChanges().push_back({PendingChange::Kind::RemoveAll, Ref<Node>(this), nullptr, 0, cleanup});
        return;
    }
    while (!children_.empty()) detachChild(children_.back().get(), cleanup);
}

void Node::detachChild(Node* child, bool cleanup) {
    treeChangedHere();
    Ref<Node> keep(child);  // the child may have no other owner
    if (child->running_) child->onExit();
    if (cleanup) child->cleanup();
    child->parent_ = nullptr;
    auto it = std::find(children_.begin(), children_.end(), keep);
    if (it != children_.end()) children_.erase(it);
}

std::vector<Node*> Node::getChildrenInDrawOrder() const {
    std::vector<Node*> out;
    out.reserve(children_.size());
    for (auto& c : children_) out.push_back(c.get());
    // Arrival numbers differ between siblings, so ties cannot occur and an unstable sort suffices.
    // Pairs of z and arrival (0,5), (0,3), (-1,9) come out as (-1,9), (0,3), (0,5).
    std::sort(out.begin(), out.end(), [](const Node* a, const Node* b) {
        if (a->zOrder_ != b->zOrder_) return a->zOrder_ < b->zOrder_;
        return a->arrival_ < b->arrival_;
    });
    return out;
}

// Looks at direct children only; among equal names the one added first wins.
Node* Node::getChildByName(const std::string& name) const {
    for (auto& c : children_)
        if (c->name_ == name) return c.get();
    return nullptr;
}

Node* Node::getChildByTag(int tag) const {
    for (auto& c : children_)
        if (c->tag_ == tag) return c.get();
    return nullptr;
}

// The climb starts at the parent, so a node is not its own ancestor, and null gives false.
bool Node::isAncestorOf(const Node* other) const {
    for (const Node* n = other ? other->parent_ : nullptr; n; n = n->parent_)
        if (n == this) return true;
    return false;
}

// Worked out once from the parent's present size: (0.5, 0.25) in 200 by 100 gives (100, 25). A
// later resize or change of parent does not move the node.
void Node::setNormalizedPosition(Vec2 fraction) {
    Size ps = parent_ ? parent_->getContentSize() : Size();
    setPosition(Vec2(fraction.x * ps.width, fraction.y * ps.height));
}

Affine Node::nodeToParentTransform() const {
    float c = 1, s = 0;  // most nodes never turn: skip the trigonometry for them
    if (rotation_ != 0) {
        // The sign turns clockwise degrees into the counter-clockwise angle of the formulas: at
        // 90, s is -1 and the x axis maps to (0, -1).
        const double radians = -static_cast<double>(rotation_) * std::numbers::pi / 180.0;
        c = static_cast<float>(std::cos(radians));
        s = static_cast<float>(std::sin(radians));
    }
    // With scale 2, no rotation, anchor point (10, 0) and position (100, 0), tx is 100 - 20 = 80,
    // so the anchor lands at 80 + 20 = 100.
    const Vec2 ap = getAnchorPointInPoints();
    Affine t;
    t.a = c * scaleX_;
    t.b = s * scaleX_;
    t.c = -s * scaleY_;
    t.d = c * scaleY_;
    // Translate so the anchor point lands on the position.
    t.tx = position_.x - (t.a * ap.x + t.c * ap.y);
    t.ty = position_.y - (t.b * ap.x + t.d * ap.y);
    return t;
}

Affine Node::nodeToWorldTransform() const {
    Affine t = nodeToParentTransform();
    // Each ancestor multiplies from the left, up to the root. Nothing is cached, so the cost grows
    // with depth.
    for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform() * t;
    return t;
}

Rect Node::getBoundingBox() const { return transformedHull(nodeToParentTransform(), size_); }

// The climb stops at the first ancestor that does not cascade, even if higher ones do. Each step
// rounds down: 128 under a cascading 128 gives 16384 / 255 = 64.
uint8_t Node::getDisplayedOpacity() const {
    unsigned value = opacity_;
    for (const Node* p = parent_; p && p->cascadeOpacity_; p = p->parent_) value = value * p->opacity_ / 255;
    return static_cast<uint8_t>(value);
}

Color3B Node::getDisplayedColor() const {
    unsigned r = color_.r, g = color_.g, b = color_.b;
    for (const Node* p = parent_; p && p->cascadeColor_; p = p->parent_) {
        r = r * p->color_.r / 255;
        g = g * p->color_.g / 255;
        b = b * p->color_.b / 255;
    }
    return {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
}

void Node::onEnter() {
    // Set before the children enter, so a child added by one of their callbacks enters at once
    // through addChild.
    running_ = true;
    Director& director = Director::instance();
    director.scheduler().resumeTarget(this);
    director.actionManager().resumeTarget(this);
    // Copy: a child's onEnter may change this list.
    std::vector<Ref<Node>> kids = children_;
    // The copy may hold children that have since left or already entered; both are skipped, so
    // none enters twice.
    for (auto& c : kids)
        if (c->parent_ == this && !c->running_) c->onEnter();
}

// Pauses and removes nothing, so a node taken out with cleanup false resumes its actions and
// schedules when it enters again.
void Node::onExit() {
    running_ = false;
    Director& director = Director::instance();
    director.scheduler().pauseTarget(this);
    director.actionManager().pauseTarget(this);
    std::vector<Ref<Node>> kids = children_;
    for (auto& c : kids)
        if (c->parent_ == this && c->running_) c->onExit();
}

void Node::cleanup() {
    Director& director = Director::instance();
    director.actionManager().removeAllActionsFromTarget(this);
    director.scheduler().unscheduleAll(this);
    director.touchDispatcher().removeListenersForNode(this);
    std::vector<Ref<Node>> kids = children_;
    for (auto& c : kids) c->cleanup();
}

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // Started paused while the node is not running; onEnter resumes it. The schedule methods below
    // pass the same flag.
    Director::instance().actionManager().addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() { Director::instance().actionManager().removeAllActionsFromTarget(this); }
// Only the action is passed on, without this node as a target to match.
void Node::stopAction(Action* action) { Director::instance().actionManager().removeAction(action); }
void Node::stopActionByTag(int tag) { Director::instance().actionManager().removeActionByTag(tag, this); }
void Node::stopAllActionsByTag(int tag) { Director::instance().actionManager().removeAllActionsByTag(tag, this); }
Action* Node::getActionByTag(int tag) const { return Director::instance().actionManager().getActionByTag(tag, this); }
size_t Node::getNumberOfRunningActions() const {
    return Director::instance().actionManager().numberOfRunningActions(this);
}

void Node::schedule(ScheduleCallback callback, float interval, const std::string& key) {
    Director::instance().scheduler().schedule(this, key, std::move(callback), interval, !running_);
}

void Node::scheduleOnce(ScheduleCallback callback, float delay, const std::string& key) {
    Director::instance().scheduler().scheduleOnce(this, key, std::move(callback), delay, !running_);
}

void Node::unschedule(const std::string& key) { Director::instance().scheduler().unschedule(this, key); }
bool Node::isScheduled(const std::string& key) const { return Director::instance().scheduler().isScheduled(this, key); }
void Node::scheduleUpdate() { Director::instance().scheduler().scheduleUpdate(this, !running_); }
void Node::unscheduleUpdate() { Director::instance().scheduler().unscheduleUpdate(this); }
void Node::unscheduleAllCallbacks() { Director::instance().scheduler().unscheduleAll(this); }

void Node::visitTree(const std::function<void(Node*)>& visitor) {
    // Removed children stay owned by their parents until the guard ends, so the plain pointers in
    // each level's list stay valid during the walk.
    TreeTraversal guard;
    std::function<void(Node*)> walk = [&](Node* n) {
        visitor(n);
        for (Node* c : n->getChildrenInDrawOrder()) walk(c);
    };
    walk(this);
}

// With a zero anchor the scene's origin lies at its position, whatever its size.
Scene::Scene() { setAnchorPoint({0, 0}); }

}  // namespace engine
