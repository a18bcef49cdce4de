#include "game/maze/game_scene.hpp"

#include <string>

#include "engine/audio/audio.hpp"
#include "engine/core/runtime.hpp"
#include "engine/input/device.hpp"
#include "engine/overlay/builder.hpp"
#include "engine/overlay/joystick.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/render.hpp"
#include "engine/store/settings_store.hpp"
#include "game/flow/language.hpp"
#include "game/flow/palette.hpp"
#include "game/flow/stored_settings.hpp"
#include "game/maze/player_interaction.hpp"

namespace game {

namespace ov = engine::overlay;
using engine::Color;
using engine::Vec3;

namespace {

// How the ball feels: heavy enough that the joystick's full push settles at a brisk roll.
constexpr float kBallMass = 4;
constexpr float kBallDrag = 0.6f;
constexpr float kBallAngularDrag = 0.3f;
constexpr float kCameraHeight = 13;
constexpr float kCameraBehind = 7;
constexpr float kMapCameraHeight = 38;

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

void buildGameScene(engine::Runtime& rt) {
    const Localized localized(rt.device());
    auto& w = rt.world();
    float W = float(rt.device().screenWidth()), H = float(rt.device().screenHeight());

    engine::GameObject* light = w.createObject("Directional Light");
    light->addComponent<engine::DirectionalLight>();

    engine::GameObject* camera = w.createObject("Main Camera");
    camera->setPosition({0, kCameraHeight, -kCameraBehind});
    camera->setRotation(engine::Quat::fromEulerDegrees(58, 0, 0));
    auto* normal = camera->addComponent<engine::Camera>();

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
    addSource(ball, "music", 0.6f, true, true);
    addSource(ball, "win", 1);
    for (const char* knock : {"knock1", "knock2", "knock3", "knock4"}) addSource(ball, knock, 0.2f);

    // The overlay.
    engine::GameObject* canvas = ov::canvas(w, "CanvasGame");
    auto* sign =
        ov::image(w, canvas, "imagenGanado", {W / 2, H * 0.4f}, {0, 0}, {1, 1, 1, 1}, "win");
    int level = rt.settings().getInt(keys::clevel, 1);
    ov::text(w, canvas, "txtNivel", {W / 2, 128}, {W * 0.5f, 50},
             localized("Nivel ", "Level ") + std::to_string(level), 36);
    auto* back =
        ov::button(w, canvas, "btnVolver", {58, 48}, {84, 72}, palette::kBackButton, "<", 40);
    auto* btnJoystick = ov::button(w, canvas, "btnJoystick", {W - 162, 52}, {84, 84}, {1, 1, 1, 1},
                                   {}, 0, "joystick_on");
    auto* btnPhone =
        ov::button(w, canvas, "btnPhone", {W - 62, 52}, {84, 84}, {1, 1, 1, 1}, {}, 0, "phone_off");

    engine::GameObject* stick = &ov::image(w, canvas, "Joystick", {W / 2, H - 190}, {230, 230},
                                           {1, 1, 1, 0.85f}, "joystick_base")
                                     ->gameObject();
    auto* joystick = stick->addComponent<engine::Joystick>();
    ov::image(w, stick, "Knob", {0, 0}, {100, 100}, {1, 1, 1, 0.95f}, "joystick_knob");

    auto* player = ball->addComponent<PlayerInteraction>();
    player->imagenGanado = sign->gameObject().getComponent<engine::OverlayRect>();
    player->cam = camera;
    player->posCamGame = camHeight;
    player->distanceZ = kCameraBehind;
    player->cameraNormal = normal;
    player->cameraMapa = map;
    player->js = joystick;
    player->btnJoystick = btnJoystick->gameObject().getComponent<engine::Image>();
    player->btnPhone = btnPhone->gameObject().getComponent<engine::Image>();
    back->addClickAction([player] { player->Volver(); });
    btnJoystick->addClickAction([player] { player->BotonJoyStick(); });
    btnPhone->addClickAction([player] { player->BotonAcelerometro(); });
}

}  // namespace game
