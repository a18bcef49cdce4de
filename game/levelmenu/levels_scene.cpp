#include "game/levelmenu/levels_scene.hpp"

#include <string>

#include "engine/input/device.hpp"
#include "engine/overlay/back_key.hpp"
#include "engine/overlay/builder.hpp"
#include "engine/overlay/layout.hpp"
#include "engine/runtime/runtime.hpp"
#include "game/flow/banner_area.hpp"
#include "game/flow/language.hpp"
#include "game/levelmenu/level_menu.hpp"
#include "game/levelmenu/level_times.hpp"
#include "game/levelmenu/page_dots.hpp"
#include "game/levelmenu/swipe_handler.hpp"
#include "ui/palette.hpp"

namespace game {

namespace ov = engine::overlay;

namespace {

// Canvas units (a 540 x 960 screen; the canvas fits any window). Five rows of three buttons sit
// between the title bar and the bar of page controls, which stays above the banner's strip.
constexpr float kCell = 112;
constexpr float kSpacing = 14;
constexpr float kPagesCentre = -24;  // the grid is 616 tall: 148 to 764 of 960
constexpr float kBarHeight = 90;
// The bottom bar's centre, over the banner's 7 % of the screen and a margin.
constexpr engine::Vec2 kAboveBanner{0.5f, 1 - kBannerShare};
constexpr float kBarCentre = -(kBarHeight / 2 + 10);
constexpr float kDot = 14;
constexpr float kDotSpacing = 28;

}  // namespace

void buildLevelsScene(engine::Runtime& rt, std::shared_ptr<LevelRecords> records) {
    const Localized localized(rt.device());
    auto& w = rt.world();

    engine::GameObject* canvas = ov::canvas(w, {.name = "CanvasNiveles", .fitScreen = true});
    ov::image({.parent = canvas,
               .name = "Background",
               .place = {.stretch = {1, 1}},
               .color = ui::palette::kBackground,
               .picture = "levels_background"});
    ov::text({.parent = canvas,
              .name = "Title",
              .place = {.anchor = ov::kTop, .center = {0, 64}, .size = {300, 80}},
              .text = localized("Niveles", "Levels"),
              .fontSize = 54,
              .color = ui::palette::kTitle});

    // The page strip: the menu slides it and places the pages in it, a page's width apart.
    engine::GameObject* strip = w.createObject("mainContainer", canvas);
    strip->setLocalPosition({0, kPagesCentre, 0});
    engine::GameObject* firstPage = ov::rect(
        {.parent = strip, .name = "Page", .place = {.size = {540, 5 * kCell + 4 * kSpacing}}});
    auto* grid = firstPage->addComponent<engine::GridLayout>();
    grid->cellSize = {kCell, kCell};
    grid->spacing = {kSpacing, kSpacing};
    grid->columns = 3;

    engine::GameObject* button = ov::button({.parent = firstPage,
                                             .name = "LevelButton",
                                             .place = {.size = {kCell, kCell}},
                                             .color = ui::palette::kSecondary,
                                             .picture = "level_button"});
    ov::text({.parent = button,
              .name = "Text",
              .place = {.size = {kCell, kCell}},
              .text = "0",
              .fontSize = 46});
    ov::image({.parent = button,
               .name = "lock",
               .place = {.size = {kCell * 0.55f, kCell * 0.55f}},
               .picture = "lock"});
    // A won level's best time under its number, and the control that plays its best run back.
    ov::text({.parent = button,
              .name = "Best",
              .place = {.center = {0, 38}, .size = {kCell, 26}},
              .fontSize = 19,
              .color = ui::palette::kInk});
    ov::button({.parent = button,
                .name = "VerMejor",
                .place = {.center = {36, -36}, .size = {38, 38}},
                .color = ui::palette::kBackButton,
                .text = "\u25B6",
                .fontSize = 20})
        ->setActive(false);
    button->setActive(false);

    auto* menu = canvas->addComponent<LevelMenu>();
    menu->levelButton = button;
    engine::Ref<LevelMenu> ref = menu;
    // The back key leaves for the main menu, as the back button does, unless something over the
    // menu takes it first.
    canvas->addComponent<engine::BackKeyTarget>()->action = [ref] {
        if (ref) ref->backToSplash();
    };

    // Page arrows under the pages on a portrait screen, beside them on a landscape one.
    engine::GameObject* left = ov::button({.parent = canvas,
                                           .name = "btnLeft",
                                           .place = {.anchor = {0, kAboveBanner.y},
                                                     .center = {70, kBarCentre},
                                                     .size = {100, kBarHeight}},
                                           .color = ui::palette::kPrimary,
                                           .text = "<",
                                           .fontSize = 48,
                                           .onClick = [ref] {
                                               if (ref) ref->GoLeft();
                                           }});
    ov::whenLandscape(left, ov::kLeft, {90, kPagesCentre});
    engine::GameObject* right = ov::button({.parent = canvas,
                                            .name = "btnRight",
                                            .place = {.anchor = {1, kAboveBanner.y},
                                                      .center = {-70, kBarCentre},
                                                      .size = {100, kBarHeight}},
                                            .color = ui::palette::kPrimary,
                                            .text = ">",
                                            .fontSize = 48,
                                            .onClick = [ref] {
                                                if (ref) ref->GoRight();
                                            }});
    ov::whenLandscape(right, ov::kRight, {-90, kPagesCentre});
    ov::button({.parent = canvas,
                .name = "btnBack",
                .place = {.anchor = ov::kTopLeft, .center = {60, 64}, .size = {90, 72}},
                .color = ui::palette::kBackButton,
                .text = "<",
                .fontSize = 40,
                .onClick = [ref] {
                    if (ref) ref->backToSplash();
                }});
    ov::button(
        {.parent = canvas,
         .name = "btnContinue",
         .place = {.anchor = kAboveBanner, .center = {0, kBarCentre}, .size = {250, kBarHeight}},
         .color = ui::palette::kSecondary,
         .text = localized("Continuar", "Continue"),
         .fontSize = 36,
         .onClick = [ref] {
             if (ref) ref->continueLevel();
         }});

    // A dot a page over the bottom bar, the page on show bright.
    auto* dots = canvas->addComponent<PageDots>();
    dots->menu = menu;
    const int pageCount = (menu->TOTALLEVELS + menu->perpage - 1) / menu->perpage;
    for (int k = 0; k < pageCount; ++k) {
        engine::GameObject* dot =
            ov::image({.parent = canvas,
                       .name = "Dot" + std::to_string(k),
                       .place = {.anchor = kAboveBanner,
                                 .center = {(float(k) - float(pageCount - 1) / 2) * kDotSpacing,
                                            kBarCentre - kBarHeight / 2 - 16},
                                 .size = {kDot, kDot}}});
        dots->dots.push_back(dot->getComponent<engine::Image>());
    }
    auto* times = canvas->addComponent<LevelTimes>();
    times->menu = menu;
    times->records = std::move(records);

    w.createObject("SwipeHandler")->addComponent<SwipeHandler>();
}

}  // namespace game
