// Timed actions that change a node over time: moves, scales, fades, blinks, delays,
// sequences, spawns, repeats, easing, calls, frame animations and removal.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/math.h"
#include "engine/node.h"
#include "engine/pooled_memory.h"
#include "engine/ref.h"
#include "engine/sprite.h"

namespace engine {

class Action : public RefCounted {
public:
    // Actions are made and dropped by the dozen every turn: their memory is kept for reuse
    // (engine/pooled_memory.h). Each is still made and destroyed as any object is.
    static void* operator new(size_t bytes) { return pooled_memory::take(bytes); }
    static void operator delete(void* block, size_t bytes) noexcept { pooled_memory::give(block, bytes); }

    virtual Ref<Action> clone() const = 0;
    // Stores a bare pointer and takes no reference to the node, so whoever drives the action must
    // keep the node alive until stop().
    virtual void startWithTarget(Node* target) { target_ = target; }
    // After this getTarget() is null, and an update() that tests target_, as in Show and Hide,
    // changes nothing.
    virtual void stop() { target_ = nullptr; }
    // Advances by dt seconds of frame time.
    virtual void step(float dt) = 0;
    // ActionManager::update asks this right after step() and, once it is true, calls stop() in the
    // same frame.
    virtual bool isDone() const = 0;
    Node* getTarget() const { return target_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Node* target_ = nullptr;
    // Actions that were never given a tag share this value, so a search for kInvalidTag matches
    // whichever of them comes first.
    int tag_ = kInvalidTag;
};

// An action with a known duration. update(t) puts the target at fraction t in [0, 1].
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    virtual void update(float t) = 0;
    // The action that undoes this one from where it ends; never null.
    virtual Ref<FiniteTimeAction> reverse() const = 0;
    // A Ref<FiniteTimeAction> is not a covariant return type for Ref<Action>, so the finite
    // classes override cloneFinite() and this one line converts the result.
    Ref<Action> clone() const override { return cloneFinite(); }
    // The inline versions below go through create() with the settings only: target, elapsed time
    // and tag are not carried over to the copy.
    virtual Ref<FiniteTimeAction> cloneFinite() const = 0;

protected:
    // A negative duration becomes 0, so create(-2, ...) gives an action with no length instead of
    // one that runs backwards.
    explicit FiniteTimeAction(float duration) : duration_(duration < 0 ? 0 : duration) {}
    float duration_;
};

// Runs over its duration; done once the frame time reaches it.
class IntervalAction : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    double getElapsed() const { return elapsed_; }

protected:
    explicit IntervalAction(float duration) : FiniteTimeAction(duration) {}
    // Double although dt is a float: at 3600 seconds neighbouring floats are already about 0.00024
    // apart, which would eat into small frame steps.
    double elapsed_ = 0;
};

// Happens at once, on its first step.
class InstantAction : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    // Rests on a flag, not on the duration: that is 0, so comparing times would call the action
    // done before its first step.
    bool isDone() const override { return done_; }

protected:
    InstantAction() : FiniteTimeAction(0) {}
    bool done_ = false;
};

// --- position ---------------------------------------------------------------

// Moves by a delta. Concurrent moves on one node add up: each applies only its own change.
class MoveBy : public IntervalAction {
public:
    static Ref<MoveBy> create(float duration, Vec2 delta) { return Ref<MoveBy>(new MoveBy(duration, delta)); }
    void startWithTarget(Node* target) override;
    void update(float t) override;
    // Same duration, opposite delta: (30, -10) gives (-30, 10). It needs no start position, so it
    // may be called before the action has run.
    Ref<FiniteTimeAction> reverse() const override { return create(duration_, Vec2() - delta_); }
    Ref<FiniteTimeAction> cloneFinite() const override { return create(duration_, delta_); }

protected:
    MoveBy(float duration, Vec2 delta) : IntervalAction(duration), delta_(delta) {}
    Vec2 delta_;
    // State of one run. cloneFinite() passes on only the duration and the delta, so a copy takes
    // its own start from its own target.
    Vec2 start_;
    Vec2 previous_;
};

class MoveTo : public MoveBy {
public:
    static Ref<MoveTo> create(float duration, Vec2 end) { return Ref<MoveTo>(new MoveTo(duration, end)); }
    // Where the next start heads for (a recycled move); a move under way keeps its path.
    void setEnd(Vec2 end) { end_ = end; }
    void startWithTarget(Node* target) override;
    // Moving back needs the start, which only exists once running: undo by the delta.
    Ref<FiniteTimeAction> reverse() const override { return MoveBy::create(duration_, Vec2() - delta_); }
    Ref<FiniteTimeAction> cloneFinite() const override { return create(duration_, end_); }

private:
    // The distance is unknown until there is a node to measure from, so the base gets a zero
    // delta. A reverse() taken before the start therefore describes a move by nothing.
    MoveTo(float duration, Vec2 end) : MoveBy(duration, Vec2()), end_(end) {}
    Vec2 end_;
};

// --- scale ------------------------------------------------------------------

class ScaleTo : public IntervalAction {
public:
    static Ref<ScaleTo> create(float duration, float sx, float sy) { return Ref<ScaleTo>(new ScaleTo(duration, sx, sy)); }
    static Ref<ScaleTo> create(float duration, float s) { return create(duration, s, s); }
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Ref<FiniteTimeAction> reverse() const override;
    Ref<FiniteTimeAction> cloneFinite() const override { return create(duration_, endX_, endY_); }

protected:
    ScaleTo(float duration, float sx, float sy) : IntervalAction(duration), endX_(sx), endY_(sy) {}
    float endX_, endY_;
    float startX_ = 1, startY_ = 1;
};

class ScaleBy : public ScaleTo {
public:
    static Ref<ScaleBy> create(float duration, float sx, float sy) { return Ref<ScaleBy>(new ScaleBy(duration, sx, sy)); }
    static Ref<ScaleBy> create(float duration, float s) { return create(duration, s, s); }
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Ref<FiniteTimeAction> reverse() const override;
    Ref<FiniteTimeAction> cloneFinite() const override { return create(duration_, byX_, byY_); }

private:
    ScaleBy(float duration, float sx, float sy) : ScaleTo(duration, sx, sy), byX_(sx), byY_(sy) {}
    // Held apart from the inherited end values, which the constructor fills with the same factors.
    // Clones are made from these, so the factors survive whatever the end values hold during a
    // run.
    float byX_, byY_;
};

// --- opacity and visibility -------------------------------------------------

class FadeTo : public IntervalAction {
public:
    // The opacity is one byte, 0 to 255; a caller's 256 would wrap round to 0.
    static Ref<FadeTo> create(float duration, uint8_t opacity) { return Ref<FadeTo>(new FadeTo(duration, opacity)); }
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Ref<FiniteTimeAction> reverse() const override;
    Ref<FiniteTimeAction> cloneFinite() const override { return create(duration_, to_); }

protected:
    FadeTo(float duration, uint8_t opacity) : IntervalAction(duration), to_(opacity) {}
    uint8_t to_;
    uint8_t from_ = 255;
};

// Plain functions, not types: the result is an ordinary FadeTo, with FadeTo's own reverse() and
// clone.
Ref<FadeTo> FadeIn(float duration);
Ref<FadeTo> FadeOut(float duration);

// Toggles visibility `times` times over the duration; restores the visibility on stop.
class Blink : public IntervalAction {
public:
    static Ref<Blink> create(float duration, int times) { return Ref<Blink>(new Blink(duration, times)); }
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    // Toggling has no direction, so a fresh copy serves as the reverse.
    Ref<FiniteTimeAction> reverse() const override { return cloneFinite(); }
    Ref<FiniteTimeAction> cloneFinite() const override { return create(duration_, times_); }

private:
    // At least one blink: both 0 and -3 become 1, so times_ can be divided by.
    Blink(float duration, int times) : IntervalAction(duration), times_(times < 1 ? 1 : times) {}
    int times_;
    bool originalVisible_ = true;
};

// Writes nothing to its target; the timing inherited from IntervalAction is all it needs to hold a
// place in a sequence.
class DelayTime : public IntervalAction {
public:
    static Ref<DelayTime> create(float duration) { return Ref<DelayTime>(new DelayTime(duration)); }
    void update(float) override {}
    Ref<FiniteTimeAction> reverse() const override { return cloneFinite(); }
    Ref<FiniteTimeAction> cloneFinite() const override { return create(duration_); }

private:
    explicit DelayTime(float duration) : IntervalAction(duration) {}
};

// --- composition ------------------------------------------------------------

// The actions of a sequence or a spawn, in order.
using ActionList = std::vector<Ref<FiniteTimeAction>, PooledAllocator<Ref<FiniteTimeAction>>>;

// One after another; an instant action right after a finished one runs in the same frame.
class Sequence : public IntervalAction {
public:
    static Ref<Sequence> create(ActionList actions);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Ref<FiniteTimeAction> reverse() const override;
    Ref<FiniteTimeAction> cloneFinite() const override;

private:
    explicit Sequence(ActionList actions, float duration)
        : IntervalAction(duration), actions_(std::move(actions)) {}
    ActionList actions_;
    size_t current_ = 0;
    bool currentStarted_ = false;
    double currentStart_ = 0;
};

// All at once; lasts as long as the longest.
class Spawn : public IntervalAction {
public:
    static Ref<Spawn> create(ActionList actions);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Ref<FiniteTimeAction> reverse() const override;
    Ref<FiniteTimeAction> cloneFinite() const override;

private:
    Spawn(ActionList actions, float duration);
    ActionList actions_;
    std::vector<bool, PooledAllocator<bool>> finished_;
};

// Restarts the inner action each time it ends; never done.
class RepeatForever : public Action {
public:
    // Only interval actions are accepted, which keeps out instant ones that have no length to
    // repeat. The result is not a FiniteTimeAction, so it cannot be put into a sequence or spawn.
    static Ref<RepeatForever> create(Ref<IntervalAction> inner) { return Ref<RepeatForever>(new RepeatForever(std::move(inner))); }
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void stop() override;
    // ActionManager::update therefore never retires it; it runs until it is removed.
    bool isDone() const override { return false; }
    Ref<Action> clone() const override;

private:
    explicit RepeatForever(Ref<IntervalAction> inner) : inner_(std::move(inner)) {}
    Ref<IntervalAction> inner_;
};

// --- easing -----------------------------------------------------------------

enum class EaseKind { CubicIn, CubicOut, CubicInOut };
float easeValue(EaseKind kind, float t);

class Ease : public IntervalAction {
public:
    static Ref<Ease> create(EaseKind kind, Ref<IntervalAction> inner);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Ref<FiniteTimeAction> reverse() const override;
    Ref<FiniteTimeAction> cloneFinite() const override;

private:
    // The base is initialised before the members, so the duration is read before inner is moved
    // from. inner must not be null here.
    Ease(EaseKind kind, Ref<IntervalAction> inner)
        : IntervalAction(inner->getDuration()), kind_(kind), inner_(std::move(inner)) {}
    EaseKind kind_;
    Ref<IntervalAction> inner_;
};

inline Ref<Ease> EaseCubicIn(Ref<IntervalAction> a) { return Ease::create(EaseKind::CubicIn, std::move(a)); }
inline Ref<Ease> EaseCubicOut(Ref<IntervalAction> a) { return Ease::create(EaseKind::CubicOut, std::move(a)); }
inline Ref<Ease> EaseCubicInOut(Ref<IntervalAction> a) { return Ease::create(EaseKind::CubicInOut, std::move(a)); }

// --- instant ----------------------------------------------------------------

class CallFunc : public InstantAction {
public:
    static Ref<CallFunc> create(std::function<void()> fn) { return Ref<CallFunc>(new CallFunc(std::move(fn))); }
    void update(float t) override;
    Ref<FiniteTimeAction> reverse() const override { return cloneFinite(); }
    // Copies the function object: values it captured are duplicated, while what it captured by
    // pointer or reference is shared with the original.
    Ref<FiniteTimeAction> cloneFinite() const override { return create(fn_); }

private:
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
    std::function<void()> fn_;
};

// Calls a function with the node it runs on: one such action can serve any node, so a
// recipe holding it is the same for every node (ActionRecycler).
class CallWithTarget : public InstantAction {
public:
    static Ref<CallWithTarget> create(std::function<void(Node*)> fn) { return Ref<CallWithTarget>(new CallWithTarget(std::move(fn))); }
    void update(float t) override;
    Ref<FiniteTimeAction> reverse() const override { return cloneFinite(); }
    Ref<FiniteTimeAction> cloneFinite() const override { return create(fn_); }

private:
    explicit CallWithTarget(std::function<void(Node*)> fn) : fn_(std::move(fn)) {}
    std::function<void(Node*)> fn_;
};

// Can run on the very node it removes because ActionManager::update holds a reference to that node
// while stepping its actions.
class RemoveSelf : public InstantAction {
public:
    static Ref<RemoveSelf> create(bool cleanup = true) { return Ref<RemoveSelf>(new RemoveSelf(cleanup)); }
    void update(float t) override;
    // A removal cannot be undone from here, so the reverse is another removal.
    Ref<FiniteTimeAction> reverse() const override { return cloneFinite(); }
    Ref<FiniteTimeAction> cloneFinite() const override { return create(cleanup_); }

private:
    explicit RemoveSelf(bool cleanup) : cleanup_(cleanup) {}
    bool cleanup_;
};

class Show : public InstantAction {
public:
    static Ref<Show> create() { return Ref<Show>(new Show()); }
    void update(float) override { if (target_) target_->setVisible(true); }
    // Only declared here because Hide is not yet a complete type; Hide can define its own reverse
    // inline since Show comes first.
    Ref<FiniteTimeAction> reverse() const override;
    Ref<FiniteTimeAction> cloneFinite() const override { return create(); }
};

class Hide : public InstantAction {
public:
    static Ref<Hide> create() { return Ref<Hide>(new Hide()); }
    void update(float) override { if (target_) target_->setVisible(false); }
    Ref<FiniteTimeAction> reverse() const override { return Show::create(); }
    Ref<FiniteTimeAction> cloneFinite() const override { return create(); }
};

// --- frame animation ----------------------------------------------------------

// Shows the animation's frames in turn on a sprite target; other targets are left alone.
class Animate : public IntervalAction {
public:
    static Ref<Animate> create(Ref<Animation> animation);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Ref<FiniteTimeAction> reverse() const override;
    // The copy shares the Animation object and keeps only its own playing state, so a change to
    // the animation's frames reaches both.
    Ref<FiniteTimeAction> cloneFinite() const override { return create(animation_); }
    Animation* getAnimation() const { return animation_.get(); }

private:
    Animate(Ref<Animation> animation, float duration);
    Ref<Animation> animation_;
    // -1 matches no frame index, so frame 0 counts as a change when it is first due.
    int lastFrame_ = -1;
};

// Shorthands for building sequences and spawns. The list is built in place, the given
// references moved into it where they can be.
template <class... A>
ActionList finiteActions(A&&... actions) {
    ActionList list;
    list.reserve(sizeof...(A));
    (list.emplace_back(std::forward<A>(actions)), ...);
    return list;
}
template <class... A>
Ref<Sequence> sequence(A&&... actions) {
    return Sequence::create(finiteActions(std::forward<A>(actions)...));
}
template <class... A>
Ref<Spawn> spawn(A&&... actions) {
    return Spawn::create(finiteActions(std::forward<A>(actions)...));
}

}  // namespace engine
