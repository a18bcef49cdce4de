#include "ui/c_extension.hpp"

#include <cstdlib>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/overlay/widgets.hpp"

namespace ui {
namespace {

// A decimal of at least two digits, the sign before them.
std::string twoDigits(int v) {
    std::string digits = std::to_string(std::abs(v));
    if (digits.size() < 2) digits.insert(0, 1, '0');
    return v < 0 ? "-" + digits : digits;
}

}  // namespace

void CExtension::SetText(engine::GameObject* obj, const std::string& value) {
    if (!obj) {
        engine::Log::error("CExtension.SetText: no object to set \"" + value + "\" on");
        return;
    }
    if (auto* text = obj->getComponent<engine::Text>()) text->text = value;
}

void CExtension::SetText(engine::Text* objText, const std::string& value) {
    if (!objText) {
        engine::Log::error("CExtension.SetText: no text to set \"" + value + "\" on");
        return;
    }
    objText->text = value;
}

void CExtension::SetTimeText(engine::Text* text, const std::string& preFix, int time) {
    SetText(text, preFix + minutesAndSeconds(time));
}

std::string CExtension::minutesAndSeconds(int time) {
    // Whole minutes and seconds of the span, each truncated towards zero as a span's parts are.
    const int minutes = (time / 60) % 60;
    const int seconds = time % 60;
    return twoDigits(minutes) + ":" + twoDigits(seconds);
}

}  // namespace ui
