/*
 * Turns each frame's input into calls on overlay objects. The back key is handled first, then the
 * touches, then the direction keys. Both searches walk the canvases in draw order and let a later
 * find replace an earlier one, so what is drawn last wins. A press is remembered by finger from
 * the touch that begins it to the one that ends it, so later phases go to the object first hit,
 * wherever the finger has moved.
 */
#include "engine/overlay/event_system.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/overlay/back_key.hpp"
#include "engine/overlay/joystick.hpp"
#include "engine/overlay/rect.hpp"
#include "engine/overlay/widgets.hpp"

namespace engine {
namespace {

// The sort is stable: canvases with equal sortOrder keep the order in which the world lists them,
// so the winner among them does not vary with the sort.
std::vector<Canvas*> canvasesBottomUp(World& world) {
    std::vector<Canvas*> canvases = world.findComponents<Canvas>();
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    return canvases;
}

// An inactive object hides its whole subtree, but one that misses the point does not: children may
// lie outside their parent's rectangle.
void collect(GameObject* o, Vec2 p, GameObject*& top) {
    if (!o->activeSelf()) return;
    auto* rect = o->getComponent<OverlayRect>();
    if (rect && rect->contains(p)) {
        // A panel drawn over the controls under it takes their touches.
        if (auto* img = o->getComponent<Image>(); img && img->enabled() && img->blocksTouches)
            top = nullptr;
        // Checked after the blocking image has cleared `top`, so a control whose own image blocks
        // touches can still be hit.
        auto* b = o->getComponent<Button>();
        auto* j = o->getComponent<Joystick>();
        if ((b && b->enabled() && b->interactable) || (j && j->enabled())) top = o;
    }
    for (std::size_t i = 0; i < o->childCount(); ++i)
        if (GameObject* c = o->child(i)) collect(c, p, top);
}

void collectBackKeyTargets(GameObject* o, BackKeyTarget*& top) {
    if (!o->activeSelf()) return;
    if (auto* t = o->getComponent<BackKeyTarget>(); t && t->enabled()) top = t;
    for (std::size_t i = 0; i < o->childCount(); ++i)
        if (GameObject* c = o->child(i)) collectBackKeyTargets(c, top);
}

}  // namespace

GameObject* EventSystem::hitTest(World& world, Vec2 point) {
    GameObject* top = nullptr;
    for (Canvas* c : canvasesBottomUp(world))
        if (c->isActiveAndEnabled()) collect(&c->gameObject(), point, top);
    return top;
}

BackKeyTarget* topBackKeyTarget(World& world) {
    BackKeyTarget* top = nullptr;
    for (Canvas* c : canvasesBottomUp(world))
        if (c->isActiveAndEnabled()) collectBackKeyTargets(&c->gameObject(), top);
    return top;
}

void EventSystem::process(Input& input, World& world) {
    // Only in the frame the key goes down: the search walks the overlay, the key is rare.
    if (input.backKeyDown())
        if (BackKeyTarget* target = topBackKeyTarget(world)) {
            // The key is taken before the action runs, and also when the target has no action.
            input.takeBackKey();
            if (target->action) World::guarded(target, "back key", target->action);
        }

    for (const Touch& t : input.touches()) {
        auto press = std::find_if(presses_.begin(), presses_.end(),
                                  [&](const Press& p) { return p.fingerId == t.fingerId; });
        switch (t.phase) {
            case TouchPhase::Began: {
                GameObject* hit = hitTest(world, t.position);
                if (!hit) break;
                // An enabled joystick goes before a button on the same object.
                if (auto* j = hit->getComponent<Joystick>(); j && j->enabled()) {
                    j->touchDown(t.fingerId, t.position);
                    presses_.push_back({t.fingerId, hit->handle(), true});
                } else if (auto* b = hit->getComponent<Button>()) {
                    b->setPressed(true);
                    presses_.push_back({t.fingerId, hit->handle(), false});
                }
                break;
            }
            case TouchPhase::Moved:
                if (press != presses_.end() && press->joystick)
                    if (GameObject* o = world.get(press->target))
                        if (auto* j = o->getComponent<Joystick>())
                            j->touchMove(t.fingerId, t.position);
                break;
            case TouchPhase::Stationary:
                break;
            case TouchPhase::Ended:
            case TouchPhase::Cancelled: {
                if (press == presses_.end()) break;
                // Erasing invalidates `press`, so a copy is kept, and the press is already
                // forgotten when a click action runs.
                Press p = *press;
                presses_.erase(press);
                GameObject* o = world.get(p.target);
                // The target may have gone while the finger was down; then there is nothing left
                // to release.
                if (!o) break;
                if (p.joystick) {
                    if (auto* j = o->getComponent<Joystick>()) j->touchUp(t.fingerId);
                    break;
                }
                auto* b = o->getComponent<Button>();
                auto* rect = o->getComponent<OverlayRect>();
                if (!b) break;
                b->setPressed(false);
                // A cancelled touch only lifts the button. click() checks again that the button is
                // interactable, as that may have changed during the press.
                if (t.phase == TouchPhase::Ended && rect && rect->contains(t.position))
                    World::guarded(b, "click", [&] { b->click(); });
                break;
            }
        }
    }
    // The direction keys push every joystick on screen that no finger holds.
    for (Joystick* j : world.findComponents<Joystick>())
        if (j->isActiveAndEnabled()) j->keys(input.directionKeys());
}

}  // namespace engine
