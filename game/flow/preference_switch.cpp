/*
 * Ties one button to one preference: a click flips the stored value, applies it to the audio
 * channels and redraws the button from the value now held. The switch keeps no state of its own,
 * so label and colour follow the shared preferences.
 */
#include "game/flow/preference_switch.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/overlay/widgets.hpp"
#include "engine/runtime/runtime.hpp"
#include "game/flow/player_preferences.hpp"
#include "ui/palette.hpp"

namespace game {

bool PreferenceSwitch::on() const {
    // Without preferences the switch reads as on, matching their default.
    if (!preferences) return true;
    return channel == engine::AudioChannel::Music ? preferences->music() : preferences->sound();
}

void PreferenceSwitch::toggle() {
    if (!preferences) {
        engine::Log::error("PreferenceSwitch on \"" + gameObject().name() + "\": no preferences");
        return;
    }
    if (channel == engine::AudioChannel::Music)
        preferences->setMusic(!on());
    else
        preferences->setSound(!on());
    preferences->apply(runtime());
    show();
}

void PreferenceSwitch::show() {
    if (auto* label = gameObject().getComponentInChildren<engine::Text>())
        label->text = on() ? onLabel : offLabel;
    if (auto* image = gameObject().getComponent<engine::Image>())
        image->color = on() ? ui::palette::kPrimary : ui::palette::kMuted;
}

}  // namespace game
