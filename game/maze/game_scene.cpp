#include "game/maze/game_scene.hpp"

#include <optional>
#include <string>

#include "engine/audio/audio.hpp"
#include "engine/input/device.hpp"
#include "engine/overlay/builder.hpp"
#include "engine/overlay/joystick.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/render.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/store/settings_store.hpp"
#include "game/flow/language.hpp"
#include "game/flow/stored_settings.hpp"
#include "game/maze/goal_pointer.hpp"
#include "game/maze/level_records.hpp"
#include "game/maze/player_interaction.hpp"
#include "ui/palette.hpp"
#include "ui/toast_message.hpp"

namespace game {

namespace ov = engine::overlay;
using engine::Color;
using engine::Vec3;

namespace {

// How the ball feels: heavy enough that the joystick's full push settles at a brisk roll.
constexpr float kBallMass = 4;
constexpr float kBallDrag = 0.6f;
constexpr float kBallAngularDrag = 0.3f;
// The follow camera, 17 m up and 5.5 m behind the ball, looks down at 71.6 degrees: its line of
// sight to the ball's centre passes over a 1.5 m wall the ball leans on 2 m up, so the ball is
// never hidden by the wall nearest the camera. Tipped down 70 degrees with a 74-degree field of
// view, the ball sits near the middle of the picture, some 15 m of the way ahead show above it,
// and on a portrait screen 7 m to each side (two and a half cells) at its depth.
constexpr float kCameraHeight = 17;
constexpr float kCameraBehind = 5.5f;
constexpr float kCameraPitch = 70;
constexpr float kCameraFieldOfView = 74;
// On a portrait screen the view widens to keep this much across: some 9 m to each side of the
// ball, the whole width of the small mazes.
constexpr float kCameraMinWidthDegrees = 56;
constexpr float kMapCameraHeight = 38;
constexpr float kTopBarHeight = 96;  // canvas units

engine::AudioSource* addSource(engine::GameObject* o, const char* clip, float volume,
                               bool loop = false, bool playOnAwake = false) {
    auto* a = o->addComponent<engine::AudioSource>();
    a->clip = clip;
    a->setVolume(volume);
    a->loop = loop;
    a->playOnAwake = playOnAwake;
    return a;
}

}  // namespace

void buildGameScene(engine::Runtime& rt, std::shared_ptr<LevelRecords> records) {
    const Localized localized(rt.device());
    auto& w = rt.world();

    engine::GameObject* light = w.createObject("Directional Light");
    light->addComponent<engine::DirectionalLight>();

    engine::GameObject* camera = w.createObject("Main Camera");
    camera->setPosition({0, kCameraHeight, -kCameraBehind});
    camera->setRotation(engine::Quat::fromEulerDegrees(kCameraPitch, 0, 0));
    auto* normal = camera->addComponent<engine::Camera>();
    normal->fieldOfView = kCameraFieldOfView;
    normal->minHorizontalFieldOfView = kCameraMinWidthDegrees;

    engine::GameObject* mapCamera = w.createObject("Map Camera");
    mapCamera->setPosition({0, kMapCameraHeight, 0});
    mapCamera->setRotation(engine::Quat::fromEulerDegrees(90, 0, 0));
    auto* map = mapCamera->addComponent<engine::Camera>();
    map->depth = 1;
    map->setEnabled(false);

    engine::GameObject* camHeight = w.createObject("posCamGame");
    camHeight->setPosition({0, kCameraHeight, 0});

    engine::GameObject* ball = w.createObject("Ball");
    ball->setTag("Player");
    ball->setPosition({0, 0.5f, 0});
    ball->addComponent<engine::SphereCollider>()->radius = 0.5f;
    auto* body = ball->addComponent<engine::Rigidbody>();
    body->mass = kBallMass;
    body->drag = kBallDrag;
    body->angularDrag = kBallAngularDrag;
    auto* look = ball->addComponent<engine::MeshRenderer>();
    look->shape = engine::MeshShape::Sphere;
    look->material = "ball";
    look->color = {0.86f, 0.18f, 0.22f, 1};
    addSource(ball, "music", 0.6f, true, true)->channel = engine::AudioChannel::Music;
    addSource(ball, "win", 1);
    for (const char* knock : {"knock1", "knock2", "knock3", "knock4"}) addSource(ball, knock, 0.2f);

    // Made before the overlay, whose buttons call it.
    auto* player = ball->addComponent<PlayerInteraction>();

    // The way to the goal at the level's start: an arrow on the floor, a shaft and a head of two
    // bars.
    engine::GameObject* pointer = w.createObject("GoalPointer");
    struct Bar {
        Vec3 at;
        float yaw, length;
    };
    for (const Bar& bar : {Bar{{0, 0, -0.2f}, 0, 1.0f}, Bar{{-0.17f, 0, 0.2f}, 40, 0.55f},
                           Bar{{0.17f, 0, 0.2f}, -40, 0.55f}}) {
        engine::GameObject* o = w.createObject("Bar", pointer);
        o->setLocalPosition(bar.at);
        o->setLocalRotation(engine::Quat::fromEulerDegrees(0, bar.yaw, 0));
        auto* look = o->addComponent<engine::MeshRenderer>();
        look->size = {0.16f, 0.05f, bar.length};
        look->color = {1, 0.82f, 0.2f, 1};
    }
    pointer->addComponent<GoalPointer>()->player = player;

    // The overlay, in canvas units: a bar across the top with the back button, the level's
    // title and the mode buttons, so the title never sits on the maze; the joystick under the
    // ball on a portrait screen, in the bottom corner on a landscape one.
    engine::GameObject* canvas = ov::canvas(w, {.name = "CanvasGame", .fitScreen = true});
    engine::GameObject* sign = ov::image({.parent = canvas,
                                          .name = "imagenGanado",
                                          .place = {.anchor = {0.5f, 0.4f}, .size = {0, 0}},
                                          .picture = "win"});
    ov::image({.parent = canvas,
               .name = "TopBar",
               .place = {.anchor = ov::kTop,
                         .center = {0, kTopBarHeight / 2},
                         .size = {540, kTopBarHeight},
                         .stretch = {1, 0}},
               .color = ui::palette::kBar});
    std::optional<int> replayLevel = records ? records->replayRequested() : std::nullopt;
    int level = replayLevel ? *replayLevel : rt.settings().getInt(keys::clevel, 1);
    // Between the back button and the mode buttons, over the level's clock; centred on a wider
    // screen.
    engine::GameObject* title =
        ov::text({.parent = canvas,
                  .name = "txtNivel",
                  .place = {.anchor = ov::kTopLeft,
                            .center = {218, kTopBarHeight / 2 - 16},
                            .size = {220, 40}},
                  .text = localized("Nivel ", "Level ") + std::to_string(level) +
                          (replayLevel ? localized(" (mejor)", " (best run)") : ""),
                  .fontSize = replayLevel ? 24.0f : 30.0f});
    ov::whenLandscape(title, ov::kTop, {0, kTopBarHeight / 2 - 16});
    engine::GameObject* clock = ov::text({.parent = canvas,
                                          .name = "txtTiempo",
                                          .place = {.anchor = ov::kTopLeft,
                                                    .center = {218, kTopBarHeight / 2 + 22},
                                                    .size = {220, 34}},
                                          .text = formatLevelTime(0),
                                          .fontSize = 26,
                                          .color = ui::palette::kTitle});
    ov::whenLandscape(clock, ov::kTop, {0, kTopBarHeight / 2 + 22});
    ov::button(
        {.parent = canvas,
         .name = "btnVolver",
         .place = {.anchor = ov::kTopLeft, .center = {58, kTopBarHeight / 2}, .size = {84, 72}},
         .color = ui::palette::kBackButton,
         .text = "<",
         .fontSize = 40,
         .onClick = [player] { player->Volver(); }});
    engine::GameObject* btnJoystick = ov::button(
        {.parent = canvas,
         .name = "btnJoystick",
         .place = {.anchor = ov::kTopRight, .center = {-162, kTopBarHeight / 2}, .size = {84, 84}},
         .picture = "joystick_on",
         .onClick = [player] { player->BotonJoyStick(); }});
    engine::GameObject* btnPhone = ov::button(
        {.parent = canvas,
         .name = "btnPhone",
         .place = {.anchor = ov::kTopRight, .center = {-62, kTopBarHeight / 2}, .size = {84, 84}},
         .picture = "phone_off",
         .onClick = [player] { player->BotonAcelerometro(); }});

    engine::GameObject* stick =
        ov::image({.parent = canvas,
                   .name = "Joystick",
                   .place = {.anchor = ov::kBottom, .center = {0, -190}, .size = {230, 230}},
                   .color = {1, 1, 1, 0.85f},
                   .picture = "joystick_base"});
    ov::whenLandscape(stick, ov::kBottomLeft, {190, -170});
    auto* joystick = stick->addComponent<engine::Joystick>();
    ov::image({.parent = stick,
               .name = "Knob",
               .place = {.size = {100, 100}},
               .color = {1, 1, 1, 0.95f},
               .picture = "joystick_knob"});

    // The map: its button under the bar at the right, the countdown under the bar in the middle
    // (shown only while it runs) with its sound, and a toast above the joystick that says what
    // the button asks for.
    engine::GameObject* toast =
        ov::text({.parent = canvas,
                  .name = "Toast",
                  .place = {.anchor = ov::kBottom, .center = {0, -345}, .size = {500, 70}},
                  .fontSize = 26});
    toast->getComponent<engine::Text>()->setEnabled(false);
    auto* toastMessage = toast->addComponent<ui::toastMessage>();
    toastMessage->txt = toast->getComponent<engine::Text>();
    const std::string toastText = localized("Mira el vídeo hasta el final para ver el mapa",
                                            "Watch the video to the end to see the map");
    engine::GameObject* mapButton = ov::button(
        {.parent = canvas,
         .name = "btnMapa",
         .place = {.anchor = ov::kTopRight, .center = {-62, kTopBarHeight + 56}, .size = {84, 84}},
         .picture = "map_button",
         .onClick = [player, toastMessage, toastText] {
             if (!player->mapaMostrado) toastMessage->showToast(toastText);
             player->OnWatchMoreButtonClick();
         }});
    engine::GameObject* countdown = ov::text(
        {.parent = canvas,
         .name = "textoTiempo",
         .place = {.anchor = ov::kTop, .center = {0, kTopBarHeight + 56}, .size = {190, 84}},
         .text = "05:00",
         .fontSize = 56,
         .color = ui::palette::kTitle});
    // A dark pill under the figures, so they read over the maze.
    countdown->addComponent<engine::Image>()->color = ui::palette::kBackButton;
    countdown->setActive(false);
    engine::GameObject* sound = w.createObject("CuentaAtras");
    player->cuentaAtras = addSource(sound, "countdown", 1);
    player->textoTiempo = countdown->getComponent<engine::Text>();
    // The bar with the countdown under it, and the joystick, with a little room (the canvas is
    // about 960 high).
    player->mapTopCover = (kTopBarHeight + 56 + 42 + 10) / 960.0f;
    player->mapBottomCover = (190 + 115 + 10) / 960.0f;

    // The win card under the sign: the run's time with the level's best, and the news of a
    // record. Shown by the controller when the level is won, in the joystick's place.
    engine::GameObject* card =
        ov::image({.parent = canvas,
                   .name = "TarjetaGanado",
                   .place = {.anchor = {0.5f, 0.4f}, .center = {0, 240}, .size = {420, 150}},
                   .color = ui::palette::kBackButton});
    engine::GameObject* cardTime = ov::text({.parent = card,
                                             .name = "txtTiempoGanado",
                                             .place = {.center = {0, -42}, .size = {400, 44}},
                                             .fontSize = 34});
    engine::GameObject* cardBest = ov::text({.parent = card,
                                             .name = "txtMejor",
                                             .place = {.center = {0, 0}, .size = {400, 34}},
                                             .fontSize = 26});
    engine::GameObject* record = ov::text({.parent = card,
                                           .name = "txtRecord",
                                           .place = {.center = {0, 42}, .size = {400, 44}},
                                           .text = localized("¡Nuevo récord!", "New record!"),
                                           .fontSize = 32,
                                           .color = ui::palette::kTitle});
    card->setActive(false);
    player->records = std::move(records);
    player->txtTiempo = clock->getComponent<engine::Text>();
    player->winCard = card;
    player->winCardTime = cardTime->getComponent<engine::Text>();
    player->winCardBest = cardBest->getComponent<engine::Text>();
    player->winCardRecord = record->getComponent<engine::Text>();
    if (replayLevel) {
        // A run played back takes no input: the map and the mode buttons stand aside.
        for (engine::GameObject* o : {btnJoystick, btnPhone, mapButton}) o->setActive(false);
    }

    player->imagenGanado = sign->getComponent<engine::OverlayRect>();
    player->cam = camera;
    player->posCamGame = camHeight;
    player->distanceZ = kCameraBehind;
    player->cameraNormal = normal;
    player->cameraMapa = map;
    player->js = joystick;
    player->btnJoystick = btnJoystick->getComponent<engine::Image>();
    player->btnPhone = btnPhone->getComponent<engine::Image>();
}

}  // namespace game
