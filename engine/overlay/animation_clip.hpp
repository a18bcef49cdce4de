#pragma once
// Animation clips for overlay objects: a length in seconds and tracks, each moving one property
// of one object through keyframes. The object is found by its path of child names from the
// animated object ("" is the object itself, "Window/Title" a grandchild), so one clip serves
// every copy of a template.
//
// Scale and position are relative to the object's rest pose (the pose it had when its animator
// first took hold of it): a scale of 1 and a position of 0 are the rest pose itself, so a clip
// works on objects of any size and place. Alpha is the object's OverlayGroup alpha, absolute.
// An object that an Anchor places should not carry a position track: the two would fight.
//
//   auto clip = std::make_shared<AnimationClip>(AnimationClip{
//       .name = "show", .length = 0.25f,
//       .tracks = {scaleTrack("Window", {{0, 0.8f}, {0.25f, 1}}, Ease::EaseOutExpo),
//                  alphaTrack("Window", {{0, 0}, {0.25f, 1}})}});

#include <string>
#include <utility>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/tween/tween.hpp"

namespace engine {

enum class AnimatedProperty { Scale, Position, Alpha };

struct Keyframe {
    float time = 0;  // seconds from the clip's start
    Vec3 value;      // alpha uses x
};

struct AnimationTrack {
    std::string path;
    AnimatedProperty property = AnimatedProperty::Alpha;
    std::vector<Keyframe> keys;  // by time; before the first key the first value holds, after
                                 // the last the last one
    Ease ease = Ease::Linear;    // the curve between two keys

    Vec3 valueAt(float time) const;
};

struct AnimationClip {
    std::string name;
    float length = 0;  // seconds; 0 is a pose
    bool loop = false;
    std::vector<AnimationTrack> tracks;
};

// Track shorthands: a uniform scale in x and y, an offset in x and y, an alpha.
struct ScalarKey {
    float time;
    float value;
};
AnimationTrack scaleTrack(std::string path, std::vector<ScalarKey> keys, Ease ease = Ease::Linear);
AnimationTrack alphaTrack(std::string path, std::vector<ScalarKey> keys, Ease ease = Ease::Linear);
AnimationTrack positionTrack(std::string path, std::vector<std::pair<float, Vec2>> keys,
                             Ease ease = Ease::Linear);

}  // namespace engine
