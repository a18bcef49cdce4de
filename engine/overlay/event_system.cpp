#include "engine/overlay/event_system.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/overlay/joystick.hpp"
#include "engine/overlay/rect.hpp"
#include "engine/overlay/widgets.hpp"

namespace engine {
namespace {

void collect(GameObject* o, Vec2 p, GameObject*& top) {
    if (!o->activeSelf()) return;
    auto* rect = o->getComponent<OverlayRect>();
    if (rect && rect->contains(p)) {
        auto* b = o->getComponent<Button>();
        auto* j = o->getComponent<Joystick>();
        if ((b && b->enabled() && b->interactable) || (j && j->enabled())) top = o;
    }
    for (std::size_t i = 0; i < o->childCount(); ++i)
        if (GameObject* c = o->child(i)) collect(c, p, top);
}

}  // namespace

GameObject* EventSystem::hitTest(World& world, Vec2 point) {
    std::vector<Canvas*> canvases = world.findComponents<Canvas>();
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    GameObject* top = nullptr;
    for (Canvas* c : canvases)
        if (c->isActiveAndEnabled()) collect(&c->gameObject(), point, top);
    return top;
}

void EventSystem::process(const Input& input, World& world) {
    for (const Touch& t : input.touches()) {
        auto press = std::find_if(presses_.begin(), presses_.end(),
                                  [&](const Press& p) { return p.fingerId == t.fingerId; });
        switch (t.phase) {
            case TouchPhase::Began: {
                GameObject* hit = hitTest(world, t.position);
                if (!hit) break;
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
                Press p = *press;
                presses_.erase(press);
                GameObject* o = world.get(p.target);
                if (!o) break;
                if (p.joystick) {
                    if (auto* j = o->getComponent<Joystick>()) j->touchUp(t.fingerId);
                    break;
                }
                auto* b = o->getComponent<Button>();
                auto* rect = o->getComponent<OverlayRect>();
                if (!b) break;
                b->setPressed(false);
                if (t.phase == TouchPhase::Ended && rect && rect->contains(t.position))
                    World::guarded(b, "click", [&] { b->click(); });
                break;
            }
        }
    }
}

}  // namespace engine
