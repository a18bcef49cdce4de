#include "game/flow/scenes.hpp"

#include "ads/house/in_nuestra_controller.hpp"
#include "ads/mediation/publi_controller.hpp"
#include "ads/networks/in_admob_controller.hpp"
#include "ads/networks/in_unity_ads_controller.hpp"
#include "engine/core/runtime.hpp"
#include "engine/input/device.hpp"
#include "engine/overlay/back_key.hpp"
#include "engine/overlay/builder.hpp"
#include "game/flow/activar_en_tiempo.hpp"
#include "game/flow/build_settings.hpp"
#include "game/flow/init_script.hpp"
#include "game/flow/language.hpp"
#include "game/flow/palette.hpp"
#include "game/flow/splash_controller.hpp"
#include "game/flow/stored_settings.hpp"
#include "game/levelmenu/levels_scene.hpp"
#include "game/maze/game_scene.hpp"
#include "privacy/in_analitica_controller.hpp"

namespace game {

namespace ov = engine::overlay;
using engine::Color;

namespace {
const Color kPanel{0.05f, 0.07f, 0.14f, 1};
const Color kBackdrop{0, 0, 0, 0.6f};
}  // namespace

void registerScenes(engine::Runtime& rt, SceneSettings settings) {
    rt.registerScene(scenes::First,
                     [settings](engine::Runtime& r) { buildFirstScene(r, settings); });
    rt.registerScene(scenes::Splash, buildSplashScene);
    rt.registerScene(scenes::Levels, buildLevelsScene);
    rt.registerScene(scenes::Game, buildGameScene);
}

void buildFirstScene(engine::Runtime& rt, const SceneSettings& settings) {
    engine::World& w = rt.world();
    w.createObject("initScript")->addComponent<initScript>();

    // The analytics bootstrap: the SDK, and the device identity the house ads and the consent
    // popup read.
    auto* analitica =
        w.createObject("InAnaliticaController")->addComponent<privacy::InAnaliticaController>();
    analitica->AppID = build::kAppId;
    analitica->VersionCode = build::kVersion;

    // The network adapters, each on an object of its own that survives scene loads.
    engine::GameObject* admob = w.createObject("InAdmobController");
    admob->addComponent<ads::InAdmobController>();
    engine::GameObject* unity = w.createObject("InUnityAdsController");
    auto* unityAds = unity->addComponent<ads::InUnityAdsController>();
    unityAds->appID = build::kUnityGameId;
    unityAds->modoTest = build::kUnityTestMode;
    // The house-ad network ("Crest Picks"): its pages over the game, their close buttons above.
    engine::GameObject* nuestra = &ads::addHouseAdapter(w)->gameObject();

    // The mediation controller lives from here to the end of the run. Its built-in placements
    // match what the ad server holds for this app (app 1), so the run behaves the same before
    // the configuration arrives; the banner shows on the menus, and interstitials come between
    // the level menu and the rest, never while starting a level or the run.
    auto* publi = w.createObject("PubliController")->addComponent<ads::PubliController>();
    publi->adServer = settings.adServer;
    publi->idApp = build::kAppId;
    publi->versionApp = std::string(build::kVersion);
    publi->controladoresRedes = {admob, unity, nuestra};
    publi->ordenPorDefectoBanners = {"Admob-Nuestra"};
    publi->ordenPorDefectoInters = {"Admob-Unity-Nuestra", "Nuestra"};  // 1: "more apps"
    publi->ordenPorDefectoIncentivados = {"Admob-Unity-Nuestra"};
    publi->ordenPorDefectoNativos = {"Nuestra"};
    publi->escenasConBanners = std::string(scenes::Splash).append(",").append(scenes::Levels);
    publi->escenasSinInters = std::string(scenes::First)
                                  .append(",")
                                  .append(scenes::Splash)
                                  .append(",")
                                  .append(scenes::Game);
}

void buildSplashScene(engine::Runtime& rt) {
    const Localized localized(rt.device());
    auto& w = rt.world();
    // Canvas units: a 540 x 960 screen, fitted to any window; everything stays above the
    // banner's strip at the bottom.
    engine::GameObject* canvas = ov::canvas(w, {.name = "CanvasSplash", .fitScreen = true});
    ov::image({.parent = canvas,
               .name = "Background",
               .stretch = {1, 1},
               .color = palette::kBackground,
               .picture = "splash_background"});
    ov::text({.parent = canvas,
              .name = "Title",
              .anchor = {0.5f, 0.22f},
              .size = {520, 110},
              .text = "Laberinto 3D",
              .fontSize = 64,
              .color = palette::kTitle});
    ov::text({.parent = canvas,
              .name = "Subtitle",
              .anchor = {0.5f, 0.31f},
              .size = {520, 50},
              .text = localized("Lleva la bola hasta la estrella", "Roll the ball to the star"),
              .fontSize = 28});

    auto* controller = canvas->addComponent<splashController>();
    ov::button({.parent = canvas,
                .name = "btnPlay",
                .center = {0, 20},
                .size = {320, 110},
                .color = palette::kPrimary,
                .text = localized("Jugar", "Play"),
                .fontSize = 44,
                .onClick = [controller] { controller->OnClick(0); }});
    engine::GameObject* settings =
        ov::button({.parent = canvas,
                    .name = "btnSettings",
                    .center = {0, 150},
                    .size = {320, 90},
                    .color = palette::kSecondary,
                    .text = localized("Ajustes", "Settings"),
                    .fontSize = 34,
                    .onClick = [controller] { controller->OpenCloseSettingsPanel(); }});

    // The settings panel is modal: a backdrop over the whole menu takes every touch and the back
    // key, which closes the panel, and the panel itself is opaque.
    engine::GameObject* backdrop = ov::image({.parent = canvas,
                                              .name = "panelSettings",
                                              .stretch = {1, 1},
                                              .color = kBackdrop,
                                              .blocksTouches = true});
    backdrop->addComponent<engine::BackKeyTarget>()->action = [controller] {
        controller->OpenCloseSettingsPanel();
    };
    engine::GameObject* panel = ov::image({.parent = backdrop,
                                           .name = "Panel",
                                           .center = {0, 90},  // under the title
                                           .size = {460, 420},
                                           .color = kPanel,
                                           .blocksTouches = true});
    ov::text({.parent = panel,
              .name = "Title",
              .center = {0, -160},
              .size = {400, 70},
              .text = localized("Ajustes", "Settings"),
              .fontSize = 44});
    ov::text({.parent = panel,
              .name = "Controls",
              .center = {0, -10},
              .size = {400, 220},
              .text = localized("Inclina el teléfono o usa el joystick para mover la bola. "
                                "Elige el control dentro de cada nivel.",
                                "Tilt the phone or use the joystick to roll the ball. "
                                "Choose the control inside each level."),
              .fontSize = 26});
    ov::button({.parent = panel,
                .name = "btnClose",
                .center = {0, 150},
                .size = {260, 80},
                .color = palette::kSecondary,
                .text = localized("Cerrar", "Close"),
                .fontSize = 32,
                .onClick = [controller] { controller->OpenCloseSettingsPanel(); }});
    backdrop->setActive(false);
    controller->panelSettings = backdrop;

    // The side controls stay inert for a moment on the first visit of each run.
    auto* lock = canvas->addComponent<ActivarEnTiempo>();
    lock->botones = {settings->getComponent<engine::Button>()};
}

}  // namespace game
