#pragma once
// Layouts place the active children of their object. They run once per frame before drawing
// (and before touches are hit-tested), so children added in a frame are placed by the next.
// Every pass rebuilds every enabled layout; markForRebuild() is what callers use to say a
// layout's inputs changed, and stays correct if passes ever skip layouts that did not change.

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

class World;

class LayoutGroup : public Component {
  public:
    virtual void apply() = 0;
    void markForRebuild() { rebuildRequested_ = true; }
    bool rebuildRequested() const { return rebuildRequested_; }

    void onEnable() override;
    void onDisable() override;

  private:
    friend class Layouts;
    bool rebuildRequested_ = true;
};

// A grid filled row by row from the top left, centred on the object.
class GridLayout : public LayoutGroup {
  public:
    Vec2 cellSize{100, 100};
    Vec2 spacing{10, 10};
    int columns = 3;

    void apply() override;
    std::unique_ptr<Component> cloneComponent() const override {
        return std::make_unique<GridLayout>(*this);
    }
};

// A row (horizontal) or column (vertical) of children, each at its own size times its scale,
// from the leading padding on, with `spacing` between them, centred across.
class LinearLayout : public LayoutGroup {
  public:
    float spacing = 0;
    float paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;

    void apply() override;

  protected:
    explicit LinearLayout(bool horizontal) : horizontal_(horizontal) {}

  private:
    bool horizontal_;
};

class HorizontalLayout : public LinearLayout {
  public:
    HorizontalLayout() : LinearLayout(true) {}
    std::unique_ptr<Component> cloneComponent() const override {
        return std::make_unique<HorizontalLayout>(*this);
    }
};

class VerticalLayout : public LinearLayout {
  public:
    VerticalLayout() : LinearLayout(false) {}
    std::unique_ptr<Component> cloneComponent() const override {
        return std::make_unique<VerticalLayout>(*this);
    }
};

// The enabled layouts of one runtime (Runtime::layouts()), so its per-frame pass does not search
// the world for them.
class Layouts {
  public:
    void add(LayoutGroup* layout) { enabled_.push_back(layout); }
    void remove(LayoutGroup* layout);
    // Runs every enabled layout.
    void apply();

  private:
    std::vector<LayoutGroup*> enabled_;
};

}  // namespace engine
