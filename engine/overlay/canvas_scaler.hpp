#pragma once
// Fits a canvas to the screen. Its tree is laid out in canvas units, for a reference resolution
// (a 540 x 960 phone held upright), and drawn scaled by the smaller of the screen's two ratios to
// it, so that everything keeps its proportions and nothing leaves the screen. The canvas's own
// rectangle covers the whole screen: as large as the reference in one direction and larger in
// the other (a landscape screen gives a canvas wider than 540, a narrow one a canvas taller than
// 960). Objects carrying an Anchor keep their place in it (top and bottom bars stay at the top
// and bottom, the rest in the middle).
//
// The canvas is fitted when the scaler is enabled (a scene is laid out before its first frame)
// and again in the first update after the screen changes size, in the middle of a scene too:
// then every anchor below is applied anew and the subscribers are told, for what anchors cannot
// express (the level pages). Nothing is done in a frame whose screen kept its size.

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

class CanvasScaler : public Component {
  public:
    static constexpr Vec2 kReferenceResolution{540, 960};

    Vec2 referenceResolution = kReferenceResolution;

    // Screen pixels per canvas unit for a screen of this size (what fit() uses), for what is laid
    // out in canvas units outside a canvas (the web views).
    static float scaleFor(Vec2 screen, Vec2 reference = kReferenceResolution) {
        if (screen.x <= 0 || screen.y <= 0 || reference.x <= 0 || reference.y <= 0) return 1;
        return std::min(screen.x / reference.x, screen.y / reference.y);
    }
    // Screen pixels per canvas unit, and the canvas's size in its own units.
    float scale() const { return scale_; }
    Vec2 size() const { return size_; }

    using ResizeHandler = std::function<void()>;
    // Called after each new layout, once the anchors have been applied.
    int subscribeResized(ResizeHandler handler);
    void unsubscribeResized(int id);

    // A copy fits its own canvas: it keeps the reference resolution, not the last fit nor the
    // subscribers (a dialog made from a template is laid out for the window it opens in).
    std::unique_ptr<Component> cloneComponent() const override {
        auto copy = std::make_unique<CanvasScaler>();
        copy->referenceResolution = referenceResolution;
        return copy;
    }

    void onEnable() override;
    void update() override;
    // Fits the canvas to the screen as it is now and applies every anchor below it.
    void fit();

  private:
    Vec2 screen_{-1, -1};  // the screen size of the last fit
    float scale_ = 1;
    Vec2 size_ = kReferenceResolution;
    std::vector<std::pair<int, ResizeHandler>> resized_;
    int nextSubscription_ = 1;
};

}  // namespace engine
