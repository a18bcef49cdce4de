#pragma once
// Overlay widgets: images, texts and buttons. They draw inside their object's OverlayRect.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/render/render.hpp"

namespace engine {

// A picture from the asset folder (by name, e.g. "ui/lock"), or a plain colour when it has none.
// One that blocks touches keeps them from every control drawn under it (a modal panel).
class Image : public Cloneable<Image> {
  public:
    std::string picture;
    Color color;
    bool blocksTouches = false;
};

enum class TextAlign { Left, Center, Right };

class Text : public Cloneable<Text> {
  public:
    std::string text;
    float fontSize = 32;  // pixels
    Color color{1, 1, 1, 1};
    TextAlign align = TextAlign::Center;
};

// A button is clicked when a touch goes down and comes up on it. Its click actions run in the
// order they were added; a button that is not interactable ignores touches and looks disabled.
class Button : public Cloneable<Button> {
  public:
    using Action = std::function<void()>;

    bool interactable = true;
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    void addClickAction(Action action) { actions_.push_back(std::move(action)); }
    std::size_t clickActionCount() const { return actions_.size(); }
    // Runs the click actions (also what the script runner's "click" does). Ignored when the
    // button is not interactable or not active.
    void click();

    bool pressed() const { return pressed_; }
    void setPressed(bool p) { pressed_ = p; }

  private:
    std::vector<Action> actions_;
    bool pressed_ = false;
};

}  // namespace engine
