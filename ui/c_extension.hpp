#pragma once
// Text helpers: set the text of an object's text component, and a minutes-and-seconds text.

#include <string>

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace ui {

class CExtension {
  public:
    // Sets the text of `obj`'s text component; an object without one is left unchanged. `obj`
    // itself must be given (logged otherwise).
    static void SetText(engine::GameObject* obj, const std::string& value);
    static void SetText(engine::Text* objText, const std::string& value);
    // `preFix` followed by the minutes and seconds of `time` seconds as "{0:D2}:{1:D2}": whole
    // minutes modulo 60 (hours dropped) and seconds modulo 60, each of at least two digits.
    static void SetTimeText(engine::Text* text, const std::string& preFix, int time);

    // The "{0:D2}:{1:D2}" part alone: 75 gives "01:15", 3725 gives "02:05". A negative span
    // keeps its sign in both parts, as a span of time does: -75 gives "-01:-15".
    static std::string minutesAndSeconds(int time);
};

}  // namespace ui
