#pragma once
// The ball's controller in a level: loads the level's maze, pushes the ball with the on-screen
// joystick or the device's tilt, moves the follow and map cameras, plays the knock sounds, and
// runs the win sequence up to the next level.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/mediation/event_args.hpp"
#include "ads/mediation/publi_controller.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/overlay/joystick.hpp"
#include "engine/overlay/rect.hpp"
#include "engine/overlay/widgets.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/render.hpp"
#include "game/maze/level_records.hpp"
#include "game/maze/replay.hpp"

namespace game {

// The resource path of a level's maze template ("Prefabs/Niveles/laberinto12").
std::string levelTemplatePath(int level);

class PlayerInteraction : public engine::Component {
  public:
    static constexpr int kLastLevel = 105;

    int level = 0;
    int modoJuego = 1;
    int i = 0;
    engine::Ref<engine::OverlayRect> imagenGanado;
    bool nivelganado = false;
    int width = 0;
    int height = 0;
    engine::Ref<engine::Rigidbody> rb;
    engine::Vec3 posFin;
    engine::ObjectRef cam;
    engine::ObjectRef posFinCam;
    engine::ObjectRef posCamGame;
    float speed = 75;
    float distanceZ = 6;
    engine::Ref<engine::AudioSource> ingame;
    engine::Ref<engine::AudioSource> win;
    std::vector<engine::Ref<engine::AudioSource>> audios;
    std::vector<engine::Ref<engine::AudioSource>> golpes;
    engine::Ref<engine::Camera> cameraNormal;
    engine::Ref<engine::Camera> cameraMapa;
    engine::Ref<engine::Joystick> js;
    engine::Ref<engine::Image> btnJoystick;
    engine::Ref<engine::Image> btnPhone;
    std::string joystickON = "joystick_on";
    std::string joystickOFF = "joystick_off";
    std::string phoneON = "phone_on";
    std::string phoneOFF = "phone_off";
    // The map view, earned with a rewarded ad: the map button asks for the ad, and the reward
    // shows the map camera for a countdown of six seconds (05:00 to 00:00) with its sound.
    bool firstTime = false;  // a reward asked for by the map button has not arrived yet
    bool mapaMostrado = false;
    engine::RoutineHandle cor;              // the last countdown started in this level
    engine::Ref<engine::Text> textoTiempo;  // the countdown, visible only while it runs
    std::int32_t tiempoAtras = 0;           // seconds left
    engine::Ref<engine::AudioSource> cuentaAtras;
    // The shares of the screen's height the overlay covers at the top (the bar and the
    // countdown) and at the bottom (the joystick) while the map shows: the maze is kept between.
    float mapTopCover = 0;
    float mapBottomCover = 0;
    // The level's clock and records: the time counts in the top bar, in physics steps, from the
    // level's first step to the goal while no ad covers the game; the win shows it on a card with
    // the level's best. The pushes of the run are kept, and a best run is played back from them.
    std::shared_ptr<LevelRecords> records;
    engine::Ref<engine::Text> txtTiempo;
    engine::ObjectRef winCard;
    engine::Ref<engine::Text> winCardTime;
    engine::Ref<engine::Text> winCardBest;
    engine::Ref<engine::Text> winCardRecord;
    // The view leans with the board in tilt mode, up to this far, easing in over about this long.
    static constexpr float kMaxLeanDegrees = 8;
    static constexpr float kLeanSeconds = 0.12f;

    void start() override;
    void update() override;
    void fixedUpdate() override;
    void onContactBegan(const engine::Contact& contact) override;
    void onTriggerEntered(engine::Collider& other) override;

    void Volver();
    void BotonAcelerometro();
    void BotonJoyStick();

    // Subscribes RecibirRecompensa to the live mediation controller's reward event while enabled
    // (without a controller the level goes on without the map reward, logged).
    void onEnable() override;
    void onDisable() override;
    // The map button: closes the map when it is on, else asks for a rewarded ad of placement 0.
    void OnWatchMoreButtonClick();
    void MostrarMapaGeneral();
    void RecibirRecompensa(ads::PubliController* sender, const ads::IncentivadoEventArgs& args);
    engine::Routine TiempoMapa();

    // Where the level's maze instance is, for the autopilot and tests; none when it failed.
    engine::GameObject* laberinto() const { return laberinto_.get(); }
    bool reachedGoal() const { return reachedGoal_; }
    // Physics steps from the level's first to the one that reached the goal (or so far).
    int stepsPlayed() const { return int(run_.pushes.size()); }
    // The clock's time in milliseconds (steps not covered by an ad).
    int clockMs() const;
    // Playing a kept best run back instead of the player's input.
    bool replaying() const { return playback_.has_value(); }
    const Replay& run() const { return run_; }
    const LevelRecords::Outcome& outcome() const { return outcome_; }

  private:
    void loadMaze();
    void showMode();
    engine::Vec3 pushForce() const;
    bool covered() const;  // an ad is over the game: the clock stands still
    void leanView();
    void showWinCard();
    void moveCameras();
    engine::Vec3 followPosition() const;  // where the follow camera goes behind the ball
    void winSequence(engine::GameObject& goal);
    engine::Routine shrink(engine::Vec3 endScale, float duration);
    engine::Routine winRoutine(float delay);
    engine::Routine nextLevel();

    // Where the map camera goes: straight above the ball, as far as the whole maze stays in
    // view between the covers, high enough for the whole maze to fit there.
    void placeMapCamera();
    void measureMaze();

    engine::Ref<ads::PubliController> rewardPublisher_;
    engine::Vec3 mazeMin_, mazeMax_;  // the maze's floor plan, from its looks
    bool mazeMeasured_ = false;
    engine::ObjectRef laberinto_;
    bool reachedGoal_ = false;
    bool nextLevelStarted_ = false;
    int clockSteps_ = 0;
    Replay run_;
    std::optional<Replay> playback_;
    LevelRecords::Outcome outcome_;
    engine::Vec2 lean_;
};

}  // namespace game
