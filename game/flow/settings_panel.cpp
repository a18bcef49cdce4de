/*
 * Builds the settings panel once, as a tree of widgets under a full-screen backdrop, and returns
 * it inactive. The switches act on the shared preferences through PreferenceSwitch, while the
 * other buttons forward their clicks to the controller. The click handlers keep raw pointers, so
 * the controller must live as long as the panel. Positions are offsets from the parent's centre,
 * with y growing downwards.
 */
#include "game/flow/settings_panel.hpp"

#include "engine/core/game_object.hpp"
#include "engine/overlay/back_key.hpp"
#include "engine/overlay/builder.hpp"
#include "engine/overlay/layout.hpp"
#include "game/flow/language.hpp"
#include "game/flow/link_copied.hpp"
#include "game/flow/preference_switch.hpp"
#include "game/flow/splash_controller.hpp"
#include "ui/palette.hpp"

namespace game {

namespace ov = engine::overlay;

namespace {

// The side actions' grid: two columns of four rows, room for every action the menu offers.
constexpr engine::Vec2 kActionCell{210, 70};
constexpr engine::Vec2 kActionSpacing{20, 16};
// Two columns of four rows give eight cells; the seven actions below leave one free. An action
// beyond the eighth would need another row, and the panel has little height to spare.
constexpr int kActionRows = 4;

}  // namespace

engine::GameObject* buildSettingsPanel(engine::GameObject* canvas, splashController* controller,
                                       std::shared_ptr<PlayerPreferences> preferences,
                                       const Localized& localized) {
    // The backdrop covers the whole canvas and blocks touches, so the menu behind cannot be
    // pressed while the panel is open.
    engine::GameObject* backdrop = ov::image({.parent = canvas,
                                              .name = "panelSettings",
                                              .place = {.stretch = {1, 1}},
                                              .color = ui::palette::kBackdrop,
                                              .blocksTouches = true});
    // The back key takes the same path as the close button, so both leave the controller in the
    // same state.
    backdrop->addComponent<engine::BackKeyTarget>()->action = [controller] {
        controller->OpenCloseSettingsPanel();
    };
    engine::GameObject* panel = ov::image({.parent = backdrop,
                                           .name = "Panel",
                                           .place = {.center = {0, 40}, .size = {480, 700}},
                                           .color = ui::palette::kPanel,
                                           .blocksTouches = true});
    ov::text({.parent = panel,
              .name = "Title",
              .place = {.center = {0, -300}, .size = {420, 64}},
              .text = localized("Ajustes", "Settings"),
              .fontSize = 44});

    // The player's switches, on one row under the title.
    auto toggle = [&](const char* name, float x, engine::AudioChannel channel, std::string on,
                      std::string off) {
        // At x -115 and 115 with a width of 210, the two buttons span -220 to 220 with a gap of
        // 20, lining up with the grid's columns below. Caption and colour here are only a starting
        // look, which PreferenceSwitch replaces when it starts.
        engine::GameObject* b = ov::button({.parent = panel,
                                            .name = name,
                                            .place = {.center = {x, -210}, .size = {210, 70}},
                                            .color = ui::palette::kPrimary,
                                            .text = on,
                                            .fontSize = 28});
        auto* s = b->addComponent<PreferenceSwitch>();
        // Each switch gets its own shared_ptr to the same object, so both change one set of values
        // and keep it alive.
        s->preferences = preferences;
        s->channel = channel;
        // Moved only now, because the button's caption above still needed a copy of the text.
        s->onLabel = std::move(on);
        s->offLabel = std::move(off);
        b->getComponent<engine::Button>()->addClickAction([s] { s->toggle(); });
    };
    toggle("btnSound", -115, engine::AudioChannel::Sound, localized("Sonido: sí", "Sound: on"),
           localized("Sonido: no", "Sound: off"));
    toggle("btnMusic", 115, engine::AudioChannel::Music, localized("Música: sí", "Music: on"),
           localized("Música: no", "Music: off"));

    // The size is worked out from the cells: 2 * 210 + 20 = 440 wide and 4 * 70 + 3 * 16 = 328
    // high. Centred at y 10 it runs from -154 to 174, between the switches and the notice.
    engine::GameObject* actions = ov::rect(
        {.parent = panel,
         .name = kSideActions,
         .place = {.center = {0, 10},
                   .size = {2 * kActionCell.x + kActionSpacing.x,
                            kActionRows * kActionCell.y + (kActionRows - 1) * kActionSpacing.y}}});
    auto* grid = actions->addComponent<engine::GridLayout>();
    grid->cellSize = kActionCell;
    grid->spacing = kActionSpacing;
    grid->columns = 2;
    // Captures locals by reference, which is fine only because it is called within this function;
    // the click handlers passed to it outlive the call and capture by value.
    auto action = [&](const char* name, const std::string& caption, engine::Button::Action click) {
        ov::button({.parent = actions,
                    .name = name,
                    .place = {.size = kActionCell},
                    .color = ui::palette::kSecondary,
                    .text = caption,
                    .fontSize = 26,
                    .onClick = std::move(click)});
    };
    action("btnHelp", localized("Cómo jugar", "How to play"),
           [controller] { controller->howToPlay(); });
    action("btnAbout", localized("Acerca de", "About"), [controller] { controller->about(); });
    // Share also shows the notice that the link was copied, under the grid.
    LinkCopied* notice = buildLinkNotice(panel, {0, 222}, localized);
    action("btnShare", localized("Compartir", "Share"), [controller, notice] {
        controller->shareApp();
        notice->show();
    });
    action("btnRate", localized("Valorar", "Rate"), [controller] { controller->RateUs(); });
    action("btnPolicy", localized("Privacidad", "Privacy policy"),
           [controller] { controller->policy(); });
    action("btnMoreApps", localized("Más juegos", "More apps"),
           [controller] { controller->moreapps(); });
    action("btnAdSettings", localized("Anuncios", "Ad settings"),
           [controller] { controller->AdSettings(); });

    ov::button({.parent = panel,
                .name = "btnClose",
                .place = {.center = {0, 290}, .size = {260, 70}},
                .color = ui::palette::kSecondary,
                .text = localized("Cerrar", "Close"),
                .fontSize = 32,
                .onClick = [controller] { controller->OpenCloseSettingsPanel(); }});
    // Deactivated last, once the tree is complete; the caller keeps the returned backdrop as the
    // controller's panelSettings.
    backdrop->setActive(false);
    return backdrop;
}

}  // namespace game
