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

    engine::GameObject* canvas = ov::canvas(w, "CanvasNiveles");
    canvas->setLocalPosition({W / 2, H / 2, 0});
    ov::image(w, canvas, "Background", {0, 0}, {W, H}, palette::kBackground, "levels_background");
    ov::text(w, canvas, "Title", {0, -H / 2 + 70}, {W, 80}, localized("Niveles", "Levels"), 54,
             palette::kTitle);

    engine::GameObject* strip = w.createObject("mainContainer", canvas);
    strip->setLocalPosition({0, 10, 0});
    engine::GameObject* firstPage = ov::rect(w, strip, "Page", {0, 0}, {W, H * 0.72f});
    auto* grid = firstPage->addComponent<engine::GridLayout>();
    grid->cellSize = {kCell, kCell};
    grid->spacing = {kSpacing, kSpacing};
    grid->columns = 3;

    auto* tmpl = ov::button(w, firstPage, "LevelButton", {0, 0}, {kCell, kCell},
                            palette::kSecondary, {}, 0, "level_button");
    engine::GameObject& button = tmpl->gameObject();
    ov::text(w, &button, "Text", {0, 0}, {kCell, kCell}, "0", 52);
    ov::image(w, &button, "lock", {0, 0}, {kCell * 0.55f, kCell * 0.55f}, {1, 1, 1, 1}, "lock");
    button.setActive(false);

    auto* menu = canvas->addComponent<LevelMenu>();
    menu->levelButton = &button;

    float bottom = H / 2 - 80;
    auto* left = ov::button(w, canvas, "btnLeft", {-W / 2 + 70, bottom}, {100, 90},
                            palette::kPrimary, "<", 48);
    auto* right = ov::button(w, canvas, "btnRight", {W / 2 - 70, bottom}, {100, 90},
                             palette::kPrimary, ">", 48);
    auto* back = ov::button(w, canvas, "btnBack", {-W / 2 + 60, -H / 2 + 70}, {90, 72},
                            palette::kBackButton, "<", 40);
    auto* cont = ov::button(w, canvas, "btnContinue", {0, bottom}, {250, 90}, palette::kSecondary,
                            localized("Continuar", "Continue"), 36);
    engine::Ref<LevelMenu> ref = menu;
    left->addClickAction([ref] {
        if (ref) ref->GoLeft();
    });
    right->addClickAction([ref] {
        if (ref) ref->GoRight();
    });
    back->addClickAction([ref] {
        if (ref) ref->backToSplash();
    });
    cont->addClickAction([ref] {
        if (ref) ref->continueLevel();
    });

    w.createObject("SwipeHandler")->addComponent<SwipeHandler>();
}

}  // namespace game
