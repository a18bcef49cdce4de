#include "game/flow/scenes.hpp"

#include "ads/house/in_nuestra_controller.hpp"
#include "ads/mediation/publi_controller.hpp"
#include "ads/networks/in_admob_controller.hpp"
#include "ads/networks/in_unity_ads_controller.hpp"
#include "consent_popup/gdpr_popup_panel.hpp"
#include "consent_popup/in_gdpr_popup.hpp"
#include "engine/core/log.hpp"
#include "engine/input/device.hpp"
#include "engine/overlay/back_key.hpp"
#include "engine/overlay/builder.hpp"
#include "engine/runtime/runtime.hpp"
#include "game/flow/activar_en_tiempo.hpp"
#include "game/flow/build_settings.hpp"
#include "game/flow/init_script.hpp"
#include "game/flow/language.hpp"
#include "game/flow/player_preferences.hpp"
#include "game/flow/settings_panel.hpp"
#include "game/flow/splash_controller.hpp"
#include "game/flow/stored_settings.hpp"
#include "game/levelmenu/levels_scene.hpp"
#include "game/maze/game_scene.hpp"
#include "game/maze/level_records.hpp"
#include "privacy/in_analitica_controller.hpp"
#include "rewards/coins_controller.hpp"
#include "rewards/controlador_incentivado.hpp"
#include "rewards/rewarded_ads_answer.hpp"
#include "ui/cambiar_color_barra.hpp"
#include "ui/dialog_controller.hpp"
#include "ui/dialog_templates.hpp"
#include "ui/localizar_imagen.hpp"
#include "ui/palette.hpp"

namespace game {

namespace ov = engine::overlay;
using engine::Color;

void registerScenes(engine::Runtime& rt, SceneSettings settings) {
    auto preferences = std::make_shared<PlayerPreferences>(settings.preferencesFile);
    preferences->apply(rt);
    rt.registerScene(scenes::First,
                     [settings](engine::Runtime& r) { buildFirstScene(r, settings); });
    rt.registerScene(scenes::Splash,
                     [preferences](engine::Runtime& r) { buildSplashScene(r, preferences); });
    auto records = std::make_shared<LevelRecords>(
        preferences, LevelRecords::replayFolderFor(settings.preferencesFile));
    rt.registerScene(scenes::Levels,
                     [records](engine::Runtime& r) { buildLevelsScene(r, records); });
    rt.registerScene(scenes::Game, [records](engine::Runtime& r) { buildGameScene(r, records); });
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

    // The consent popup, over every screen of the run: the configuration that prepares it
    // arrives once the main menu is up, and the menu's ad-settings control opens it again. The
    // registry calls on it once its adapters are registered and initialised.
    privacy::InGDPRPopup* popup = privacy::buildGDPRPopup(w, publi->controladoresRedes.size());
    w.setSurviveSceneLoads(&popup->gameObject());
    ads::PubliController::onRegistryBuilt = privacy::InGDPRPopup::inicializarPopup;

    // How many rewarded ads have loaded in this run, for the screens that offer one.
    w.createObject("ControladorIncentivado")->addComponent<ui::ControladorIncentivado>();

    // The dialog manager with its four templates, for every screen from here on.
    auto* dialogs = w.createObject("DialogController")->addComponent<ui::DialogController>();
    dialogs->rewardedAds = ui::rewardedAdsAnswer();
    ui::buildDialogTemplates(*dialogs);
}

void buildSplashScene(engine::Runtime& rt, std::shared_ptr<PlayerPreferences> preferences) {
    const Localized localized(rt.device());
    auto& w = rt.world();
    // Canvas units: a 540 x 960 screen, fitted to any window; everything stays above the
    // banner's strip at the bottom.
    engine::GameObject* canvas = ov::canvas(w, {.name = "CanvasSplash", .fitScreen = true});
    ov::image({.parent = canvas,
               .name = "Background",
               .place = {.stretch = {1, 1}},
               .color = ui::palette::kBackground,
               .picture = "splash_background"});
    ov::text({.parent = canvas,
              .name = "Title",
              .place = {.anchor = {0.5f, 0.22f}, .size = {520, 110}},
              .text = "Laberinto 3D",
              .fontSize = 64,
              .color = ui::palette::kTitle});
    ov::text({.parent = canvas,
              .name = "Subtitle",
              .place = {.anchor = {0.5f, 0.31f}, .size = {520, 50}},
              .text = localized("Lleva la bola hasta la estrella", "Roll the ball to the star"),
              .fontSize = 28});

    auto* controller = canvas->addComponent<splashController>();

    // The coin counter on its green bar, top left, and under the title the reward button that
    // shows once a rewarded ad has loaded.
    engine::GameObject* coinBar =
        ov::button({.parent = canvas,
                    .name = "btnCoins",
                    .place = {.anchor = ov::kTopLeft, .center = {150, 56}, .size = {260, 64}}});
    coinBar->addComponent<ui::cambiarColorBarra>();
    engine::GameObject* coinText = ov::text({.parent = coinBar,
                                             .name = "txtCoins",
                                             .place = {.size = {240, 60}},
                                             .fontSize = 30,
                                             .color = ui::palette::kInk});
    auto* coins = coinText->addComponent<ui::CoinsController>();
    engine::GameObject* reward = ov::button(
        {.parent = canvas,
         .name = "btnRecompensa",
         .place = {.anchor = {0.5f, 0.39f}, .size = {480, 72}},
         .color = ui::palette::kSecondary,
         .text = ui::CoinsController::kRewardLabel,
         .fontSize = 22,
         .onClick = [] {
             if (ads::PubliController* live = ads::PubliController::publiController)
                 live->mostrarIncentivado(0);
             else
                 engine::Log::error("PubliController: there is no live mediation controller");
         }});
    reward->setActive(false);
    coins->botonRecompensa = reward;
    controller->coinCounter = coins;
    coinBar->getComponent<engine::Button>()->addClickAction(
        [controller] { controller->coinsInfo(); });

    // The free-coin offer, top right, with a "new" sticker in the player's language.
    engine::GameObject* freeCoin =
        ov::button({.parent = canvas,
                    .name = "btnFreeCoin",
                    .place = {.anchor = ov::kTopRight, .center = {-120, 56}, .size = {200, 64}},
                    .color = ui::palette::kPrimary,
                    .text = localized("Moneda gratis", "Free coin"),
                    .fontSize = 22,
                    .onClick = [controller] { controller->freeCoin(); }});
    // Hanging from the button's lower right corner, under its label, on any window.
    engine::GameObject* badge = ov::image({.parent = freeCoin,
                                           .name = "badgeNew",
                                           .place = {.center = {70, 36}, .size = {72, 36}},
                                           .picture = "badge_new"});
    auto* localisedBadge = badge->addComponent<ui::LocalizarImagen>();
    localisedBadge->imIng = "badge_new";
    localisedBadge->imEsp = "badge_nuevo";
    ov::button({.parent = canvas,
                .name = "btnPlay",
                .place = {.center = {0, 20}, .size = {320, 110}},
                .color = ui::palette::kPrimary,
                .text = localized("Jugar", "Play"),
                .fontSize = 44,
                .onClick = [controller] { controller->OnClick(0); }});
    engine::GameObject* settings =
        ov::button({.parent = canvas,
                    .name = "btnSettings",
                    .place = {.center = {0, 150}, .size = {320, 90}},
                    .color = ui::palette::kSecondary,
                    .text = localized("Ajustes", "Settings"),
                    .fontSize = 34,
                    .onClick = [controller] { controller->OpenCloseSettingsPanel(); }});

    controller->panelSettings =
        buildSettingsPanel(canvas, controller, std::move(preferences), localized);

    // The side controls stay inert for a moment on the first visit of each run.
    auto* lock = canvas->addComponent<ActivarEnTiempo>();
    lock->botones = {settings->getComponent<engine::Button>()};
}

}  // namespace game
