#include "game/levelmenu/levels_scene.hpp"

#include "engine/core/runtime.hpp"
#include "engine/input/device.hpp"
#include "engine/overlay/builder.hpp"
#include "engine/overlay/layout.hpp"
#include "game/flow/language.hpp"
#include "game/flow/palette.hpp"
#include "game/levelmenu/level_menu.hpp"
#include "game/levelmenu/swipe_handler.hpp"

namespace game {

namespace ov = engine::overlay;

namespace {
constexpr float kCell = 124;
constexpr float kSpacing = 18;
}  // namespace

void buildLevelsScene(engine::Runtime& rt) {
    const Localized localized(rt.device());
    auto& w = rt.world();
    float W = float(rt.device().screenWidth()), H = float(rt.device().screenHeight());

    engine::GameObject* canvas = ov::canvas(w, {.name = "CanvasNiveles"});
    canvas->setLocalPosition({W / 2, H / 2, 0});
    ov::image({.parent = canvas,
               .name = "Background",
               .size = {W, H},
               .color = palette::kBackground,
               .picture = "levels_background"});
    ov::text({.parent = canvas,
              .name = "Title",
              .center = {0, -H / 2 + 70},
              .size = {W, 80},
              .text = localized("Niveles", "Levels"),
              .fontSize = 54,
              .color = palette::kTitle});

    engine::GameObject* strip = w.createObject("mainContainer", canvas);
    strip->setLocalPosition({0, 10, 0});
    engine::GameObject* firstPage =
        ov::rect({.parent = strip, .name = "Page", .size = {W, H * 0.72f}});
    auto* grid = firstPage->addComponent<engine::GridLayout>();
    grid->cellSize = {kCell, kCell};
    grid->spacing = {kSpacing, kSpacing};
    grid->columns = 3;

    engine::GameObject* button = ov::button({.parent = firstPage,
                                             .name = "LevelButton",
                                             .size = {kCell, kCell},
                                             .color = palette::kSecondary,
                                             .picture = "level_button"});
    ov::text(
        {.parent = button, .name = "Text", .size = {kCell, kCell}, .text = "0", .fontSize = 52});
    ov::image({.parent = button,
               .name = "lock",
               .size = {kCell * 0.55f, kCell * 0.55f},
               .picture = "lock"});
    button->setActive(false);

    auto* menu = canvas->addComponent<LevelMenu>();
    menu->levelButton = button;
    engine::Ref<LevelMenu> ref = menu;

    float bottom = H / 2 - 80;
    ov::button({.parent = canvas,
                .name = "btnLeft",
                .center = {-W / 2 + 70, bottom},
                .size = {100, 90},
                .color = palette::kPrimary,
                .text = "<",
                .fontSize = 48,
                .onClick = [ref] {
                    if (ref) ref->GoLeft();
                }});
    ov::button({.parent = canvas,
                .name = "btnRight",
                .center = {W / 2 - 70, bottom},
                .size = {100, 90},
                .color = palette::kPrimary,
                .text = ">",
                .fontSize = 48,
                .onClick = [ref] {
                    if (ref) ref->GoRight();
                }});
    ov::button({.parent = canvas,
                .name = "btnBack",
                .center = {-W / 2 + 60, -H / 2 + 70},
                .size = {90, 72},
                .color = palette::kBackButton,
                .text = "<",
                .fontSize = 40,
                .onClick = [ref] {
                    if (ref) ref->backToSplash();
                }});
    ov::button({.parent = canvas,
                .name = "btnContinue",
                .center = {0, bottom},
                .size = {250, 90},
                .color = palette::kSecondary,
                .text = localized("Continuar", "Continue"),
                .fontSize = 36,
                .onClick = [ref] {
                    if (ref) ref->continueLevel();
                }});

    w.createObject("SwipeHandler")->addComponent<SwipeHandler>();
}

}  // namespace game
