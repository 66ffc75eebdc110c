// Action implementations. Interval actions are driven by fraction t; composites split
// their own time among their children.
#include "engine/action.h"

#include <algorithm>
#include <cmath>

#include "engine/scheduler.h"
#include "engine/sprite.h"

namespace engine {

// --- base ---------------------------------------------------------------------

void IntervalAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
}

// Composites drive their children through update() alone, so elapsed_ advances just for an action
// that is stepped directly.
void IntervalAction::step(float dt) {
    elapsed_ += dt;
    // The tolerance absorbs rounding in the summed time. It also makes a zero duration finish on
    // its first step, before the division below could divide by zero.
    const bool done = elapsed_ >= duration_ - kTimeEpsilon;
    update(done ? 1.0f : static_cast<float>(elapsed_ / duration_));
}

bool IntervalAction::isDone() const { return elapsed_ >= duration_ - kTimeEpsilon; }

void InstantAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

// done_ is set before update(), so whatever update() calls already sees the action as finished.
void InstantAction::step(float) {
    done_ = true;
    update(1);
}

// --- move ---------------------------------------------------------------------

void MoveBy::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

// With delta (10, 0), t = 0.5 puts a node that started at 0 at x = 5. If something else then
// shifts it by 3, the next update moves start_ to 3 and the path ends at 13. This is also what
// lets two moves run on one node together.
void MoveBy::update(float t) {
    if (!target_) return;
    // Whatever else moved the node since our last update is kept on top of our path.
    const Vec2 current = target_->getPosition();
    start_ += current - previous_;
    const Vec2 next = start_ + delta_ * t;
    target_->setPosition(next);
    previous_ = next;
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // The distance is measured anew at each start, so a repeat that begins at end_ moves nothing.
    // An outside shift during the move is kept, as in MoveBy, and then the node ends off end_ by
    // that shift.
    delta_ = end_ - target->getPosition();
}

// --- scale --------------------------------------------------------------------

void ScaleTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (target_) target_->setScale(startX_ + (endX_ - startX_) * t, startY_ + (endY_ - startY_) * t);
}

Ref<FiniteTimeAction> ScaleTo::reverse() const { return ScaleTo::create(duration_, endX_, endY_); }

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // The base call must come first, because it reads the start scale used here. A start at scale
    // 2 with factor 1.5 ends at 3, and a repeat goes on from there to 4.5.
    endX_ = startX_ * byX_;
    endY_ = startY_ * byY_;
}

void ScaleBy::update(float t) { ScaleTo::update(t); }

Ref<FiniteTimeAction> ScaleBy::reverse() const {
    // A factor of 0 has no inverse, so it stays 0 instead of dividing by zero.
    return ScaleBy::create(duration_, byX_ != 0 ? 1 / byX_ : 0, byY_ != 0 ? 1 / byY_ : 0);
}

// --- fade and blink -------------------------------------------------------------

void FadeTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!target_) return;
    const float value = from_ + (static_cast<float>(to_) - from_) * t;
    // Clamped first because converting an out-of-range float to uint8_t is undefined. The fraction
    // is cut off: halfway from 0 to 255 gives 127.
    target_->setOpacity(static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f)));
}

Ref<FiniteTimeAction> FadeTo::reverse() const {
    // A fade to full is undone by a fade out and the other way round.
    return FadeTo::create(duration_, to_ == 255 ? 0 : 255);
}

Ref<FadeTo> FadeIn(float duration) { return FadeTo::create(duration, 255); }
Ref<FadeTo> FadeOut(float duration) { return FadeTo::create(duration, 0); }

void Blink::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    originalVisible_ = target->isVisible();
}

void Blink::update(float t) {
    // When stepped directly, the last update leaves visibility alone and stop() restores it.
    if (!target_ || isDone()) return;
    const float slice = 1.0f / static_cast<float>(times_);
    const float m = std::fmod(t, slice);
    // Each blink is hidden for the first half of its slice and shown for the second. With two
    // blinks a slice is 0.5, so t = 0.6 leaves m = 0.1 and hides the node.
    target_->setVisible(m > slice / 2);
}

void Blink::stop() {
    if (target_) target_->setVisible(originalVisible_);
    IntervalAction::stop();
}

// --- sequence -------------------------------------------------------------------

Ref<Sequence> Sequence::create(ActionList actions) {
    actions.erase(std::remove_if(actions.begin(), actions.end(), [](auto& a) { return !a; }), actions.end());
    double total = 0;
    for (auto& a : actions) total += a->getDuration();
    return Ref<Sequence>(new Sequence(std::move(actions), static_cast<float>(total)));
}

void Sequence::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
    currentStart_ = 0;
}

// Children start when their turn comes, so each reads the state its predecessor left. With two
// children of 0.2 s, t = 0.75 means time 0.3: the first is finished and stopped, then the second
// starts and gets 0.5. The loop lets one long frame pass through several children, and a
// zero-length child ends as soon as it is reached.
void Sequence::update(float t) {
    const double time = t >= 1.0f ? static_cast<double>(duration_) : static_cast<double>(t) * duration_;
    while (target_ && current_ < actions_.size()) {
        FiniteTimeAction* a = actions_[current_].get();
        if (!currentStarted_) {
            a->startWithTarget(target_);
            currentStarted_ = true;
        }
        const double end = currentStart_ + a->getDuration();
        // At t = 1 the remaining children all finish, even if rounding puts the summed ends
        // slightly past duration_.
        if (time >= end - kTimeEpsilon || t >= 1.0f) {
            a->update(1.0f);
            // The child may have stopped us (a call that stops the node's actions).
            if (!target_) return;
            a->stop();
            currentStart_ = end;
            ++current_;
            currentStarted_ = false;
            continue;
        }
        const double local = a->getDuration() > 0 ? (time - currentStart_) / a->getDuration() : 1.0;
        a->update(static_cast<float>(std::clamp(local, 0.0, 1.0)));
        return;
    }
}

void Sequence::stop() {
    // Just the child in progress needs stopping; earlier ones were stopped as they ended and later
    // ones never started.
    if (currentStarted_ && current_ < actions_.size()) actions_[current_]->stop();
    currentStarted_ = false;
    IntervalAction::stop();
}

Ref<FiniteTimeAction> Sequence::reverse() const {
    ActionList reversed;
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) reversed.push_back((*it)->reverse());
    return create(std::move(reversed));
}

Ref<FiniteTimeAction> Sequence::cloneFinite() const {
    ActionList copies;
    for (auto& a : actions_) copies.push_back(a->cloneFinite());
    return create(std::move(copies));
}

// --- spawn ----------------------------------------------------------------------

Spawn::Spawn(ActionList actions, float duration)
    : IntervalAction(duration), actions_(std::move(actions)), finished_(actions_.size(), false) {}

Ref<Spawn> Spawn::create(ActionList actions) {
    actions.erase(std::remove_if(actions.begin(), actions.end(), [](auto& a) { return !a; }), actions.end());
    float longest = 0;
    for (auto& a : actions) longest = std::max(longest, a->getDuration());
    return Ref<Spawn>(new Spawn(std::move(actions), longest));
}

void Spawn::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    std::fill(finished_.begin(), finished_.end(), false);
    // Unlike a sequence, all children start now and read the same initial state of the target.
    for (auto& a : actions_) a->startWithTarget(target);
}

void Spawn::update(float t) {
    const double time = t >= 1.0f ? static_cast<double>(duration_) : static_cast<double>(t) * duration_;
    // target_ is tested before each child because an earlier one may have stopped this spawn.
    for (size_t i = 0; i < actions_.size() && target_; ++i) {
        if (finished_[i]) continue;
        FiniteTimeAction* a = actions_[i].get();
        const double d = a->getDuration();
        const bool done = time >= d - kTimeEpsilon || t >= 1.0f;
        // With children of 0.1 s and 0.4 s, t = 0.5 means time 0.2: the first gets 1 and is
        // stopped, the second gets 0.5. A zero-length child counts as done, so d is not zero in
        // the division.
        a->update(done ? 1.0f : static_cast<float>(time / d));
        if (done && target_) {
            a->stop();
            // Marks the child so that later updates skip it and stop() does not stop it twice.
            finished_[i] = true;
        }
    }
}

void Spawn::stop() {
    for (size_t i = 0; i < actions_.size(); ++i)
        if (!finished_[i]) actions_[i]->stop();
    IntervalAction::stop();
}

Ref<FiniteTimeAction> Spawn::reverse() const {
    ActionList reversed;
    for (auto& a : actions_) reversed.push_back(a->reverse());
    return create(std::move(reversed));
}

Ref<FiniteTimeAction> Spawn::cloneFinite() const {
    ActionList copies;
    for (auto& a : actions_) copies.push_back(a->cloneFinite());
    return create(std::move(copies));
}

// --- repeat -----------------------------------------------------------------------

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::step(float dt) {
    if (!target_) return;
    inner_->step(dt);
    // The step may have run a callback that stopped this action, so target_ is tested again.
    if (!target_ || !inner_->isDone()) return;
    // Carry the overshoot into the next round so the rhythm does not drift.
    const double leftover = std::max(0.0, inner_->getElapsed() - inner_->getDuration());
    inner_->stop();
    inner_->startWithTarget(target_);
    // An inner action of 0.4 s that reached 0.41 starts its next round at 0.01. One without length
    // is not stepped again here, so it runs once a frame.
    if (inner_->getDuration() > kTimeEpsilon) inner_->step(static_cast<float>(leftover));
}

void RepeatForever::stop() {
    inner_->stop();
    Action::stop();
}

Ref<Action> RepeatForever::clone() const {
    Ref<FiniteTimeAction> copy = inner_->cloneFinite();
    // The cast is unchecked: cloneFinite() of an interval action must return an interval action.
    // Ease relies on the same rule, and for reverse() too.
    return create(Ref<IntervalAction>(static_cast<IntervalAction*>(copy.get())));
}

// --- ease -------------------------------------------------------------------------

float easeValue(EaseKind kind, float t) {
    switch (kind) {
        case EaseKind::CubicIn:
            return t * t * t;
        case EaseKind::CubicOut: {
            const float u = 1 - t;
            return 1 - u * u * u;
        }
        // Two cubic halves that meet at 0.5: t = 0.25 gives 0.0625 and t = 0.75 gives 0.9375.
        case EaseKind::CubicInOut: {
            if (t < 0.5f) return 4 * t * t * t;
            const float u = 2 * t - 2;
            return 0.5f * u * u * u + 1;
        }
    }
    return t;
}

Ref<Ease> Ease::create(EaseKind kind, Ref<IntervalAction> inner) {
    // A null inner action becomes a zero delay, so inner_ is always set.
    if (!inner) inner = DelayTime::create(0);
    return Ref<Ease>(new Ease(kind, std::move(inner)));
}

void Ease::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    inner_->startWithTarget(target);
}

void Ease::update(float t) {
    // The end is passed as exactly 1, because composites inside use t >= 1 to finish all their
    // children.
    if (target_) inner_->update(t >= 1.0f ? 1.0f : easeValue(kind_, t));
}

void Ease::stop() {
    inner_->stop();
    IntervalAction::stop();
}

Ref<FiniteTimeAction> Ease::reverse() const {
    // A slow start played backwards is a slow end, so in and out swap; the symmetric curve is its
    // own opposite.
    EaseKind opposite = kind_ == EaseKind::CubicIn ? EaseKind::CubicOut
                        : kind_ == EaseKind::CubicOut ? EaseKind::CubicIn
                                                      : EaseKind::CubicInOut;
    Ref<FiniteTimeAction> r = inner_->reverse();
    return create(opposite, Ref<IntervalAction>(static_cast<IntervalAction*>(r.get())));
}

Ref<FiniteTimeAction> Ease::cloneFinite() const {
    Ref<FiniteTimeAction> copy = inner_->cloneFinite();
    return create(kind_, Ref<IntervalAction>(static_cast<IntervalAction*>(copy.get())));
}

// --- instant ----------------------------------------------------------------------

void CallFunc::update(float) {
    if (fn_) fn_();
}

void CallWithTarget::update(float) {
    if (fn_ && target_) fn_(target_);
}

void RemoveSelf::update(float) {
    if (target_) target_->removeFromParent(cleanup_);
}

Ref<FiniteTimeAction> Show::reverse() const { return Hide::create(); }

// --- animate ----------------------------------------------------------------------

Animate::Animate(Ref<Animation> animation, float duration) : IntervalAction(duration), animation_(std::move(animation)) {}

Ref<Animate> Animate::create(Ref<Animation> animation) {
    if (!animation) animation = make<Animation>();
    // The length is read once, so later changes to the animation's timing do not alter this
    // action.
    const float duration = animation->getDuration();
    return Ref<Animate>(new Animate(std::move(animation), duration));
}

void Animate::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    // No frame has index -1, so the first update after each start sets a picture.
    lastFrame_ = -1;
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    const auto& frames = animation_->getFrames();
    // A target that is not a sprite, or an animation without frames, is left alone while the time
    // still runs.
    if (!sprite || frames.empty()) return;
    const int n = static_cast<int>(frames.size());
    // Four frames at t = 0.5 give index 2; t = 1 would give 4, so it is held at the last frame, 3.
    const int index = std::min(n - 1, static_cast<int>(t * static_cast<float>(n)));
    if (index != lastFrame_) {
        sprite->setSpriteFrame(frames[static_cast<size_t>(index)]);
        lastFrame_ = index;
    }
}

Ref<FiniteTimeAction> Animate::reverse() const {
    auto reversed = make<Animation>();
    const auto& frames = animation_->getFrames();
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) reversed->addFrame(*it);
    // The delay is copied along with the frames, so the reversed animation keeps its pace.
    reversed->setDelayPerUnit(animation_->getDelayPerUnit());
    return create(reversed);
}

}  // namespace engine
