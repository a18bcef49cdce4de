/*
 * Drives a one-line notice with an animator for the fading and a timed routine for the ending.
 * buildLinkNotice wires the text, the animator and the behaviour together; show then starts the
 * clip and the routine side by side, and the routine finishes by calling Stop. Clip and routine
 * both take their length from kSeconds, so they must keep sharing it to end together.
 */
#include "game/flow/link_copied.hpp"

#include <memory>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/overlay/builder.hpp"
#include "engine/overlay/widgets.hpp"
#include "game/flow/language.hpp"
#include "ui/palette.hpp"

namespace game {

namespace ov = engine::overlay;

namespace {

// Length of each fade in seconds: alpha climbs from 0 to 1 by 0.25, holds until 1.6 - 0.25 = 1.35,
// and is back at 0 at 1.6.
constexpr float kFade = 0.25f;
constexpr const char* kShown = "Shown";

std::shared_ptr<const engine::AnimationClip> noticePose(const char* name, float alpha) {
    return std::make_shared<engine::AnimationClip>(engine::AnimationClip{
        .name = name, .length = 0, .tracks = {engine::alphaTrack("", {{0, alpha}})}});
}

// Built on the first call and shared by later ones. Ended is there because "Click" may still be
// true when the clip runs out: going straight to Hidden would start the notice again, so Ended
// holds alpha 0 until Stop clears "Click".
std::shared_ptr<const engine::AnimatorController> noticeStates() {
    static const auto states =
        std::make_shared<engine::AnimatorController>(engine::AnimatorController{
            .states = {
                {.name = "Hidden",
                 .clip = noticePose("hidden", 0),
                 .transitions = {{.to = kShown, .boolName = "Click", .boolValue = true}}},
                {.name = kShown,
                 .clip = std::make_shared<engine::AnimationClip>(engine::AnimationClip{
                     .name = "notice",
                     .length = LinkCopied::kSeconds,
                     .tracks = {engine::alphaTrack("", {{0, 0},
                                                        {kFade, 1},
                                                        {LinkCopied::kSeconds - kFade, 1},
                                                        {LinkCopied::kSeconds, 0}})}}),
                 .transitions = {{.to = "Ended", .atEnd = true}}},
                {.name = "Ended",
                 .clip = noticePose("ended", 0),
                 .transitions = {{.to = "Hidden", .boolName = "Click", .boolValue = false}}}}});
    return states;
}

}  // namespace

void LinkCopied::Stop() {
    engine::require(animLink.get(), "animLink")->setBool("Click", false);
    engine::GameObject* notice = engine::require(linkCopiado.get(), "linkCopiado");
    if (auto* text = notice->getComponent<engine::Text>()) text->setEnabled(false);
}

void LinkCopied::show() {
    engine::Animator* anim = engine::require(animLink.get(), "animLink");
    engine::GameObject* notice = engine::require(linkCopiado.get(), "linkCopiado");
    if (auto* text = notice->getComponent<engine::Text>()) text->setEnabled(true);
    // From Hidden, setting "Click" is enough to start the clip. Shown and Ended have no transition
    // on it being true, so there the state is played directly.
    if (anim->currentState().isName("Hidden"))
        anim->setBool("Click", true);
    else
        anim->play(kShown);  // again from its start
    // A routine left from an earlier show would cut this one short: with a second share at 1.0 s,
    // it would call Stop 0.6 s into the replay.
    stopRoutine("stopAtTheEnd");
    startRoutine(stopAtTheEnd(), "stopAtTheEnd");
}

engine::Routine LinkCopied::stopAtTheEnd() {
    co_await engine::waitSeconds(kSeconds);
    Stop();
}

LinkCopied* buildLinkNotice(engine::GameObject* parent, engine::Vec2 center,
                            const Localized& localized) {
    engine::GameObject* notice = ov::text({.parent = parent,
                                           .name = "linkCopiado",
                                           .place = {.center = center, .size = {420, 44}},
                                           .text = localized("Link copiado", "Link copied"),
                                           .fontSize = 26,
                                           .color = ui::palette::kTitle});
    auto* anim = notice->addComponent<engine::Animator>();
    anim->controller = noticeStates();
    auto* behaviour = notice->addComponent<LinkCopied>();
    behaviour->animLink = anim;
    behaviour->linkCopiado = notice;
    notice->getComponent<engine::Text>()->setEnabled(false);
    return behaviour;
}

}  // namespace game
