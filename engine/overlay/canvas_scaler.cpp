/*
 * Derives a scale from the screen size, writes it to the canvas's transform and rectangle, then
 * places the anchors and calls the subscribers. Enabling and the per-frame check both end in the
 * same fit, which needs that order because an anchor reads its parent's rectangle.
 */
#include "engine/overlay/canvas_scaler.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/input/device.hpp"
#include "engine/overlay/anchor.hpp"
#include "engine/overlay/rect.hpp"
#include "engine/runtime/runtime.hpp"

namespace engine {
namespace {

// Parents before children: an anchor places itself in its parent's rectangle as it is then.
void applyAnchors(GameObject& o) {
    if (!o.activeSelf()) return;
    if (auto* anchor = o.getComponent<Anchor>(); anchor && anchor->enabled()) anchor->apply();
    for (std::size_t i = 0; i < o.childCount(); ++i)
        if (GameObject* c = o.child(i)) applyAnchors(*c);
}

}  // namespace

int CanvasScaler::subscribeResized(ResizeHandler handler) {
    int id = nextSubscription_++;
    resized_.emplace_back(id, std::move(handler));
    return id;
}

void CanvasScaler::unsubscribeResized(int id) {
    std::erase_if(resized_, [id](auto& s) { return s.first == id; });
}

void CanvasScaler::onEnable() {
    fit();
}

void CanvasScaler::update() {
    const Device& device = runtime().device();
    // A fit that returned early left screen_ unchanged, so it is tried again each frame until the
    // screen has a size. A new referenceResolution alone is not noticed here.
    if (screen_ == Vec2{float(device.screenWidth()), float(device.screenHeight())}) return;
    fit();
}

void CanvasScaler::fit() {
    const Device& device = runtime().device();
    const Vec2 screen{float(device.screenWidth()), float(device.screenHeight())};
    if (screen.x <= 0 || screen.y <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0)
        return;
    screen_ = screen;
    scale_ = scaleFor(screen, referenceResolution);
    // A 1920 x 1080 screen has ratios 3.56 and 1.125 to 540 x 960: the scale is 1.125 and the size
    // about 1707 x 960.
    size_ = {screen.x / scale_, screen.y / scale_};

    GameObject& canvas = gameObject();
    canvas.setLocalPosition({screen.x / 2, screen.y / 2, 0});
    canvas.setLocalScale({scale_, scale_, 1});
    auto* rect = canvas.getComponent<OverlayRect>();
    if (!rect) rect = canvas.addComponent<OverlayRect>();
    rect->size = size_;
    for (std::size_t i = 0; i < canvas.childCount(); ++i)
        if (GameObject* c = canvas.child(i)) applyAnchors(*c);

    // A handler may subscribe or unsubscribe: call a snapshot.
    auto handlers = resized_;
    for (auto& [id, handler] : handlers) World::guarded(this, "resized", handler);
}

}  // namespace engine
