#include "ui/toast_message.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/runtime/runtime.hpp"

namespace ui {
namespace {

constexpr float kFadeSeconds = 0.5f;
const engine::Color kToastWhite{1, 1, 1, 1};

// White at the alpha `counter` seconds into a fade from `from` to `to`.
void fade(engine::Text* text, float from, float to, float counter) {
    const float f = std::clamp(counter / kFadeSeconds, 0.0f, 1.0f);
    if (text) text->color = {1, 1, 1, from + (to - from) * f};
}

}  // namespace

void toastMessage::showToast(const std::string& s) {
    showToast(s, 2);
}

void toastMessage::showToast(const std::string& text, int duration) {
    if (!txt) {
        engine::Log::error("toastMessage on \"" + gameObject().name() + "\": no text to show \"" +
                           text + "\" on");
        return;
    }
    startRoutine(toast(text, duration), "showToast");
}

engine::Routine toastMessage::toast(std::string text, int duration) {
    const engine::Time& time = runtime().time();
    const engine::Color restore = kToastWhite;
    if (engine::Text* t = txt.get()) {
        t->text = text;
        t->setEnabled(true);
    }
    // Each phase counts the frame's game time before it looks, so its first frame already shows
    // one frame's progress and it ends one frame after its time is up.
    for (float counter = 0; counter < kFadeSeconds;) {
        counter += float(time.deltaTime);
        fade(txt.get(), 0, 1, counter);
        co_await engine::nextFrame();
    }
    for (float counter = 0; counter < float(duration);) {
        counter += float(time.deltaTime);
        co_await engine::nextFrame();
    }
    for (float counter = 0; counter < kFadeSeconds;) {
        counter += float(time.deltaTime);
        fade(txt.get(), 1, 0, counter);
        co_await engine::nextFrame();
    }
    if (engine::Text* t = txt.get()) {
        t->setEnabled(false);
        t->color = restore;
    }
}

}  // namespace ui
