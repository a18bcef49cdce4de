/*
 * Runs a state machine over animation clips. Parameters and state changes only raise check_;
 * follow() later walks the transitions and enters states, and pose() writes the current clip's
 * values to the objects. bind() must come before the first enter(), because pose() finds its
 * objects and their rest poses in the targets that bind() collects. update() ties this together:
 * follow, advance the time, pose, follow again.
 */
#include "engine/overlay/animator.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/runtime/runtime.hpp"

namespace engine {

int AnimatorController::indexOf(std::string_view name) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return int(i);
    return -1;
}

void Animator::setTrigger(std::string_view name) {
    if (!triggerSet(name)) triggers_.emplace_back(name);
    check_ = true;
}

void Animator::resetTrigger(std::string_view name) {
    std::erase_if(triggers_, [&](const std::string& t) { return t == name; });
}

bool Animator::triggerSet(std::string_view name) const {
    return std::find(triggers_.begin(), triggers_.end(), name) != triggers_.end();
}

// A parameter never set reads as false in getBool(). Setting a known one to the value it already
// has leaves check_ alone, so repeating it every frame costs no new walk over the transitions.
void Animator::setBool(std::string_view name, bool value) {
    for (auto& [n, v] : bools_)
        if (n == name) {
            if (v != value) check_ = true;
            v = value;
            return;
        }
    bools_.emplace_back(std::string(name), value);
    check_ = true;
}

bool Animator::getBool(std::string_view name) const {
    for (const auto& [n, v] : bools_)
        if (n == name) return v;
    return false;
}

void Animator::play(std::string_view state) {
    int index = controller ? controller->indexOf(state) : -1;
    if (index < 0) {
        Log::warning("animator on \"" + gameObject().name() + "\": no state named \"" +
                     std::string(state) + "\"");
        return;
    }
    bind();
    enter(index);
}

AnimatorStateInfo Animator::currentState() const {
    if (!controller || state_ < 0) return {};
    const AnimationClip* c = clip();
    return {controller->states[std::size_t(state_)].name, time_, c ? c->length : 0};
}

void Animator::onEnable() {
    triggers_.clear();
    bools_.clear();
    state_ = -1;
    if (!controller || controller->states.empty()) return;
    bind();
    enter(0);
}

void Animator::update() {
    if (state_ < 0) {
        // Given its states after it was enabled: it starts now.
        if (!controller || controller->states.empty()) return;
        bind();
        enter(0);
    }
    // Runs before the early return below, so a trigger can still move the animator out of a pose
    // or a finished clip.
    if (check_) follow();
    const AnimationClip* c = clip();
    if (!c || (!c->loop && time_ >= c->length)) return;  // a pose, or a clip that has ended
    time_ += runtime().time().delta();
    // The overshoot is carried into the next round to keep the loop's pace: length 0.5 and time
    // 1.2 continue at 0.2.
    if (c->loop && c->length > 0) {
        while (time_ >= c->length) time_ -= c->length;
    } else if (time_ >= c->length) {
        // Clamped so that the last pose is exactly the one at the clip's end; check_ is raised so
        // that the follow() below sees the end and can take an atEnd transition in this same
        // frame.
        time_ = c->length;
        check_ = true;
    }
    pose();
    if (check_) follow();
}

const AnimationClip* Animator::clip() const {
    return state_ >= 0 ? controller->states[std::size_t(state_)].clip.get() : nullptr;
}

// Only shows the first frame; the new state's transitions wait for the next follow(), which check_
// asks for.
void Animator::enter(int state) {
    state_ = state;
    time_ = 0;
    check_ = true;
    pose();
}

bool Animator::follow() {
    bool changed = false;
    // A ring of states that all fire at once must not hold the frame: each state is entered at
    // most once per check.
    for (std::size_t hop = 0; hop <= controller->states.size(); ++hop) {
        const AnimatorState& s = controller->states[std::size_t(state_)];
        const AnimationClip* c = s.clip.get();
        const bool ended = !c || (!c->loop && time_ >= c->length);
        int next = -1;
        for (const AnimatorTransition& t : s.transitions) {
            bool fires = false;
            // The conditions are tried in this order, and a named bool hides atEnd: a transition
            // with both boolName and atEnd looks at the bool alone. An unset trigger falls through
            // to the other two.
            if (!t.trigger.empty() && triggerSet(t.trigger)) {
                resetTrigger(t.trigger);
                fires = true;
            } else if (!t.boolName.empty()) {
                fires = getBool(t.boolName) == t.boolValue;
            } else if (t.atEnd) {
                fires = ended;
            }
            if (!fires) continue;
            // The first transition that fires decides, even when its target is unknown: the state
            // then stays, later transitions are not tried, and a trigger that fired it is already
            // used up.
            next = controller->indexOf(t.to);
            if (next < 0)
                Log::warning("animator on \"" + gameObject().name() + "\": no state named \"" +
                             t.to + "\"");
            break;
        }
        if (next < 0) break;
        enter(next);
        changed = true;
    }
    // enter() raises check_ on each hop, so it is cleared after the loop; otherwise update() would
    // walk the transitions every frame.
    check_ = false;
    return changed;
}

// Runs once per animator, across disabling and enabling. Binding again in mid-animation would take
// the animated pose for the rest pose: an object shown at 0.8 of its size would from then on count
// 0.8 as full size. A copy starts unbound and collects its own objects.
void Animator::bind() {
    if (bound_ || !controller) return;
    bound_ = true;
    for (const AnimatorState& s : controller->states) {
        if (!s.clip) continue;
        for (const AnimationTrack& track : s.clip->tracks) {
            // Tracks with the same path share one target, so the rest pose is read once per
            // object.
            if (target(track.path)) continue;
            GameObject* o = track.path.empty() ? &gameObject() : gameObject().findChild(track.path);
            if (!o) {
                Log::warning("animator on \"" + gameObject().name() + "\": no object at \"" +
                             track.path + "\"; its tracks are left out");
                // The entry without an object keeps the path known, so further tracks on it do not
                // warn again; pose() skips it.
                targets_.push_back({track.path, {}, {}, {}, {}});
                continue;
            }
            auto* group = o->getComponent<OverlayGroup>();
            if (!group) group = o->addComponent<OverlayGroup>();
            targets_.push_back({track.path, o, group, o->localPosition(), o->localScale()});
        }
    }
}

// The pointer leads into targets_ and is valid only until the next push_back in bind().
Animator::Target* Animator::target(const std::string& path) {
    for (Target& t : targets_)
        if (t.path == path) return &t;
    return nullptr;
}

void Animator::pose() {
    const AnimationClip* c = clip();
    if (!c) return;
    for (const AnimationTrack& track : c->tracks) {
        Target* t = target(track.path);
        GameObject* o = t ? t->object.get() : nullptr;
        if (!o) continue;
        Vec3 v = track.valueAt(time_);
        switch (track.property) {
            case AnimatedProperty::Scale:
                // Computed from the rest pose and not from the current one, so that calls do not
                // add up: a rest scale of 2 with a track value of 0.8 gives 1.6 each time.
                o->setLocalScale(t->restScale.scaled(v));
                break;
            case AnimatedProperty::Position:
                o->setLocalPosition(t->restPosition + v);
                break;
            case AnimatedProperty::Alpha:
                if (OverlayGroup* g = t->group.get()) g->alpha = std::clamp(v.x, 0.0f, 1.0f);
                break;
        }
    }
}

}  // namespace engine
