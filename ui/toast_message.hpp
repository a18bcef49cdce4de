#pragma once
// A toast: a text that fades in over half a second, stays a number of seconds and fades out
// over half a second, white whatever colour it had, then is hidden and left opaque white. Each
// toast is a routine of its own on this component; a second toast replaces the text at once and
// runs alongside the first, and whichever ends first hides the text. Deactivating the object
// stops them where they stand. All times are game time: a time scale of 0 holds a toast.

#include <string>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/overlay/widgets.hpp"

namespace ui {

class toastMessage : public engine::Component {
  public:
    engine::Ref<engine::Text> txt;  // where the toast shows; required

    void showToast(const std::string& s);  // stays 2 seconds
    void showToast(const std::string& text, int duration);

  private:
    engine::Routine toast(std::string text, int duration);
};

}  // namespace ui
