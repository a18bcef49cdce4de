/*
 * Plays maze levels through a GameHarness and checks what a player would see, hear and keep. The
 * fixture's start() stores a level number, loads the Game scene and fetches the PlayerInteraction
 * and its ball, so it has to run before the other helpers. The tests then place the ball, click
 * buttons or set the tilt, let frames pass, and read the result from the component, the settings,
 * the mixer or the active scene. Many of them depend on timing: a win counts about a second after
 * the goal is reached, and the next level starts later still. The key and lean tests at the end
 * boot a harness of their own.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/overlay/joystick.hpp"
#include "engine/overlay/rect.hpp"
#include "engine/overlay/widgets.hpp"
#include "engine/store/settings_store.hpp"
#include "game/flow/stored_settings.hpp"
#include "game/maze/audio_fade_out.hpp"
#include "game/maze/player_interaction.hpp"
#include "tests/support/harness.hpp"

namespace {

using testing_support::GameHarness;

class MazePlay : public ::testing::Test {
  protected:
    // Level 0 leaves the stored level alone, which is how a first launch is played. A test may
    // call this twice: the settings stay in the harness, while player and ball are looked up again
    // after the scene is loaded.
    void start(int level = 0) {
        if (level > 0) h.setSetting(game::keys::clevel, level);
        h.rt().loadSceneNow("Game");
        h.step(2);
        player = h.world().findComponent<game::PlayerInteraction>();
        ASSERT_NE(player, nullptr);
        ball = &player->gameObject();
    }
    engine::GameObject* star() { return h.world().findWithTag("star"); }
    // Puts the ball straight onto the star instead of steering it there; the two steps give the
    // game time to notice. Needs start() first, since ball is null until then.
    void rollIntoGoal() {
        ball->setPosition(star()->position());
        h.step(2);
    }
    GameHarness h;
    game::PlayerInteraction* player = nullptr;
    engine::GameObject* ball = nullptr;
};

TEST_F(MazePlay, AFreshStartPlaysLevelOneWithTheJoystickFromTheSpawnPoint) {
    start();
    EXPECT_EQ(player->level, 1);
    EXPECT_TRUE(h.logged("Cargando nivel 1"));
    EXPECT_EQ(player->modoJuego, 1);
    EXPECT_NE(h.find("Joystick"), nullptr);
    EXPECT_EQ(player->btnJoystick->picture, "joystick_on");
    EXPECT_EQ(player->btnPhone->picture, "phone_off");
    engine::GameObject* spawn = player->laberinto()->findChild("Spawn");
    // Two frames have already run in start(), so the ball is compared with the spawn point within
    // a margin.
    EXPECT_LT((ball->position() - spawn->position()).length(), 0.2f);
    // The follow camera starts behind the ball, not at the scene's origin.
    engine::Vec3 camera = h.find("Main Camera")->position();
    EXPECT_NEAR(camera.x, ball->position().x, 0.05f);
    EXPECT_NEAR(camera.z, ball->position().z - player->distanceZ, 0.05f);
    EXPECT_EQ(player->posFinCam.get(), star()->child(0));
    EXPECT_TRUE(h.mixer().playCount("music") == 1);
}

TEST_F(MazePlay, AMissingLevelIsLoggedAndTheSceneStillRunsAndLeaves) {
    start(999);
    EXPECT_TRUE(h.logged("No se ha instanciado el prefab del laberinto."));
    EXPECT_EQ(player->laberinto(), nullptr);
    // Frames run here with laberinto() null, so whatever the player does per frame has to cope
    // with having no maze.
    h.step(10);
    h.back();
    EXPECT_TRUE(h.stepUntilScene("Levels", 3));
}

TEST_F(MazePlay, NoPushAtRestOrLyingFlatAndAPushOtherwise) {
    start();
    // The ball gets half a second to settle before its rest position is taken; otherwise the
    // settling would count as movement.
    h.seconds(0.5);
    engine::Vec3 rest = ball->position();
    h.seconds(1);
    EXPECT_LT((ball->position() - rest).length(), 0.02f) << "joystick at rest";

    h.click("btnPhone");  // tilt control
    EXPECT_EQ(h.setting(game::keys::modoJuego), 0);
    EXPECT_EQ(h.find("Joystick"), nullptr);
    EXPECT_EQ(player->btnPhone->picture, "phone_on");
    // Lying flat, the tilt has no part along x or y, so there is nothing to push the ball
    // sideways.
    h.tilt(0, 0, -1);
    h.seconds(1);
    EXPECT_LT((ball->position() - rest).length(), 0.02f) << "phone lying flat";

    h.tilt(0.3f, 0, -0.95f);
    h.seconds(0.3);
    EXPECT_GT(ball->position().x, rest.x + 0.05f);

    h.click("btnJoystick");
    EXPECT_EQ(h.setting(game::keys::modoJuego), 1);
    EXPECT_NE(h.find("Joystick"), nullptr);
}

TEST_F(MazePlay, TheChosenModeIsKeptForLaterLevels) {
    start();
    h.click("btnPhone");
    // The second start() loads the scene again on the same harness, with the mode clicked above
    // still in its settings.
    start(2);
    EXPECT_EQ(player->modoJuego, 0);
    EXPECT_EQ(h.find("Joystick"), nullptr);
}

TEST_F(MazePlay, KnocksOnMazeWallsCycleThroughFourSoundsAndOthersAreSilent) {
    start();
    engine::GameObject* wall = h.world().findWithTag("laberinto");
    engine::GameObject* floor = player->laberinto()->findChild("Floor");
    ASSERT_NE(wall, nullptr);
    // Five wall hits with a floor hit between them: knock1, knock2, silence, knock3, knock4, then
    // knock1 again. The floor must not use up a turn, or knock3 would be skipped.
    std::vector<engine::GameObject*> hits{wall, wall, floor, wall, wall, wall};
    // Contacts are handed over directly rather than rolled into, so their number and order are
    // exact.
    for (engine::GameObject* o : hits) player->onContactBegan({o, nullptr});
    EXPECT_EQ(h.mixer().playCount("knock1"), 2u);
    EXPECT_EQ(h.mixer().playCount("knock2"), 1u);
    EXPECT_EQ(h.mixer().playCount("knock3"), 1u);
    EXPECT_EQ(h.mixer().playCount("knock4"), 1u);
    EXPECT_EQ(player->i, 1);
    EXPECT_FLOAT_EQ(player->golpes[0]->volume(), 0.2f);
}

TEST_F(MazePlay, TheWinSequenceRunsToTheNextLevel) {
    // Progress starts below the level being played, so that the later change from 1 to 3 shows
    // when the win is stored.
    h.setSetting(game::keys::LevelPassed, 1);
    start(3);
    rollIntoGoal();
    EXPECT_TRUE(player->reachedGoal());
    EXPECT_TRUE(ball->getComponent<engine::Rigidbody>()->positionFrozen());
    EXPECT_EQ(h.mixer().playCount("win"), 1u);
    EXPECT_LT(player->ingame->volume(), 0.6f);  // fading
    // With the two steps in rollIntoGoal() this is about 0.93 s after the goal, just short of the
    // one-second wait; the 0.2 s further down carries it past.
    h.seconds(0.9);
    EXPECT_EQ(h.setting(game::keys::LevelPassed), 1) << "not yet won: the win waits a second";
    EXPECT_FALSE(player->nivelganado);
    h.seconds(0.2);
    EXPECT_TRUE(player->nivelganado);
    EXPECT_EQ(h.setting(game::keys::LevelPassed), 3);
    EXPECT_FALSE(player->ingame->isPlaying());
    EXPECT_FLOAT_EQ(player->ingame->volume(), 0.6f) << "volume put back after the fade";
    h.seconds(0.5);
    EXPECT_EQ(ball->localScale(), (engine::Vec3{0, 0, 0}));

    // The sign grows 3 per frame to 300, then two seconds later the next level starts.
    ASSERT_TRUE(h.stepUntil([&] { return player->width >= 300; }, 120));
    EXPECT_EQ(player->imagenGanado->size, (engine::Vec2{300, 300}));
    // 1.9 s and then 0.2 s bracket the two-second wait, so the level number must change between
    // the two checks.
    h.seconds(1.9);
    EXPECT_EQ(h.setting(game::keys::clevel), 3);
    h.seconds(0.2);
    EXPECT_EQ(h.setting(game::keys::clevel), 4);
    h.step(3);
    // The next level is a fresh load of the scene, so the player is looked up again before it is
    // used.
    player = h.world().findComponent<game::PlayerInteraction>();
    EXPECT_EQ(player->level, 4);
}

// The system may kill the game at any moment after a win (a phone in the background): what the
// win stored is on disk as soon as it counts, and so is the next level's number.
TEST_F(MazePlay, AWinAndTheNextLevelAreOnDiskAtOnce) {
    start(3);
    // Opens a second store on the same file, so the answer comes from what has been written and
    // not from the running game's memory. -1 stands for a key that is not in the file.
    auto onDisk = [&](const char* key) {
        return engine::SettingsStore(h.rt().settings().file()).getInt(key, -1);
    };
    rollIntoGoal();
    ASSERT_TRUE(h.stepUntil([&] { return player->nivelganado; }, 120));
    EXPECT_EQ(onDisk(game::keys::LevelPassed), 3);
    // The limit of 600 frames is ten seconds, ample for the 100 frames the sign takes to grow and
    // the two seconds after it.
    ASSERT_TRUE(h.stepUntil([&] { return h.setting(game::keys::clevel) == 4; }, 600));
    EXPECT_EQ(onDisk(game::keys::clevel), 4);
    EXPECT_FALSE(h.rt().settings().dirty());
}

TEST_F(MazePlay, ReplayingALowerLevelNeverLowersProgress) {
    h.setSetting(game::keys::LevelPassed, 7);
    start(3);
    rollIntoGoal();
    // Past the one-second wait, so the win has had its chance to overwrite the 7.
    h.seconds(1.2);
    EXPECT_EQ(h.setting(game::keys::LevelPassed), 7);
}

TEST_F(MazePlay, TheLastLevelStaysOnItsSign) {
    start(105);
    rollIntoGoal();
    // Well beyond the moment when another level would have started its successor, so an unchanged
    // scene, player and level number mean that none is coming.
    h.seconds(10);
    EXPECT_EQ(player->width, 300);
    EXPECT_EQ(h.rt().activeScene(), "Game");
    EXPECT_EQ(h.world().findComponent<game::PlayerInteraction>(), player) << "no reload";
    EXPECT_EQ(h.setting(game::keys::clevel), 105);
    EXPECT_EQ(h.setting(game::keys::LevelPassed), 105);
}

TEST_F(MazePlay, LeavingDuringTheWinKeepsProgressOnlyIfTheWinHadRun) {
    start(2);
    rollIntoGoal();
    // Half a second falls inside the one-second wait: the goal is reached but the win has not
    // counted yet.
    h.seconds(0.5);
    h.back();
    ASSERT_TRUE(h.stepUntilScene("Levels", 3));
    // With no win stored, LevelPassed reads back as -999.
    EXPECT_EQ(h.setting(game::keys::LevelPassed), -999);
}

TEST_F(MazePlay, FadingASilentSourceStopsItAtOnce) {
    start();
    engine::AudioSource* music = player->ingame.get();
    music->setVolume(0);
    // No frame is stepped before the checks, so the routine has to stop the source within this
    // call. A fade that starts from zero also has to end without waiting for the volume to fall.
    player->startRoutine(game::AudioFadeOut::FadeOut(music, 0.75f));
    EXPECT_FALSE(music->isPlaying());
    EXPECT_EQ(music->volume(), 0);
}

}  // namespace

namespace {

// Keys in the default joystick mode push the on-screen joystick, which pushes the ball; in tilt
// mode the joystick is hidden and the keys tilt instead (the window's tilt sensor).
TEST(MazePlayKeys, DirectionKeysDriveTheOnScreenJoystickInJoystickMode) {
    testing_support::GameHarness h;
    h.bootLevel(1);
    // Lets the ball settle, so that the distance measured below comes from the key and not from
    // the start of the level.
    h.step(30);
    auto* player = h.world().findComponent<game::PlayerInteraction>();
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(player->modoJuego, 1);
    const engine::Vec3 before = player->gameObject().position();
    h.rt().input().setDirectionKeys({1, 0});
    h.step(20);
    EXPECT_EQ(player->js->horizontal(), 1);
    EXPECT_GT(player->gameObject().position().x, before.x + 0.2f);
    h.rt().input().setDirectionKeys({0, 0});
    h.step();
    EXPECT_EQ(player->js->horizontal(), 0);
}

}  // namespace

namespace {

// In tilt mode the view leans with the board, eased, up to 8 degrees, and only the drawing
// leans: the camera object keeps the rotation the scene gave it. The joystick leaves it level.
TEST(MazePlayLean, TheViewLeansWithTheTiltEasedAndOnlyWhereItIsDrawn) {
    testing_support::GameHarness h;
    // Stored before the level boots, so the scene comes up in tilt mode without a click.
    h.setSetting(game::keys::modoJuego, 0);
    h.bootLevel(1);
    h.step(5);
    auto* player = h.world().findComponent<game::PlayerInteraction>();
    ASSERT_NE(player, nullptr);
    engine::GameObject* cam = player->cam.get();
    const engine::Quat rotation = cam->rotation();
    // Tilted 30 degrees to the right and 15 forward: a full lean across, half of it along.
    const float x = 0.5f, y = std::sin(15 * 3.14159265f / 180);
    // The expected angles follow from the easing at 60 frames a second. For frame 7, t is 0.117 s
    // and 1 - e^(-0.97) is 0.62, so 8 degrees across gives 4.97 and 4 along gives 2.49.
    struct Frame {
        int frame;
        float across, along;  // degrees, within 0.1: 1 - e^(-t / 0.12 s) of the way
    } frames[] = {{1, 1.04f, 0.52f}, {7, 4.97f, 2.49f}, {15, 7.0f, 3.5f}, {60, 8, 4}};
    // Frames are counted across the cases, not restarted: after frame 1 the next case steps six
    // more to reach 7, so the lean is sampled along one continuous movement.
    int at = 0;
    for (const Frame& f : frames) {
        while (at < f.frame) {
            h.tilt(x, y, -0.8f);
            h.step();
            ++at;
        }
        EXPECT_NEAR(player->cameraNormal->leanDegrees.x, f.across, 0.1f) << "frame " << f.frame;
        EXPECT_NEAR(player->cameraNormal->leanDegrees.y, f.along, 0.1f) << "frame " << f.frame;
    }
    EXPECT_EQ(cam->rotation(), rotation);
    EXPECT_GT(player->cameraNormal->leanPivotDistance, 10);

    // Back to the joystick: the view levels out.
    player->BotonJoyStick();
    // A second is over eight times the 0.12 s constant; at that rate 8 degrees shrink to about
    // 0.002, far inside the margin.
    h.step(60);
    EXPECT_NEAR(player->cameraNormal->leanDegrees.x, 0, 0.05f);
}

}  // namespace
