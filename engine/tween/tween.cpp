/*
 * Slides objects along x over time and runs an action when a tween ends. moveTo records the start
 * x and queues an entry in active_; update advances the entries by the time it is given, writes
 * positions and drops finished entries. Entries hold handles, so a tween whose target is gone ends
 * without its action.
 */
#include "engine/tween/tween.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"

namespace engine {
namespace {
float currentX(const GameObject& o, bool local) {
    return local ? o.localPosition().x : o.position().x;
}

void setX(GameObject& o, bool local, float x) {
    if (local) {
        Vec3 p = o.localPosition();
        p.x = x;
        o.setLocalPosition(p);
    } else {
        Vec3 p = o.position();
        p.x = x;
        o.setPosition(p);
    }
}
}  // namespace

float ease(Ease curve, float p) {
    p = std::clamp(p, 0.0f, 1.0f);
    switch (curve) {
        case Ease::Linear:
            return p;
        case Ease::EaseOutExpo:
            // The formula alone gives 1 - 2^-10, about 0.999, at p = 1, hence the explicit 1; at p
            // = 0.5 it is already 0.969.
            return p >= 1 ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * p);
    }
    return p;
}

bool Tweens::sameRequest(const MoveTo& a, const MoveTo& b) {
    // std::function has no equality, so onCompleteAction is left out and a matching request keeps
    // the earlier action.
    return a.x == b.x && a.isLocal == b.isLocal && a.time == b.time && a.easeType == b.easeType &&
           a.ignoreTimeScale == b.ignoreTimeScale && a.onComplete == b.onComplete;
}

void Tweens::moveTo(GameObject& target, MoveTo request) {
    for (auto& a : active_) {
        if (a.done || a.target != target.handle()) continue;
        if (sameRequest(a.request, request)) return;
        // update skips and erases this entry, so its action never runs.
        a.done = true;  // replaced
    }
    float start = currentX(target, request.isLocal);
    active_.push_back({target.handle(), std::move(request), start});
}

bool Tweens::running(const GameObject& target) const {
    return std::any_of(active_.begin(), active_.end(),
                       [&](const Active& a) { return !a.done && a.target == target.handle(); });
}

void Tweens::update(const Time& time) {
    // Completion actions may start new tweens: they run after this pass.
    std::vector<std::function<void()>> completions;
    for (Active& a : active_) {
        if (a.done) continue;
        GameObject* target = world_.get(a.target);
        if (!target) {
            a.done = true;
            continue;
        }
        a.elapsed += a.request.ignoreTimeScale ? time.unscaledDeltaTime : time.deltaTime;
        // A time of zero or less finishes on the first update.
        float p = a.request.time > 0 ? float(a.elapsed / a.request.time) : 1.0f;
        a.done = p >= 1;
        float value = a.done ? a.request.x
                             : a.startX + (a.request.x - a.startX) * ease(a.request.easeType, p);
        setX(*target, a.request.isLocal, value);
        if (a.done && a.request.onCompleteAction) completions.push_back(a.request.onCompleteAction);
    }
    // The actions were copied out, so they outlive these entries.
    std::erase_if(active_, [](const Active& a) { return a.done; });
    for (auto& c : completions) c();
}

}  // namespace engine
