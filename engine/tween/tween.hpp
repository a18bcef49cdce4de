#pragma once
// Move-to tweens: slide an object's x to a target over a time with an easing curve, then call a
// completion action. One tween per object: a new request replaces the running one, except that
// an identical request leaves the running one alone.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/core/time.hpp"

namespace engine {

class GameObject;

enum class Ease { Linear, EaseOutExpo };

float ease(Ease curve, float p);  // p in 0..1 -> 0..1, exactly 1 at p = 1

struct MoveTo {
    float x = 0;          // target x
    bool isLocal = true;  // local x (otherwise world x)
    float time = 1;       // seconds
    Ease easeType = Ease::EaseOutExpo;
    bool ignoreTimeScale = false;  // run on unscaled time
    std::string onComplete;        // name of the completion, part of what makes requests equal
    std::function<void()> onCompleteAction;
};

class World;

// The runtime's running tweens (Runtime::tweens()).
class Tweens {
  public:
    explicit Tweens(World& world) : world_(world) {}

    void moveTo(GameObject& target, MoveTo request);
    void update(const Time& time);
    bool running(const GameObject& target) const;
    void clear() { active_.clear(); }

  private:
    struct Active {
        ObjectHandle target;
        MoveTo request;
        float startX;
        double elapsed = 0;
        bool done = false;
    };
    static bool sameRequest(const MoveTo& a, const MoveTo& b);
    World& world_;
    std::vector<Active> active_;
};

}  // namespace engine
