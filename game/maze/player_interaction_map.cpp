// The map view of a level: the map button, the reward that opens the map, the countdown, and
// where the map camera goes.

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/input/device.hpp"
#include "engine/runtime/runtime.hpp"
#include "game/maze/player_interaction.hpp"

namespace game {

using engine::Vec3;

namespace {

using RewardHandler = ads::AdEvent<ads::IncentivadoEventArgs>::Handler;

constexpr int kCountdownSeconds = 5;  // 05:00 down to 00:00: six seconds of map
constexpr float kMapMargin = 1;       // metres of floor around the maze on the map

void showCountdown(engine::Text* text, bool shown) {
    if (text) text->gameObject().setActive(shown);
}

}  // namespace

void PlayerInteraction::onEnable() {
    ads::PubliController* live = ads::PubliController::publiController;
    if (!live) {
        engine::Log::warning("PlayerInteraction: no mediation controller; no map reward here");
        return;
    }
    rewardPublisher_ = live;
    live->DarRecompensaIncentivado.subscribe(
        RewardHandler::of<&PlayerInteraction::RecibirRecompensa>(this));
}

void PlayerInteraction::onDisable() {
    if (ads::PubliController* p = rewardPublisher_.get())
        p->DarRecompensaIncentivado.unsubscribe(
            RewardHandler::of<&PlayerInteraction::RecibirRecompensa>(this));
    rewardPublisher_ = nullptr;
}

void PlayerInteraction::OnWatchMoreButtonClick() {
    if (mapaMostrado) {
        if (!cor.isNone()) {
            stopRoutine(cor);
            if (cuentaAtras) cuentaAtras->stop();
            showCountdown(textoTiempo.get(), false);
        }
        MostrarMapaGeneral();
        return;
    }
    firstTime = true;
    if (ads::PubliController* live = ads::PubliController::publiController)
        live->mostrarIncentivado(0);
    else
        engine::Log::error("PubliController: there is no live mediation controller");
}

void PlayerInteraction::MostrarMapaGeneral() {
    mapaMostrado = !mapaMostrado;
    if (cameraNormal) cameraNormal->setEnabled(!mapaMostrado);
    if (cameraMapa) cameraMapa->setEnabled(mapaMostrado);
}

void PlayerInteraction::RecibirRecompensa(ads::PubliController*, const ads::IncentivadoEventArgs&) {
    // Only the reward the map button asked for opens the map; a coin's reward does not.
    if (!firstTime) return;
    cor = startRoutine(TiempoMapa(), "TiempoMapa");
    firstTime = false;
}

engine::Routine PlayerInteraction::TiempoMapa() {
    MostrarMapaGeneral();
    if (cuentaAtras) cuentaAtras->play();
    showCountdown(textoTiempo.get(), true);
    tiempoAtras = kCountdownSeconds;
    for (;;) {
        if (textoTiempo) textoTiempo->text = "0" + std::to_string(tiempoAtras) + ":00";
        co_await engine::waitSeconds(1);
        --tiempoAtras;
        if (tiempoAtras < 0) break;
    }
    showCountdown(textoTiempo.get(), false);
    if (cuentaAtras) cuentaAtras->stop();
    MostrarMapaGeneral();
}

void PlayerInteraction::measureMaze() {
    mazeMeasured_ = false;
    engine::GameObject* maze = laberinto_.get();
    if (!maze) return;
    std::vector<engine::GameObject*> parts = maze->descendants();
    parts.push_back(maze);
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (engine::GameObject* part : parts) {
        auto* look = part->getComponent<engine::MeshRenderer>();
        if (!look) continue;
        // Mazes are laid out along the axes: the box of each look is enough.
        const Vec3 scale = part->lossyScale();
        const Vec3 c = part->position() + look->center.scaled(scale);
        const Vec3 half = look->size.scaled(scale) * 0.5f;
        const Vec3 extent{std::abs(half.x), std::abs(half.y), std::abs(half.z)};
        lo = {std::min(lo.x, c.x - extent.x), std::min(lo.y, c.y - extent.y),
              std::min(lo.z, c.z - extent.z)};
        hi = {std::max(hi.x, c.x + extent.x), std::max(hi.y, c.y + extent.y),
              std::max(hi.z, c.z + extent.z)};
        mazeMeasured_ = true;
    }
    mazeMin_ = lo;
    mazeMax_ = hi;
}

void PlayerInteraction::placeMapCamera() {
    if (!cameraMapa) return;
    engine::GameObject& map = cameraMapa->gameObject();
    const Vec3 ball = gameObject().position();
    const engine::Device& device = runtime().device();
    if (!mazeMeasured_ || device.screenWidth() <= 0 || device.screenHeight() <= 0) {
        map.setPosition({ball.x, map.position().y, ball.z});
        return;
    }
    // Looking straight down, the screen's width shows world x and its height world z, up the
    // screen being +z. In the view's -1..1 units the maze must fit across, and up the screen in
    // the band the covers leave open, from -1 + 2 * bottom to 1 - 2 * top.
    const float tanV = std::tan(cameraMapa->fieldOfView * 3.14159265f / 360);
    const float tanH = tanV * float(device.screenWidth()) / float(device.screenHeight());
    const float top = std::clamp(mapTopCover, 0.0f, 0.45f);
    const float bottom = std::clamp(mapBottomCover, 0.0f, 0.45f);
    const float bandLo = -1 + 2 * bottom, bandHi = 1 - 2 * top;
    const float halfW = (mazeMax_.x - mazeMin_.x) / 2 + kMapMargin;
    const float halfD = (mazeMax_.z - mazeMin_.z) / 2 + kMapMargin;
    const float distance =  // above the walls' tops
        std::max(halfW / tanH, halfD / (tanV * (bandHi - bandLo) / 2));
    // Over the ball, as far as the maze stays whole in the open part: each coordinate between
    // the places where one side or the other of the maze would leave it.
    auto follow = [](float at, float from, float to) {
        return std::clamp(at, std::min(from, to), std::max(from, to));
    };
    const float seenX = distance * tanH, seenZ = distance * tanV;
    const float x =
        follow(ball.x, mazeMax_.x + kMapMargin - seenX, mazeMin_.x - kMapMargin + seenX);
    const float z = follow(ball.z, mazeMax_.z + kMapMargin - seenZ * bandHi,
                           mazeMin_.z - kMapMargin - seenZ * bandLo);
    map.setPosition({x, mazeMax_.y + distance, z});
}

}  // namespace game
