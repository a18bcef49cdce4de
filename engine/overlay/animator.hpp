#pragma once
// The animator: a state machine that plays animation clips on an overlay object and its
// children. It has one layer (layer 0): named states, the first of which is the entry state, each
// with a clip (or none) and transitions to other states. A transition is taken when its trigger
// has been set (the trigger is used up), when a bool parameter has its value, or when the state's
// clip has played to its end. A trigger that no transition of the current state uses stays set.
//
// The animator advances in scaled game time in its update, so it stands still while the time
// scale is 0. Whenever it is enabled (its object activated again, too) it starts over from the
// entry state with its parameters cleared, and shows the entry state's first frame at once: a
// dialog hidden and shown again animates in again.
//
// Frame cost: an animator whose clip has ended and whose parameters have not changed does
// nothing in its update; a playing one touches only the objects its clip's tracks name.
//
//   auto states = std::make_shared<AnimatorController>(AnimatorController{.states = {
//       {.name = "Idle", .clip = hidden, .transitions = {{.to = "Showed", .trigger = "show"}}},
//       {.name = "Showed", .clip = show}}});
//   dialog->addComponent<Animator>()->controller = states;

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/overlay/animation_clip.hpp"
#include "engine/overlay/overlay_group.hpp"

namespace engine {

struct AnimatorTransition {
    std::string to;
    std::string trigger = {};   // taken when this trigger is set
    std::string boolName = {};  // or when this bool parameter equals boolValue
    bool boolValue = true;
    bool atEnd = false;  // or when the state's clip has ended (at once for a state without one)
};

struct AnimatorState {
    std::string name;
    std::shared_ptr<const AnimationClip> clip = {};  // none: the pose stays as it was found
    std::vector<AnimatorTransition> transitions = {};
};

// The states of layer 0, shared by every animator that plays them (and by their copies).
struct AnimatorController {
    std::vector<AnimatorState> states;

    // The state's index, or -1.
    int indexOf(std::string_view name) const;
};

struct AnimatorStateInfo {
    std::string name;  // "" when the animator plays nothing
    float time = 0;    // seconds into the state's clip
    float length = 0;  // the clip's length (0 without a clip)
    float normalizedTime() const { return length > 0 ? time / length : 1; }
    bool isName(std::string_view n) const { return name == n; }
};

class Animator : public Cloneable<Animator> {
  public:
    std::shared_ptr<const AnimatorController> controller;

    Animator() = default;
    // A copy plays the same states from their start on its own objects.
    Animator(const Animator& other) : Cloneable<Animator>(other), controller(other.controller) {}

    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name) const;
    bool triggerSet(std::string_view name) const;

    // Jumps to the named state at once, from its start, and shows its first frame there. An
    // unknown name is logged and changes nothing.
    void play(std::string_view state);
    // Layer 0's state as it stands now.
    AnimatorStateInfo currentState() const;

    void onEnable() override;
    void update() override;

  private:
    // One animated object: where it is, its rest pose and the group its alpha goes to.
    struct Target {
        std::string path;
        ObjectRef object;
        Ref<OverlayGroup> group;
        Vec3 restPosition;
        Vec3 restScale{1, 1, 1};
    };
    void bind();
    Target* target(const std::string& path);
    void enter(int state);
    void pose();
    // Follows the transitions that fire, state after state; true if the state changed.
    bool follow();
    const AnimationClip* clip() const;

    int state_ = -1;
    float time_ = 0;
    bool check_ = false;  // parameters or the state changed since the transitions were checked
    bool bound_ = false;
    std::vector<std::string> triggers_;
    std::vector<std::pair<std::string, bool>> bools_;
    std::vector<Target> targets_;
};

}  // namespace engine
