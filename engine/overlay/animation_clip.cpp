/*
 * Samples a track's keyframes at a given time, and builds tracks from shorter key lists.
 */
#include "engine/overlay/animation_clip.hpp"

namespace engine {

Vec3 AnimationTrack::valueAt(float time) const {
    if (keys.empty()) return {};
    if (time <= keys.front().time) return keys.front().value;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const Keyframe& a = keys[i - 1];
        const Keyframe& b = keys[i];
        // The first key later than time closes the span: with keys at 0 and 0.25, time 0.1 lies
        // 0.4 of the way. After the first key, two keys sharing a time make a jump, and from that
        // time on the later one counts.
        if (time >= b.time) continue;
        float span = b.time - a.time;
        float f = span > 0 ? engine::ease(ease, (time - a.time) / span) : 1;
        return Vec3::lerp(a.value, b.value, f);
    }
    return keys.back().value;
}

AnimationTrack scaleTrack(std::string path, std::vector<ScalarKey> keys, Ease ease) {
    AnimationTrack t{std::move(path), AnimatedProperty::Scale, {}, ease};
    // z is 1 because the animator scales the rest scale by this value, which leaves z as it was.
    for (const ScalarKey& k : keys) t.keys.push_back({k.time, {k.value, k.value, 1}});
    return t;
}

AnimationTrack alphaTrack(std::string path, std::vector<ScalarKey> keys, Ease ease) {
    AnimationTrack t{std::move(path), AnimatedProperty::Alpha, {}, ease};
    for (const ScalarKey& k : keys) t.keys.push_back({k.time, {k.value, 0, 0}});
    return t;
}

AnimationTrack positionTrack(std::string path, std::vector<std::pair<float, Vec2>> keys,
                             Ease ease) {
    AnimationTrack t{std::move(path), AnimatedProperty::Position, {}, ease};
    // z is 0 because the animator adds this to the rest position.
    for (const auto& [time, offset] : keys) t.keys.push_back({time, {offset.x, offset.y, 0}});
    return t;
}

}  // namespace engine
